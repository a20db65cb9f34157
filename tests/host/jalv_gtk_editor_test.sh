#!/usr/bin/env bash
# Opens the built LV2's editor in jalv.gtk3, a real third-party host that
# embeds it in its GTK window through suil, against a JACK server with the
# dummy driver, on the X display the test runs under. Checks that the editor
# is a window of its own inside the host's at the editor's size and draws;
# that a drag in the editor reaches the host as a parameter change; that a
# change made by the host (loading a preset it saved through its own menu)
# shows in the editor; that the host's window follows when the editor asks
# for a larger size; and that closing the host's window ends jalv cleanly.
# Every wait is bounded and the test stops what it started. Exits 77
# (skipped) only when no X display is reachable or no JACK server can start.
# With MRV_SCREENSHOT_DIR set, the screen at each step is saved there.
set -uo pipefail
. "$(dirname "$0")/jack_dummy_server.sh"
uri=$1
here=$(cd "$(dirname "$0")" && pwd)

if [ -z "${DISPLAY:-}" ] || ! timeout 5 xdpyinfo >/dev/null 2>&1; then
    echo "SKIPPED: no X display is reachable (DISPLAY=${DISPLAY:-unset})"
    exit 77
fi

# The editor's default window: basic pane at 100 % (gui/editor/WindowSizeRule.h).
editor_width=552
editor_height=404
# Bass Gain's value area in editor units, from its control rectangle
# (175, 36) and value area (0, 18, 70, 89) in params/ParameterTable.cpp. At
# its default of 0 dB the handle sits at the area's centre, where the drags
# press.
gain_x=210
gain_y=98
gain_area="70x89+175+54"
gain_property="$uri:p5"
preset_name="Host Test"

export JACK_DEFAULT_SERVER="mrv-gtk-test-$$"
workdir=$(mktemp -d)
jackd_pid=""
jalv_pid=""
cleanup() {
    stop_gracefully "$jalv_pid"
    stop_gracefully "$jackd_pid"
    rm -rf "$workdir"
}
trap cleanup EXIT

# A home, preferences and GTK settings of this run's own: the preset jalv
# saves lands in this home, and nothing a user set leaks in or out.
export HOME="$workdir/home" XDG_CONFIG_HOME="$workdir/config"
export XDG_DATA_HOME="${MRV_CONTENT_HOME:-$workdir/data}"
export GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1
mkdir -p "$HOME" "$XDG_CONFIG_HOME"

if ! start_jack_dummy_server "$workdir/jackd.log"; then
    echo "SKIPPED: no JACK server could start here:"
    cat "$workdir/jackd.log"
    exit 77
fi

# -d prints every message between the plug-in and its editor, which is what
# the host sees of parameter changes.
stdbuf -oL jalv.gtk3 -d --jack-name mrv-plinthwave-gtk "$uri" >"$workdir/jalv.out" 2>"$workdir/jalv.err" &
jalv_pid=$!

fail() {
    echo "FAILED: $1"
    shot failure
    echo "--- jalv stderr:"; cat "$workdir/jalv.err"
    echo "--- jalv stdout (last 40 lines):"; tail -40 "$workdir/jalv.out"
    exit 1
}
step=0
shot() {
    [ -n "${MRV_SCREENSHOT_DIR:-}" ] || return 0
    mkdir -p "$MRV_SCREENSHOT_DIR"
    step=$((step + 1))
    import -window root "$MRV_SCREENSHOT_DIR/jalv-gtk-$step-$1.png" 2>/dev/null
}
# Polls a check every 0.1 s for up to $1 tenths of a second.
wait_until() {
    local tenths=$1; shift
    for _ in $(seq "$tenths"); do
        "$@" && return 0
        kill -0 "$jalv_pid" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}

# The host's window carries the plug-in's name.
host=""
find_host() { host=$(xdotool search --all --onlyvisible --pid "$jalv_pid" --name '^Mrv Plinthwave 3' 2>/dev/null | head -1); [ -n "$host" ]; }
wait_until 150 find_host || fail "jalv.gtk3 showed no window named \"Mrv Plinthwave 3\" within 15 s"

# The editor is a window the plug-in made on its own X connection inside the
# host's tree: the X server hands each client ids above its own 2^21 base.
editor=""
find_editor() {
    local id rest
    while read -r id rest; do
        if [[ "$rest" == *" ${editor_width}x${editor_height}+"* ]] && (((id >> 21) != (host >> 21))); then
            editor=$id
            return 0
        fi
    done < <(xwininfo -tree -id "$host" | grep -E '^ +0x')
    return 1
}
wait_until 100 find_editor || { xwininfo -tree -id "$host"; fail "no ${editor_width}x${editor_height} editor window of the plug-in inside the host's window"; }
geometry() { xwininfo -id "$1" | awk -v key="$2" -F: '$1 ~ key { gsub(/ /, "", $2); print $2 }'; }
editor_x=$(geometry "$editor" "Absolute upper-left X")
editor_y=$(geometry "$editor" "Absolute upper-left Y")
host_width=$(geometry "$host" "Width")
host_height=$(geometry "$host" "Height")
echo "host window $host ${host_width}x${host_height}; editor window $editor at +$editor_x+$editor_y"
[ "$host_width" -eq "$editor_width" ] && [ "$host_height" -ge "$editor_height" ] \
    || fail "the host's window is ${host_width}x${host_height}, not fitted to the ${editor_width}x${editor_height} editor"

