#!/usr/bin/env bash
# A newcomer's first ./run.sh without a display: the plug-ins installed into
# an empty home folder as run.sh installs them, then rendered as it renders
# them. The output is the render's levels and nothing else: no warning from
# lilv (a bundle loaded twice), the framework or the plug-in.
#   first_render_test.sh <source folder> <build folder>
set -uo pipefail
source=$1
build=$2

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME=$home
unset XDG_DATA_HOME XDG_CONFIG_HOME LV2_PATH

"$source/scripts/install-user.sh" "$build" >/dev/null || { echo "install-user.sh failed"; exit 1; }
output=$("$source/scripts/render-installed.sh" "$build" 2>&1)
status=$?
echo "$output"
[ $status -eq 0 ] || { echo "FAILED: the render exited with $status"; exit 1; }

expected='^No display: rendering a test signal through the installed plug-ins\.
LV2 Mrv Plinthwave 3: 1 s of test signal at 48000 Hz, blocks of 512, latency [0-9]+ samples
  channel 1: input peak .* -> output peak .*
  channel 2: input peak .* -> output peak .*
VST3 Mrv Plinthwave 3: 1 s of test signal at 48000 Hz, blocks of 512, latency [0-9]+ samples
  channel 1: input peak .* -> output peak .*
  channel 2: input peak .* -> output peak .*$'
if ! printf '%s' "$output" | python3 -c 'import re, sys; sys.exit(0 if re.fullmatch(sys.argv[1], sys.stdin.read().rstrip("\n")) else 1)' "$expected"; then
    echo "FAILED: the first render printed more or other than its levels"
    exit 1
fi
echo "PASSED"
