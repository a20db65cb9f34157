#!/usr/bin/env bash
# What ./run.sh does without a display: renders a short test signal through
# the plug-ins installed for the current user (scripts/install-user.sh) with
# the build folder's renderer and prints the levels.
#   scripts/render-installed.sh <build folder>
set -euo pipefail
build=${1:?usage: render-installed.sh <build folder>}
echo "No display: rendering a test signal through the installed plug-ins."
"$build/tests/host/mrv-render" lv2 "$HOME/.lv2/Mrv Plinthwave 3.lv2"
"$build/tests/host/mrv-render" vst3 "$HOME/.vst3/Mrv Plinthwave 3.vst3"
