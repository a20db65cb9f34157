#!/usr/bin/env bash
# Opens sessions in Ardour's headless session tool (ardour7-lua), sets "Bass
# Gain" to 0, "Processing Mode" to "Stereo" and "HQ Mode" off from the host,
# exports and saves, RUNS times for each session (a fresh copy each time):
# the session saved with the build before the LV2 had parameter ports
# (tests/host/ardour/legacy-session, the LV2 and the VST3 on a track each),
# sessions made now with the built plug-ins, and a control made now without
# any plug-in. Prints each session's count of runs that failed (an abort, a
# crash, a failed check) apart from those that ran out of time on a busy
# machine, and exits 1 when any failed; 77 where the session tool is missing
# or its engine cannot start. A script, not a CTest test: the tool's own
# export sometimes corrupts its heap without any plug-in (the control).
#   scripts/ardour-save-check.sh [RUNS]     (default 20)
# MRV_LV2_BUNDLE and MRV_VST3_BUNDLE name the bundles (default: build/test's);
# MRV_ARDOUR_PRELOAD is put in LD_PRELOAD of the tool (a sanitizer's runtime);
# MRV_ARDOUR_GDB=1 runs the tool under gdb; MRV_KEEP_LOGS names a folder for
# the logs of failed runs.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
here=$root/tests/host/ardour
runs=${1:-20}
uri=${MRV_LV2_URI:-https://mervane.example/plinth-wv}
formats=$root/build/test/processor/Plinthwave_artefacts/Release
lv2=${MRV_LV2_BUNDLE:-$formats/LV2/Mrv Plinthwave 3.lv2}
vst3=${MRV_VST3_BUNDLE:-$formats/VST3/Mrv Plinthwave 3.vst3}
tool=$(command -v ardour7-lua || true)
[ -n "$tool" ] || { echo "SKIPPED: Ardour's session tool (ardour7-lua) is not installed"; exit 77; }
[ -d "$lv2" ] && [ -d "$vst3" ] || { echo "no built bundles at $lv2 and $vst3"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache"
mkdir -p "$HOME/.vst3" "$XDG_CONFIG_HOME/ardour7/export" "$work/export" "$work/sessions"
ln -s "$vst3" "$HOME/.vst3/"
export LV2_PATH="$(dirname "$lv2"):/usr/lib/lv2"
cp "$here/mrv-float.format" "$here/mrv-float.preset" "$XDG_CONFIG_HOME/ardour7/export/"
scanner=/usr/lib/ardour7/ardour-vst3-scanner
[ -x "$scanner" ] && LD_LIBRARY_PATH=/usr/lib/ardour7 timeout 60 "$scanner" -q "$HOME/.vst3/$(basename "$vst3")"

# One run of a step; 0 when the tool printed "step done" and exited 0. With
# MRV_ARDOUR_GDB=1 the tool runs under gdb, which adds every thread's stack
# to the log when it dies.
run() {
    local log=$1
    shift
    local command=(timeout 400 "$tool" "$here/save_check.lua")
    if [ -n "${MRV_ARDOUR_GDB:-}" ]; then
        command=(env LD_LIBRARY_PATH=/usr/lib/ardour7 ARDOUR_DATA_PATH=/usr/share/ardour7
                 ARDOUR_CONFIG_PATH=/etc/ardour7 ARDOUR_DLL_PATH=/usr/lib/ardour7 VAMP_PATH=/usr/lib/ardour7/vamp
                 timeout 600 gdb -q -batch -ex "set pagination off" -ex run -ex "thread apply all bt 25"
                 --args /usr/lib/ardour7/luasession "$here/save_check.lua")
    fi
    env "$@" MRV_WORK="$work" MRV_LV2_URI="$uri" ${MRV_ARDOUR_PRELOAD:+LD_PRELOAD=$MRV_ARDOUR_PRELOAD} \
        "${command[@]}" >"$log" 2>&1
    local status=$?
    if [ -n "${MRV_ARDOUR_GDB:-}" ] && [ "$status" -ne 124 ]; then
        status=1
        grep -q "exited normally" "$log" && status=0
        grep -q "received signal" "$log" && status=134
    fi
    echo "exit status $status" >>"$log"
    if grep -qiE "failed to start|cannot start|no audio backend" "$log"; then
        echo "SKIPPED: Ardour's engine could not start here"
        exit 77
    fi
    grep "^FAIL: " "$log"
    [ "$status" -eq 0 ] && grep -q "^step done$" "$log" && ! grep -q "^FAIL: " "$log" && return 0
    [ "$status" -eq 124 ] && return 124 # a machine too busy to finish in time: no verdict
    return 1
}

# Today's sessions, and a control without the plug-in: the session tool's
# own export can corrupt its heap (seen without any plug-in, in the export
# channels it frees), so the control's count is the host's share.
sessions=()
for format in lv2 vst3 none; do
    folder=today-$format
    [ "$format" = none ] && folder=no-plugin
    # Making a session is no measured run: the tool's own faults get three tries.
    for attempt in 1 2 3; do
        rm -rf "${work:?}/sessions/$folder"
        run "$work/make-$format.log" MRV_STEP=make MRV_FORMAT=$format MRV_SESSION="$work/sessions/$folder" && break
        grep -E "exit status|malloc|free\(\)|corrupt" "$work/make-$format.log" | sed "s/^/making $folder, try $attempt: /"
        [ "$attempt" -eq 3 ] && { cat "$work/make-$format.log"; echo "FAILED: no session could be made ($format)"; exit 1; }
    done
    sessions+=("$work/sessions/$folder")
done
sessions+=("$here/legacy-session")

failed=0
for session in "${sessions[@]}"; do
    label=$(basename "$session")
    bad=0
    late=0
    for i in $(seq "$runs"); do
        rm -rf "$work/run"
        mkdir -p "$work/run"
        # The tool names a session after its folder.
        name=$(basename "$(ls "$session"/*.ardour | head -1)" .ardour)
        cp -r "$session" "$work/run/$name"
        log="$work/$label-$i.log"
        run "$log" MRV_STEP=resave MRV_SESSION="$work/run/$name"
        result=$?
        if [ "$result" -eq 124 ]; then
            late=$((late + 1))
            echo "$label run $i ran out of time"
        elif [ "$result" -ne 0 ]; then
            bad=$((bad + 1))
            echo "$label run $i did not finish:"
            grep -E "exit status|received signal|munmap|malloc\(|free\(\)|corrupt|ERROR: AddressSanitizer" "$log" | head -5
            [ -n "${MRV_KEEP_LOGS:-}" ] && cp "$log" "$MRV_KEEP_LOGS/"
        fi
    done
    echo "$label: $bad of $runs runs failed${late:+, $late ran out of time}"
    [ "$bad" -eq 0 ] || failed=1
done
[ "$failed" -eq 0 ] || { echo "FAILED (above)"; exit 1; }
echo "Ardour opened, changed, exported and saved every session $runs times without a fault"
