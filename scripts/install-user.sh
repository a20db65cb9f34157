#!/usr/bin/env bash
# Installs the built plug-ins for the current user:
#   ~/.lv2/Mrv Plinthwave 3.lv2, ~/.vst3/Mrv Plinthwave 3.vst3,
#   the Standalone in ~/.local/share/Mervane/Mrv Plinthwave 3/ with a
#   launcher ~/.local/bin/mrv-plinthwave-3.
set -euo pipefail
build=${1:?usage: install-user.sh <build folder>}
artefacts="$build/processor/Plinthwave_artefacts/Release"
name="Mrv Plinthwave 3"
share="$HOME/.local/share/Mervane"

install_bundle() { # <bundle> <destination folder>
    mkdir -p "$2"
    rm -rf "$2/$(basename "$1")"
    cp -R "$1" "$2/"
    echo "installed $2/$(basename "$1")"
}

install_bundle "$artefacts/LV2/$name.lv2" "$HOME/.lv2"
install_bundle "$artefacts/VST3/$name.vst3" "$HOME/.vst3"

mkdir -p "$share/$name" "$HOME/.local/bin"
cp "$artefacts/Standalone/$name" "$share/$name/"
rm -rf "$share/$name/Contents"
cp -R "$artefacts/Standalone/Contents" "$share/$name/"
ln -sf "$share/$name/$name" "$HOME/.local/bin/mrv-plinthwave-3"
echo "installed $share/$name/$name (launcher: ~/.local/bin/mrv-plinthwave-3)"
