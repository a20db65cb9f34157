#!/usr/bin/env bash
# Rewrites the golden pictures from what the current code draws. Run it only
# after looking at the differences a failing test wrote, and look at the new
# PNGs (git diff shows which changed) before committing them. CI never runs it.
#   scripts/update-goldens.sh [ctest -R pattern]   (default: every test)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${MRV_BUILD_DIR:-build/test}
cmake --build "$build"
MRV_UPDATE_GOLDENS=1 xvfb-run -a -s "-screen 0 1280x1024x24" \
    ctest --test-dir "$build" --output-on-failure ${1:+-R "$1"}
