#!/usr/bin/env bash
# Builds the shipped plug-ins, installs them for the current user and runs the
# product: the Standalone when there is a display, otherwise a short render
# of a test signal through the installed plug-ins.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/deps.sh

build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DMRV_LTO=ON \
      -DMRV_BUILD_BENCH=OFF
cmake --build "$build" -j "$(nproc)" --target Plinthwave_LV2 Plinthwave_VST3 Plinthwave_Standalone mrv-render \
      mrv_translations mrv_installed_content

./scripts/install-user.sh "$build"
./scripts/install-content.sh "$build"

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    exec "$HOME/.local/bin/mrv-plinthwave-3"
fi
exec ./scripts/render-installed.sh "$build"
