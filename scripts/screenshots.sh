#!/usr/bin/env bash
# Regenerates the README's pictures of the editor (docs/editor-light.png and
# docs/editor-dark.png) from a build's Standalone, on a virtual display with
# the build's content and fresh preferences, so the pictures show what a new
# user gets. Usage: scripts/screenshots.sh [build dir, default build/release]
# (the build needs the targets Plinthwave_Standalone, mrv_translations and
# mrv_installed_content).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
standalone="$build/processor/Plinthwave_artefacts/Release/Standalone/Mrv Plinthwave 3"
[ -x "$standalone" ] || { echo "$standalone: not built"; exit 1; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export XDG_DATA_HOME="$scratch/data" XDG_CONFIG_HOME="$scratch/config" HOME="$scratch/home"
mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME/Mervane" "$HOME"
./scripts/install-content.sh "$build" >/dev/null

# One picture: the Standalone's window with the DarkMode preference given
# (0 light, 1 dark) in the maker-wide preference file.
shoot() {
    local dark=$1 out=$2
    printf '{"DarkMode": {"type": "int", "value": %d}}\n' "$dark" > "$XDG_CONFIG_HOME/Mervane/com.mervane.json"
    xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
        "$1" & app=$!
        window=$(timeout 60 xdotool search --sync --onlyvisible --name "^Mrv Plinthwave 3$" | head -1)
        # The pointer starts in the middle of the screen, over the window,
        # where the control under it would draw its hover marks; it goes to
        # the far corner of the screen, off the window, which opens centred.
        eval "$(xdotool getdisplaygeometry --shell)"
        xdotool mousemove $((WIDTH - 1)) $((HEIGHT - 1))
        sleep 3   # the first frames, the fade-in of the display and the fade-out of the hover marks
        import -window "$window" "$2"
        kill $app; wait $app 2>/dev/null || true' _ "$standalone" "$out"
    echo "$out"
}
shoot 0 docs/editor-light.png
shoot 1 docs/editor-dark.png
