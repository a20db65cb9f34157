#!/usr/bin/env bash
# What the built VST3's editor costs Ardour 7.3's GUI while audio plays: the
# CPU time of Ardour and of the X server, as a share of one core, over
# MRV_CPU_SECONDS (default 20) each, with the editor never opened, open, and
# opened once and closed (Ardour hides a closed VST3 editor's window and
# keeps the editor). The track plays a JACK metronome, so the output meter
# moves. Ardour runs on a virtual 1600x1200 display (MRV_DISPLAY: its
# number, else the first free one) against a JACK server with the dummy
# driver; the session is made first by scripts/ardour-editor-cpu.lua in
# Ardour's headless session tool, and the clicks are at the places Ardour 7.3
# puts its dialogs and windows on that display (as in ardour-screenshots.sh).
# Pictures of each state go to the out dir.
# Usage: scripts/ardour-editor-cpu.sh <build dir> <out dir>
# Every wait is bounded; it stops what it started.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(cd "${1:?usage: ardour-editor-cpu.sh <build dir> <out dir>}" && pwd)
out=$(mkdir -p "${2:?out dir}" && cd "$2" && pwd)
vst3="$build/processor/Plinthwave_artefacts/Release/VST3/Mrv Plinthwave 3.vst3"
[ -d "$vst3" ] || { echo "$vst3: not built"; exit 1; }

if [ -z "${MRV_CPU_INNER:-}" ]; then
    display=(-a)
    [ -n "${MRV_DISPLAY:-}" ] && display=(-n "$MRV_DISPLAY")
    MRV_CPU_INNER=1 exec xvfb-run "${display[@]}" -s "-screen 0 1600x1200x24" "$0" "$build" "$out"
fi

scratch=$(mktemp -d)
jackd_pid="" host_pid="" metro_pid=""
. tests/host/jack_dummy_server.sh
cleanup() {
    stop_gracefully "$metro_pid"
    stop_gracefully "$host_pid"
    stop_gracefully "$jackd_pid"
    rm -rf "$scratch"
}
trap cleanup EXIT

# A home and settings of this run's own; Ardour's first-run wizard is skipped.
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/.config"
export GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1
mkdir -p "$HOME/.vst3" "$XDG_CONFIG_HOME/ardour7"
touch "$XDG_CONFIG_HOME/ardour7/.a7"
ln -s "$vst3" "$HOME/.vst3/"
scanner=/usr/lib/ardour7/ardour-vst3-scanner
[ -x "$scanner" ] && LD_LIBRARY_PATH=/usr/lib/ardour7 timeout 60 "$scanner" -q "$HOME/.vst3/$(basename "$vst3")" || true

export JACK_DEFAULT_SERVER="mrv-ardour-cpu-$$"
start_jack_dummy_server "$scratch/jackd.log" || { cat "$scratch/jackd.log"; exit 1; }

click() { xdotool mousemove "$1" "$2" click "${3:-1}"; sleep 1; }
window() { # window NAME: waits up to 60 s for a visible window so named
    local id
    for _ in $(seq 120); do
        id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1 || true)
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.5
    done
    echo "no window \"$1\" appeared" >&2
    return 1
}

MRV_SESSION="$scratch/session" timeout 120 ardour7-lua scripts/ardour-editor-cpu.lua \
    >"$scratch/session.log" 2>&1 || { tail "$scratch/session.log"; exit 1; }
ardour -a -n "$scratch/session/cpu.ardour" >"$scratch/ardour.log" 2>&1 &
host_pid=$!
# Ardour first says the session was made on another engine device (a dialog
# without a name, its OK button at 971,639), then asks for the audio system.
for _ in $(seq 60); do
    xdotool search --onlyvisible --name "Audio/MIDI Setup" >/dev/null 2>&1 && break
    for id in $(xdotool search --onlyvisible --class ardour 2>/dev/null); do
        if [ -z "$(xdotool getwindowname "$id")" ]; then
            click 971 639
        fi
    done
    sleep 2
done
window "Audio/MIDI Setup" >/dev/null
sleep 3
click 806 458; click 760 480          # Audio System: JACK
sleep 2; click 1087 759               # "Connect to JACK"
window "cpu - Ardour" >/dev/null
sleep 5

# Clicks at 400 a minute into both inputs of the track.
jack_metro -n mrv-metro -b 400 -f 880 -D 40 >"$scratch/metro.log" 2>&1 &
metro_pid=$!
for _ in $(seq 50); do jack_lsp | grep -q '^mrv-metro:' && break; sleep 0.1; done
port=$(jack_lsp | grep '^mrv-metro:' | head -n 1)
jack_connect "$port" "ardour:VST3/audio_in 1"
jack_connect "$port" "ardour:VST3/audio_in 2"

xserver=$(pgrep -f "Xvfb ${DISPLAY} " | head -n 1)
seconds=${MRV_CPU_SECONDS:-20}
ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
measure() { # measure NAME: both processes' CPU over the window, in percent of a core
    local a0 x0 a1 x1 hz
    hz=$(getconf CLK_TCK)
    a0=$(ticks "$host_pid"); x0=$(ticks "$xserver")
    sleep "$seconds"
    a1=$(ticks "$host_pid"); x1=$(ticks "$xserver")
    echo "$1: Ardour $(( (a1 - a0) * 100 / (seconds * hz) )) %, X server $(( (x1 - x0) * 100 / (seconds * hz) )) %"
}

click 1325 72                         # the mixer
sleep 3
import -window root "$out/never-opened.png"
measure "editor never opened"
xdotool mousemove 330 214 click --repeat 2 --delay 80 1   # the plug-in in the VST3 strip
editor=$(window "^VST3: Mrv Plinthwave 3")
sleep 5
import -window root "$out/open.png"
measure "editor open"
python3 tests/host/x_close_window.py "$editor"
sleep 3
import -window root "$out/closed.png"
measure "editor opened once and closed"
