#!/usr/bin/env bash
# Opens the built LV2's editor in jalv.gtk3, a real third-party host that
# embeds it in its GTK window through suil, against a JACK server with the
# dummy driver, on the X display the test runs under. Checks that the editor
# is a window of its own inside the host's at the editor's size and draws;
# that a drag in the editor reaches the host as a parameter change; that a
# change made by the host (loading a preset it saved through its own menu)
# shows in the editor; that the host's window follows when the editor asks
# for a larger size, and that the zoom buttons step from the size in effect
# when the host gives back a larger size than the editor asked for; and that
# closing the host's window ends jalv cleanly.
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

stdbuf -oL jalv.gtk3 --jack-name mrv-plinthwave-gtk "$uri" >"$workdir/jalv.out" 2>"$workdir/jalv.err" &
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

drag() { # x y dy: a press on editor point (x, y), moved by dy in steps, released
    local x=$((editor_x + $1)) y=$((editor_y + $2)) dy=$3 i
    xdotool mousemove "$x" "$y" sleep 0.2 mousedown 1 sleep 0.1
    for i in 1 2 3 4 5 6 7 8; do xdotool mousemove "$x" $((y + dy * i / 8)) sleep 0.08; done
    xdotool mouseup 1 sleep 0.3 mousemove 0 $((editor_y + editor_height + 50))
}

