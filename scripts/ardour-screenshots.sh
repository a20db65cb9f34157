#!/usr/bin/env bash
# Pictures of the built LV2 in the hosts' own controls, as a user sees them:
#  jalv-generic.png      jalv.gtk3's generic controls, some set by the host
#                        (-c): switches as check boxes, "Processing Mode" as a
#                        menu of its choices, the other values in their units;
#  ardour-presets.png    Ardour's preset menu for the LV2 (the factory presets
#                        by name, no blank entry);
#  ardour-generic.png    Ardour's generic window for the LV2 right after
#                        insert: real values with units, switches, a choice;
#  ardour-lane.png       the editor window with the LV2's "Bass Gain" lane
#                        (in Touch) after a drag in the plug-in's editor while
#                        the transport is stopped;
#  ardour-touch.png      the same lane after a drag in the editor while the
#                        transport rolls: the gesture is recorded.
# Ardour 7.3's GUI runs on a virtual 1600x1200 display against a JACK server
# with the dummy driver (a server name of our own); the session is made first
# by scripts/ardour-screenshots.lua in Ardour's headless session tool. The
# clicks are at the places Ardour 7.3 puts its dialogs and windows on that
# display. Usage: scripts/ardour-screenshots.sh <build dir> <out dir>
# Every wait is bounded; it stops what it started.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(cd "${1:?usage: ardour-screenshots.sh <build dir> <out dir>}" && pwd)
out=$(mkdir -p "${2:?out dir}" && cd "$2" && pwd)
lv2="$build/processor/Plinthwave_artefacts/Release/LV2/Mrv Plinthwave 3.lv2"
vst3="$build/processor/Plinthwave_artefacts/Release/VST3/Mrv Plinthwave 3.vst3"
[ -d "$lv2" ] || { echo "$lv2: not built"; exit 1; }
uri=$(sed -n 's/^<\(https:[^>#]*\)>$/\1/p' "$lv2/manifest.ttl" | head -n 1)

if [ -z "${MRV_SHOTS_INNER:-}" ]; then
    MRV_SHOTS_INNER=1 exec xvfb-run -a -s "-screen 0 1600x1200x24" "$0" "$build" "$out"
fi

scratch=$(mktemp -d)
jackd_pid="" host_pid=""
. tests/host/jack_dummy_server.sh
cleanup() {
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
export LV2_PATH="$(dirname "$lv2"):/usr/lib/lv2"
if [ -d "$vst3" ]; then
    ln -s "$vst3" "$HOME/.vst3/"
    scanner=/usr/lib/ardour7/ardour-vst3-scanner
    [ -x "$scanner" ] && LD_LIBRARY_PATH=/usr/lib/ardour7 timeout 60 "$scanner" -q "$HOME/.vst3/$(basename "$vst3")" || true
fi

export JACK_DEFAULT_SERVER="mrv-ardour-shots-$$"
start_jack_dummy_server "$scratch/jackd.log" || { cat "$scratch/jackd.log"; exit 1; }

shot() { sleep "${2:-2}"; import -window root "$out/$1"; echo "$out/$1"; }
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
click() { xdotool mousemove "$1" "$2" click "${3:-1}"; sleep 1; }
# drag X Y DY STEPS: presses at X Y, moves by DY pixels in STEPS steps, releases.
drag() {
    xdotool mousemove "$1" "$2" mousedown 1
    for _ in $(seq "$4"); do xdotool mousemove_relative -- 0 "$3"; sleep 0.1; done
    sleep 0.5; xdotool mouseup 1; sleep 1
}

# jalv.gtk3's generic controls, with values the host sets.
jalv.gtk3 -g --jack-name mrv-shots -c p5=6 -c p8=-3.5 -c p14=150 -c p16=3 -c p19=1 "$uri" \
    >"$scratch/jalv.log" 2>&1 &
host_pid=$!
xdotool windowsize "$(window Plinthwave)" 1000 1000
shot jalv-generic.png 3
stop_gracefully "$host_pid"

# Ardour: the session, then its GUI on the running JACK server.
MRV_SESSION="$scratch/session" MRV_LV2_URI="$uri" timeout 120 ardour7-lua scripts/ardour-screenshots.lua \
    >"$scratch/session.log" 2>&1 || { tail "$scratch/session.log"; exit 1; }
ardour -a -n "$scratch/session/plinthwave.ardour" >"$scratch/ardour.log" 2>&1 &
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
window "plinthwave - Ardour" >/dev/null
sleep 5
click 1325 72                         # the mixer
click 330 214 3; xdotool mousemove 373 222; shot ardour-presets.png
xdotool key Escape; sleep 0.5; xdotool key Escape
click 330 214 3; click 428 258        # "Edit with generic controls..."
generic=$(window "^LV2: Mrv")
shot ardour-generic.png 3
# The plug-in's own editor, with the generic window out of its way.
xdotool windowmove "$generic" 800 600; sleep 1
xdotool mousemove 330 214 click --repeat 2 --delay 80 1; sleep 5
click 1325 43                         # the editor window, with the lane
# The editor's "Bass Gain" at 0 dB, dragged up while stopped, then down and
# up while the transport rolls.
drag 1009 731 -3 12
shot ardour-lane.png
editor_gain_y=$(( 731 - 12 * 3 ))
click 157 43                          # play
drag 1009 "$editor_gain_y" 1 20
drag 1009 "$(( editor_gain_y + 20 ))" -1 15
click 181 43                          # stop
shot ardour-touch.png
