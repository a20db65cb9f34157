#!/usr/bin/env bash
# Pictures of the live display: the Standalone on a virtual display, playing
# through a JACK server with the dummy driver (a server name of our own, so a
# user's server is never touched) while jack_simple_client's sine feeds its
# inputs. Settings are made by dragging the gain controls with xdotool, as a
# user would: the response thumbnail for three settings (bass lift; bass lift
# and treble cut; both and an air lift, with the advanced pane open to show
# the impulse view), then the output meter at two levels of "Master Gain".
# Each picture is the whole window plus an enlarged crop of the thumbnail or
# the meter. Usage: scripts/display-screenshots.sh <build dir> <out dir>
# (the build needs Plinthwave_Standalone, mrv_translations and
# mrv_installed_content). Every wait is bounded; it stops what it started.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:?usage: display-screenshots.sh <build dir> <out dir>}
out=$(mkdir -p "${2:?out dir}" && cd "$2" && pwd)
standalone="$build/processor/Plinthwave_artefacts/Release/Standalone/Mrv Plinthwave 3"
[ -x "$standalone" ] || { echo "$standalone: not built"; exit 1; }

if [ -z "${MRV_SHOTS_INNER:-}" ]; then
    MRV_SHOTS_INNER=1 exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$build" "$out"
fi

scratch=$(mktemp -d)
jackd_pid="" app_pid="" sine_pid=""
# The host tests' JACK helpers: a dummy-driver server, and stopping processes
# so that they leave the server (and the server its registry slot) cleanly.
. tests/host/jack_dummy_server.sh
cleanup() {
    stop_gracefully "$app_pid"
    stop_gracefully "$sine_pid"
    stop_gracefully "$jackd_pid"
    rm -rf "$scratch"
}
trap cleanup EXIT
export XDG_DATA_HOME="$scratch/data" XDG_CONFIG_HOME="$scratch/config" HOME="$scratch/home"
# One fixed server name: a run that died reclaims its own registry slot next time.
export JACK_DEFAULT_SERVER="mrv-display-shots"
mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME/Mervane" "$HOME/.config"
./scripts/install-content.sh "$build" >/dev/null

# The server now and then fails to open on a loaded machine: three tries.
for attempt in 1 2 3; do
    start_jack_dummy_server "$scratch/jackd.log" && break
    stop_gracefully "$jackd_pid"
    [ "$attempt" -lt 3 ] && sleep 1
done
timeout 2 jack_lsp >/dev/null 2>&1 || { echo "no JACK server could start:"; cat "$scratch/jackd.log"; exit 1; }

# The Standalone opens JACK's "system" ports at the server's rate and block
# size and does not mute its input (its own settings file, under $HOME; the
# benchmarks that play into it give it the same).
cp tests/support/StandaloneJackSettings.xml "$HOME/.config/Mrv Plinthwave 3.settings"

"$standalone" >"$scratch/app.log" 2>&1 &
app_pid=$!
window=$(timeout 60 xdotool search --sync --onlyvisible --name "^Mrv Plinthwave 3$" | head -1)
[ -n "$window" ] || { echo "the Standalone's window did not appear"; cat "$scratch/app.log"; exit 1; }

# The plug-in's JACK client (named after the product) and its two inputs.
inputs=""
for _ in $(seq 100); do
    inputs=$(timeout 2 jack_lsp 2>/dev/null | grep '^Mrv Plinthwave 3:in_' || true)
    [ "$(echo "$inputs" | grep -c .)" -ge 2 ] && break
    sleep 0.1
done
[ "$(echo "$inputs" | grep -c .)" -ge 2 ] || { echo "the Standalone registered no JACK inputs:"; timeout 2 jack_lsp; cat "$scratch/app.log"; exit 1; }

jack_simple_client >"$scratch/sine.log" 2>&1 &
sine_pid=$!
for _ in $(seq 50); do timeout 2 jack_lsp 2>/dev/null | grep -q '^jack_simple_client:output2$' && break; sleep 0.1; done
first=$(echo "$inputs" | sed -n 1p) second=$(echo "$inputs" | sed -n 2p)
jack_connect jack_simple_client:output1 "$first"
jack_connect jack_simple_client:output2 "$second"
echo "sine into: $first, $second"

# The editor's layout point (x, y) in screen pixels: the editor fills the
# window below JUCE's title bar.
read -r wx wy ww wh < <(xdotool getwindowgeometry --shell "$window" | awk -F= '/^X=|^Y=|^WIDTH=|^HEIGHT=/ {printf "%s ", $2} END {print ""}')
top=$((wy + wh - 404))
at() { echo "$((wx + $1)) $((top + $2))"; }
# A vertical drag of a control from its layout centre by dy pixels, in steps.
drag() {
    local x=$1 y=$2 dy=$3 step i
    read -r sx sy < <(at "$x" "$y")
    xdotool mousemove "$sx" "$sy" mousedown 1
    step=$((dy / 10))
    for i in $(seq 10); do xdotool mousemove "$sx" "$((sy + i * step))"; sleep 0.03; done
    xdotool mouseup 1
    xdotool mousemove "$((wx + 5))" "$((wy + wh - 5))"   # away, so no hover shows
}
# The window and a crop of one layout rectangle, enlarged four times.
shoot() {
    local name=$1 x=$2 y=$3 w=$4 h=$5
    sleep 2   # the ramps, the crossfade and the display's smoothing settle
    import -window root -crop "${ww}x${wh}+${wx}+${wy}" +repage "$out/$name.png"
    import -window root -crop "${w}x${h}+$((wx + x))+$((top + y))" +repage -filter point -resize 400% "$out/$name-zoom.png"
    echo "$out/$name.png"
}
thumbnail=(494 64 54 54)
meter=(281 212 72 140)

sleep 3
drag 210 106 -60                       # "Bass Gain" up
shoot curve-1-bass-lift "${thumbnail[@]}"
drag 280 106 50                        # "Treble Gain" down
shoot curve-2-bass-lift-treble-cut "${thumbnail[@]}"
read -r bx by < <(at 521 302)          # the advanced pane, for the impulse view
xdotool mousemove "$bx" "$by" click 1
sleep 1
read -r wx wy ww wh < <(xdotool getwindowgeometry --shell "$window" | awk -F= '/^X=|^Y=|^WIDTH=|^HEIGHT=/ {printf "%s ", $2} END {print ""}')
top=$((wy + wh - 404))
drag 173 282 -60                       # "Master Air" towards a lift
shoot curve-3-with-air "${thumbnail[@]}"
shoot meter-1-gain-0dB "${meter[@]}"
drag 317 282 6                         # "Master Gain" down
shoot meter-2-gain-lowered "${meter[@]}"