# The host keyboard: jalv's window takes the focus (there is no window
# manager), F10 opens its menu bar and Right goes to "Presets".
open_presets_menu() { xdotool windowfocus "$host" sleep 0.2 key F10 sleep 0.3 key Right sleep 0.3; }
# "Save Preset..." asks for a name; jalv then saves the plug-in's state and
# the values it holds for the plug-in's control ports. Prints the file.
save_preset() { # name
    open_presets_menu
    xdotool key Down sleep 0.3 key Return
    local dialog="" file=""
    for _ in $(seq 50); do
        dialog=$(xdotool search --all --onlyvisible --pid "$jalv_pid" --name '^Save Preset' 2>/dev/null | head -1)
        [ -n "$dialog" ] && break
        sleep 0.1
    done
    [ -n "$dialog" ] || return 1
    xdotool windowfocus "$dialog" sleep 0.3 type "$1"
    xdotool sleep 0.3 key Return
    for _ in $(seq 50); do
        file=$(ls "$HOME"/*"${1// /_}".preset.lv2/"${1// /_}".ttl 2>/dev/null | head -1)
        [ -n "$file" ] && grep -q "plinth-wv:StateString" "$file" && { echo "$file"; return 0; }
        sleep 0.1
    done
    return 1
}
# The value a saved preset holds for Bass Gain's port: the host's copy.
saved_gain() {
    awk '/lv2:symbol "p5"/ { want = 1; next } want && /pset:value/ { print $2; exit }' "$1"
}

# A drag up on Bass Gain: the editor tells the host, whose copy rises.
drag "$gain_x" "$gain_y" -20
sleep 0.5
raised_file=$(save_preset "$preset_name") || fail "jalv saved no preset \"$preset_name\" with the plug-in's state"
raised=$(saved_gain "$raised_file")
awk -v b="${raised:-0}" 'BEGIN { exit !(b > 0.5) }' \
    || fail "after a drag up in the editor the host holds Bass Gain ${raised:-nowhere}, not above 0 dB"
echo "a drag up in the editor set the host's Bass Gain to $raised dB; jalv saved it as \"$preset_name\""
sleep 0.3
gain_crop "$workdir/gain-raised.png"
shot gain-raised

# Bass Gain down in the editor.
drag "$gain_x" "$gain_y" 40
sleep 0.8
gain_crop "$workdir/gain-lowered.png"
shot gain-lowered

# The host loads "$preset_name" from its Presets menu, which lists the
# presets in no fixed order and marks the current one (the one it saved)
# with a filled radio button. The rows are found on the screen: along the
# column through the buttons' centres, each button's ring shows as two
# one-pixel runs about 15 pixels apart, and a filled button has a long run
# between them. jalv does not load the current preset again, so another row
# goes first, then ours.
menu_rows() { # prints "y filled|empty" per radio button of the open menu
    import -window root "$workdir/menu.png" 2>/dev/null
    convert "$workdir/menu.png" -crop "1x$((editor_height))+$((editor_x + radio_x))+$editor_y" +repage \
        -colorspace gray -threshold 60% txt:- \
        | awk -F'[,:]' -v top="$editor_y" '
            /^[0-9]/ { dark = ($0 ~ /#000000|black/) }
            /^[0-9]/ && dark { if (start < 0) start = $2; end = $2; next }
            /^[0-9]/ && !dark && start >= 0 { runs[n++] = start " " end; start = -1 }
            BEGIN { start = -1 }
            END {
                for (i = 0; i < n; i++) {
                    split(runs[i], r, " ")
                    if (r[2] - r[1] > 2) continue
                    filled = 0
                    for (j = i + 1; j < n; j++) {
                        split(runs[j], q, " ")
                        if (q[2] - q[1] <= 2) break
                        filled = 1
                    }
                    if (j < n && q[1] - r[2] >= 12 && q[1] - r[2] <= 17) {
                        print top + int((r[1] + q[2]) / 2), (filled ? "filled" : "empty")
                        i = j
                    }
                }
            }'
}
radio_x=53
choose_row() { # y: a click on the menu row at screen height y
    xdotool mousemove $((editor_x + 60)) "$1" sleep 0.2 click 1 sleep 0.8
}
# By the mouse: once the editor had a click, it holds the keyboard.
click_presets_menu() {
    xdotool mousemove $((host_x + 70)) $((host_y + 12)) sleep 0.2 click 1 sleep 0.5
}
host_x=$(geometry "$host" "Absolute upper-left X")
host_y=$(geometry "$host" "Absolute upper-left Y")
click_presets_menu
rows=$(menu_rows)
shot presets-menu
ours=$(awk '$2 == "filled" { print $1; exit }' <<<"$rows")
other=$(awk -v ours="$ours" '$2 == "empty" && $1 != ours { print $1; exit }' <<<"$rows")
[ -n "$ours" ] && [ -n "$other" ] || { echo "$rows"; fail "found no current preset and no other in jalv's Presets menu"; }
# The title already names "$preset_name" since jalv saved it, so each load is
# seen as the title changing. A click on jalv's own GTK menu can go unseen on
# a loaded machine (the menu then stays open, or closes on the next click):
# a load that did not happen is tried again, up to three times.
title_names_ours() { xdotool getwindowname "$host" | grep -q -- "- $preset_name\$"; }
title_names_other() { ! title_names_ours; }
load_row() { # y, the title check that tells it loaded
    local y=$1 loaded=$2
    for _ in 1 2 3; do
        choose_row "$y"
        wait_until 20 "$loaded" && return 0
        xdotool key Escape sleep 0.3
        click_presets_menu
    done
    return 1
}
load_row "$other" title_names_other || fail "jalv loaded no other preset (its title: $(xdotool getwindowname "$host"))"
echo "the host loaded another preset: $(xdotool getwindowname "$host")"
click_presets_menu
load_row "$ours" title_names_ours || fail "jalv did not load \"$preset_name\" (its title: $(xdotool getwindowname "$host"))"
echo "the host loaded \"$preset_name\""
sleep 0.8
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
    || fail "Bass Gain's value area looks nearly the same after a drag down"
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
# Timed: a click the editor's render thread had read off the connection once
# waited seconds for the next X event before the editor saw it.
asked=$(date +%s.%N)
wait_until 50 host_follows || {
    xwininfo -id "$host" | grep -E 'Width|Height'
    xwininfo -tree -id "$host"
    fail "the host's window did not follow the editor to ${editor_width}x${editor_height} within 5 s"
}
followed=$(date +%s.%N)
wait_until 50 editor_drawn || fail "the editor did not draw at ${editor_width}x${editor_height}"
wait_until 30 display_drawn 1.2 || fail "the editor's display drew nothing in its sidebar at 120 %"
sleep 0.5
shot larger
awk -v a="$asked" -v b="$followed" -v s="${editor_width}x${editor_height}" \
    'BEGIN { printf "the host'"'"'s window followed the editor to %s (%.1f s after the click)\n", s, b - a }'

# Back to the smaller size (task button 18 at (438, 382) 24 x 22): jalv
# only grows its window, so the editor shrinks inside it, and at the host's
# next layout (here the user nudges the window's edge) it is given the larger
# size back: 120 % is in effect, not the 100 % asked for. The zoom buttons
# step from the size in effect, so the larger-window button then asks for
# 140 %, 772 x 565.
plugin_window_size() { # the plug-in's outermost window in the host's tree, as WxH
    local id rest
    while read -r id rest; do
        if (((id >> 21) != (host >> 21))); then
            sed -E 's/.* ([0-9]+x[0-9]+)\+.*/\1/' <<<"$rest"
            return 0
        fi
    done < <(xwininfo -tree -id "$host" | grep -E '^ +0x')
    return 1
}
xdotool mousemove $((editor_x + 540)) $((editor_y + 472)) sleep 0.2 click 1 sleep 0.2 \
    mousemove 0 $((editor_y + 700))
sleep 2
asked_smaller=$(plugin_window_size)
host_height=$(geometry "$host" Height)
xdotool windowsize "$host" "$editor_width" $((host_height + 1)) sleep 0.5 windowsize "$host" "$editor_width" "$host_height"
fills_host() { [ "$(plugin_window_size)" = "${editor_width}x${editor_height}" ]; }
wait_until 50 fills_host || fail "after the host's next layout the editor is $(plugin_window_size), not ${editor_width}x${editor_height}"
echo "asked for 100 %, the editor was $asked_smaller; after the host's next layout it fills the host at 120 % again"
shot smaller-refused
xdotool mousemove $((editor_x + 568)) $((editor_y + 471)) sleep 0.2 click 1 sleep 0.2 mousemove 0 $((editor_y + 800))
editor_width=772
editor_height=565
wait_until 50 host_follows || fail "the larger-window button took the editor to $(plugin_window_size), not one step above the 120 % in effect (${editor_width}x${editor_height})"
shot larger-from-effect
echo "the larger-window button stepped from the size in effect to ${editor_width}x${editor_height}"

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
