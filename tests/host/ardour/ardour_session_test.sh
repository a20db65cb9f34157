#!/usr/bin/env bash
# The built LV2 beside the built VST3 in Ardour, through its headless session
# tool (ardour7-lua): on insert the host's own controls hold the real values
# in the ports' units; host values drive the sound exactly as the VST3's do;
# a reopened session shows the restored values; an export right after "HQ
# Mode" goes on is the settled sound; and a session saved with the LV2 as it
# was before its parameters were ports still sounds as the VST3 beside it.
# Each step is a run of its own with one export, whose left channel is the
# LV2's and right the VST3's, fed the same input: the two must hold the same
# samples (to the last bits, below). Exits 77 (skipped) where the session tool is missing or its
# engine cannot start.
#   ardour_session_test.sh <LV2 URI>      (MRV_LV2_BUNDLE, MRV_VST3_BUNDLE set)
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
uri=$1
tool=$(command -v ardour7-lua || true)
[ -n "$tool" ] || { echo "SKIPPED: Ardour's session tool (ardour7-lua) is not installed"; exit 77; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A home and settings of this run's own, holding the built plug-ins only.
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache"
mkdir -p "$HOME/.vst3" "$XDG_CONFIG_HOME/ardour7/export" "$work/export"
ln -s "$MRV_VST3_BUNDLE" "$HOME/.vst3/"
export LV2_PATH="$(dirname "$MRV_LV2_BUNDLE"):/usr/lib/lv2"
cp "$here/mrv-float.format" "$here/mrv-float.preset" "$XDG_CONFIG_HOME/ardour7/export/"
cp -r "$here/legacy-session" "$work/legacy"
# The session tool reads only Ardour's plug-in cache; Ardour's own scanner
# indexes the VST3 into it, as the GUI does when it scans.
scanner=/usr/lib/ardour7/ardour-vst3-scanner
[ -x "$scanner" ] && LD_LIBRARY_PATH=/usr/lib/ardour7 timeout 60 "$scanner" -q "$HOME/.vst3/$(basename "$MRV_VST3_BUNDLE")"

# Runs a step; Ardour 7.3's session tool now and then dies in its own code
# (seen: its auto-connect thread walking port connections while it updates
# latencies), so a step that dies before it finishes is run once more.
run_step() {
    local step=$1 attempt
    for attempt in 1 2; do
        MRV_STEP="$step" MRV_WORK="$work" MRV_LV2_URI="$uri" \
            timeout 120 "$tool" "$here/session_test.lua" >"$work/$step.log" 2>&1
        local status=$?
        grep -vE '^(MIDI Clock|MTC) in new MIDI buffer|Ignored format|call-slot' "$work/$step.log"
        grep -q "^step done$" "$work/$step.log" && return 0
        if grep -qiE "failed to start|cannot start|no audio backend" "$work/$step.log"; then
            echo "SKIPPED: Ardour's engine could not start here"
            exit 77
        fi
        echo "Ardour's session tool ended the step \"$step\" with status $status (attempt $attempt)"
        [ "$step" = "new" ] && rm -rf "$work/sessions/new"
    done
    echo "FAILED: the step \"$step\" did not finish"
    exit 1
}

# The session tool sets one format's controls a block before the other's now
# and then, and the chain's smoothing then ends a last bit apart: the
# channels may differ by a few units in the last place (a shifted or
# differently set sound differs by far more). The JUCE host's comparison,
# which delivers both formats' values in the same block, is exact.
tolerance=2.5e-7
failed=0
for step in new reopened legacy; do
    run_step "$step"
    grep -q "^FAIL: " "$work/$step.log" && failed=1
    "$here/same_channels.py" "$work/export/$step.wav" "$tolerance" || failed=1
done
[ "$failed" -eq 0 ] || { echo "FAILED (above)"; exit 1; }
echo "Ardour: real values on insert and after reopening; the LV2 and the VST3 sound the same, an export right after \"HQ Mode\" went on included; the old session keeps its sound"