# A crop of the screen in editor units, as a PNG.
grab() { import -window root -crop "$1" +repage "$2" 2>/dev/null; }
editor_crop() { grab "${editor_width}x${editor_height}+${editor_x}+${editor_y}" "$1"; }
# Bass Gain's value area.
gain_crop() {
    local w h x y
    IFS='x+' read -r w h x y <<<"$gain_area"
    grab "${w}x${h}+$((editor_x + x))+$((editor_y + y))" "$1"
}
# Drawn: far more colours than a cleared or black window has.
colours() { convert "$1" -format %k info:; }
editor_drawn() { editor_crop "$workdir/editor.png" && [ "$(colours "$workdir/editor.png")" -gt 200 ]; }
wait_until 100 editor_drawn || fail "the editor inside the host did not draw within 10 s"
# The sidebar's display element (54 x 54 at (494, 64) in params/ProductConstants.cpp)
# draws light lines on the dark sidebar: its count of light pixels at a zoom.
display_light_pixels() {
    local zoom=$1 side
    side=$(awk -v z="$zoom" 'BEGIN { printf "%dx%d+%d+%d", 54 * z + 0.5, 54 * z + 0.5, 494 * z + 0.5, 64 * z + 0.5 }')
    local w h x y
    IFS='x+' read -r w h x y <<<"$side"
    grab "${w}x${h}+$((editor_x + x))+$((editor_y + y))" "$workdir/sidebar.png"
    convert "$workdir/sidebar.png" -colorspace gray -threshold 40% -format '%[fx:round(mean*w*h)]' info:
}
display_drawn() { [ "$(display_light_pixels "$1")" -gt 100 ]; }
wait_until 50 display_drawn 1 || fail "the editor's display drew nothing in its sidebar"
sleep 0.5
shot editor-open

# The last value jalv relayed from the plug-in for a property ("" if none).
last_value() {
    awk -v prop="<$1>" '
        /^## / { from_plugin = ($0 ~ /Plugin => UI/) }
        from_plugin && index($0, "patch:property " prop) { want = 1; next }
        from_plugin && want && /patch:value/ { split($0, q, "\""); value = q[2]; want = 0 }
        END { print value }' "$workdir/jalv.out"
}
drag() { # x y dy: a press on editor point (x, y), moved by dy in steps, released
    local x=$((editor_x + $1)) y=$((editor_y + $2)) dy=$3 i
    xdotool mousemove "$x" "$y" sleep 0.2 mousedown 1 sleep 0.1
    for i in 1 2 3 4; do xdotool mousemove "$x" $((y + dy * i / 4)) sleep 0.05; done
    xdotool mouseup 1 sleep 0.2 mousemove 0 $((editor_y + editor_height + 50))
}
value_settled() { local v; v=$(last_value "$gain_property"); [ -n "$v" ] && [ "$v" = "$(sleep 0.3; last_value "$gain_property")" ]; }

# A drag up on Bass Gain: the host sees the parameter rise.
before=$(last_value "$gain_property")
drag "$gain_x" "$gain_y" -20
wait_until 30 value_settled || fail "the host saw no Bass Gain change after a drag in the editor"
raised=$(last_value "$gain_property")
awk -v a="${before:-0.5}" -v b="$raised" 'BEGIN { exit !(b > a) }' \
    || fail "a drag up in the editor took Bass Gain from ${before:-its default} to $raised in the host"
echo "a drag up in the editor set Bass Gain to $raised in the host"
sleep 0.3
gain_crop "$workdir/gain-raised.png"
shot gain-raised

