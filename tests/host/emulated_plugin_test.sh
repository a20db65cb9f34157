#!/bin/sh
# The built plug-in on emulated older processors: an SSE4.1-only one
# (Nehalem), an AVX one without FMA (SandyBridge) and an AVX2+FMA one
# (Haswell). For each, the LV2 and the VST3 load, pick the expected vector
# back-end, and render the busy HQ setting within BOUND_DB of the native
# render; the tool that writes the LV2 bundle's Turtle files writes the same
# files; and the
# Standalone, started without a display, exits instead of crashing. Any
# instruction the emulated processor lacks ends the run with SIGILL.
# On a processor without SSE4.1 (Conroe) every format refuses cleanly.
# The native run covers the AVX-512 back-end where this processor has it.
# Exits 77 (skipped) when qemu-x86_64 is not installed.
# Usage: emulated_plugin_test.sh <mrv-backend-render> <LV2 bundle> <VST3 bundle>
#                                <LV2 Turtle writer> <Standalone>
#                                <mrv-vst3-probe> <mrv-lv2-probe>
set -u
command -v qemu-x86_64 >/dev/null 2>&1 || { echo "qemu-x86_64 is not installed"; exit 77; }
tool=$1
lv2=$2
vst3=$3
helper=$4
standalone=$5
vst3probe=$6
lv2probe=$7

# Back-ends round differently (fused or not, other summation orders, FFTW
# against our own transforms); their renders of the busy HQ setting agree to
# about -150 dBFS. A wrong kernel is off by far more than this.
BOUND_DB=-135
CPUS="Nehalem:MRVSSE41 SandyBridge:MRVAVX Haswell:MRVAVX2FMA"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
fail() { echo "FAIL: $*"; status=1; }
# What a failed run printed, without qemu's notes on CPU features it leaves out.
show() { grep -v "TCG doesn't support requested feature" "$1" | tail -n 20; }

for format in lv2 vst3; do
    [ $format = lv2 ] && bundle=$lv2 || bundle=$vst3
    if ! "$tool" render $format "$bundle" "$work/$format-native.f32" >"$work/out" 2>&1; then
        show "$work/out"; fail "$format: the native render failed"; continue
    fi
    native=$(sed -n 's/^back-end: //p' "$work/out")
    echo "$format native: $native"
    [ "$native" = MRVAVX512F ] || echo "$format: AVX-512 back-end skipped (this processor lacks AVX-512)"
    for pair in $CPUS; do
        cpu=${pair%%:*}
        expected=${pair#*:}
        if ! qemu-x86_64 -cpu "$cpu" "$tool" render $format "$bundle" "$work/$format-$cpu.f32" >"$work/out" 2>&1; then
            show "$work/out"; fail "$format on $cpu: the render failed"; continue
        fi
        chosen=$(sed -n 's/^back-end: //p' "$work/out")
        [ "$chosen" = "$expected" ] || fail "$format on $cpu: back-end $chosen, expected $expected"
        printf '%s on %s (%s): ' $format "$cpu" "$chosen"
        "$tool" compare "$work/$format-native.f32" "$work/$format-$cpu.f32" $BOUND_DB \
            || fail "$format on $cpu: the render does not null against the native one"
    done
done

# The build writes the LV2 bundle's Turtle files with a tool of its own; on
# each processor it writes the same files from the same factory presets.
binary=$(find "$lv2" -maxdepth 1 -name '*.so' | head -n 1)
for pair in $CPUS; do
    cpu=${pair%%:*}
    copy="$work/manifest-$cpu.lv2"
    if ! qemu-x86_64 -cpu "$cpu" "$helper" "$copy" "$(basename "$binary")" \
            "$lv2/Contents/Resources/KePresets.json" >"$work/out" 2>&1; then
        show "$work/out"; fail "LV2 Turtle writer on $cpu failed"; continue
    fi
    same=1
    for ttl in "$lv2"/*.ttl; do
        cmp -s "$ttl" "$copy/$(basename "$ttl")" || { same=0; fail "LV2 Turtle writer on $cpu: $(basename "$ttl") differs"; }
    done
    [ $same -eq 1 ] && echo "LV2 Turtle writer on $cpu: the same files"
done

# Without a display the Standalone cannot open its window; it must say so and
# end, not crash (a signal gives a status above 128).
for pair in $CPUS; do
    cpu=${pair%%:*}
    env -u DISPLAY -u WAYLAND_DISPLAY HOME="$work" timeout 120 qemu-x86_64 -cpu "$cpu" "$standalone" >"$work/out" 2>&1
    code=$?
    if [ $code -ge 124 ]; then
        show "$work/out"; fail "Standalone on $cpu without a display ended with status $code"
    else
        echo "Standalone on $cpu without a display: exit status $code"
    fi
done

# A processor without SSE4.1 (Conroe has SSSE3) cannot run the plug-in. In
# every host each format refuses to make an instance, saying that SSE4.1 is
# needed, and nothing it throws reaches the host: the bare VST3 host and our
# lilv host stand for hosts without exceptions (one crossing ends them with
# SIGABRT), JUCE's hosts for C++ ones. The Standalone says so and exits 1.
REASON="cannot run on this processor: it needs SSE4.1"
refuses() {
    what=$1
    shift
    env -u DISPLAY -u WAYLAND_DISPLAY HOME="$work" timeout 300 qemu-x86_64 -cpu Conroe "$@" >"$work/out" 2>&1
    code=$?
    if [ $code -ne 1 ]; then
        show "$work/out"; fail "$what on Conroe ended with status $code, expected 1"
    elif ! grep -q "$REASON" "$work/out"; then
        show "$work/out"; fail "$what on Conroe did not say \"$REASON\""
    else
        echo "$what on Conroe: refused, $(grep -m 1 "$REASON" "$work/out")"
    fi
}
# Natively the bare hosts make an instance, so a refusal there means something.
"$vst3probe" "$vst3" >"$work/out" 2>&1 || { show "$work/out"; fail "the bare VST3 host made no instance natively"; }
"$lv2probe" headless >"$work/out" 2>&1 || { show "$work/out"; fail "the lilv host made no instance natively"; }
refuses "VST3 in a bare host" "$vst3probe" "$vst3"
refuses "LV2 in the lilv host" "$lv2probe" headless
refuses "VST3 in JUCE's host" "$tool" render vst3 "$vst3" "$work/refused.f32"
refuses "LV2 in JUCE's host" "$tool" render lv2 "$lv2" "$work/refused.f32"
refuses "Standalone" "$standalone"
exit $status