# The host keyboard: jalv's window takes the focus (there is no window
# manager), F10 opens its menu bar and Right goes to "Presets".
open_presets_menu() { xdotool windowfocus "$host" sleep 0.2 key F10 sleep 0.3 key Right sleep 0.3; }
# "Save Preset..." asks for a name; jalv then asks the plug-in for its state.
open_presets_menu
xdotool key Down sleep 0.3 key Return
dialog=""
find_dialog() { dialog=$(xdotool search --all --onlyvisible --pid "$jalv_pid" --name '^Save Preset' 2>/dev/null | head -1); [ -n "$dialog" ]; }
wait_until 50 find_dialog || fail "jalv's \"Save Preset...\" dialog did not open"
xdotool windowfocus "$dialog" sleep 0.3 type "$preset_name"
xdotool sleep 0.3 key Return
saved_preset() { grep -lq "plinth-wv:StateString" "$HOME"/*.lv2/*.ttl 2>/dev/null; }
wait_until 50 saved_preset || fail "jalv saved no preset with the plug-in's state in $HOME"
echo "jalv saved the preset \"$preset_name\" with the plug-in's state"

# Bass Gain down in the editor, then the host loads the saved preset.
sleep 0.3
drag "$gain_x" "$gain_y" 20
lowered_settled() { value_settled && [ "$(last_value "$gain_property")" != "$raised" ]; }
wait_until 30 lowered_settled || fail "the host saw no Bass Gain change after a second drag"
lowered=$(last_value "$gain_property")
sleep 0.3
gain_crop "$workdir/gain-lowered.png"
shot gain-lowered
# jalv's Presets menu lists the bundle's unnamed program (which leaves the
# state as it is) and ours after its two items, in no fixed order. It marks
# the preset it saved as the current one and does not load the current one
# again, and its title names the preset it loaded last: the program first,
# then ours.
choose_preset() { # n: the n-th item of the Presets menu
    open_presets_menu
    xdotool key --delay 150 $(printf 'Down %.0s' $(seq "$1")) sleep 0.3
    shot "presets-menu-$1"
    xdotool key Return sleep 0.5
}
title_names_ours() { xdotool getwindowname "$host" | grep -q -- "- $preset_name\$"; }
choose_preset 3
choose_preset 4
title_names_ours || choose_preset 3
restored() { value_settled && [ "$(last_value "$gain_property")" = "$raised" ]; }
wait_until 30 restored \
    || fail "loading \"$preset_name\" from jalv's menu left Bass Gain at $(last_value "$gain_property"), not $raised"
echo "the host loaded \"$preset_name\": Bass Gain $lowered -> $raised"
sleep 0.5
gain_crop "$workdir/gain-restored.png"
shot preset-loaded

# The editor shows the host's change: Bass Gain's value area looks far more
# as it did at the saved value than as it did before the load. (Not the
# same: the menus took the keyboard, so the focus ring around it is gone.)
differing() { compare -metric AE -fuzz 8% "$1" "$2" null: 2>&1 | awk '{ print int($1) }'; }
to_raised=$(differing "$workdir/gain-raised.png" "$workdir/gain-restored.png")
to_lowered=$(differing "$workdir/gain-lowered.png" "$workdir/gain-restored.png")
echo "Bass Gain's value area after the load differs in $to_raised pixels from the saved value's, in $to_lowered from the value before"
[ "$(differing "$workdir/gain-raised.png" "$workdir/gain-lowered.png")" -gt 500 ] \
    || fail "Bass Gain's value area looks nearly the same at $raised and $lowered"
[ $((to_raised * 4)) -lt "$to_lowered" ] || fail "the editor does not show the value the host loaded"
echo "the editor shows the host's change"

# The editor's larger-window button (task button 17 at (462, 382) 24 x 22 in
# params/ProductConstants.cpp) takes it to the next step, 120 %: 662 x 484 by
# the window size rule. The editor asks the host through LV2's resize
# feature, and the host's window follows.
xdotool mousemove $((editor_x + 474)) $((editor_y + 393)) sleep 0.2 click 1 sleep 0.2 \
    mousemove 0 $((editor_y + editor_height + 200))
editor_width=662
editor_height=484
host_follows() {
    find_editor && [ "$(geometry "$host" Width)" -eq "$editor_width" ] \
        && [ "$(geometry "$host" Height)" -ge "$editor_height" ]
}
wait_until 50 host_follows \
    || { xwininfo -tree -id "$host"; fail "the host's window did not follow the editor to ${editor_width}x${editor_height}"; }
wait_until 50 editor_drawn || fail "the editor did not draw at ${editor_width}x${editor_height}"
wait_until 30 display_drawn 1.2 || fail "the editor's display drew nothing in its sidebar at 120 %"
sleep 0.5
shot larger
echo "the host's window followed the editor to ${editor_width}x${editor_height}"

# Closing the host's window as a window manager would.
"$here/x_close_window.py" "$host" || fail "could not ask jalv's window to close"
wait_for_exit "$jalv_pid" || fail "jalv did not exit within 5 s of its window closing"
wait "$jalv_pid"
status=$?
jalv_pid=""
[ "$status" -eq 0 ] || fail "jalv ended with status $status"
! grep -qiE 'assert|terminate|abort|segmentation|critical' "$workdir/jalv.err" \
    || fail "jalv reported a fault while closing"
echo "jalv closed the editor and exited cleanly"
