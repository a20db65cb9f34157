#!/usr/bin/env bash
# Installs the shared content for the current user: the translations file
# Mervane/v3.15.0/0417_i18n.gz and the text fonts Mervane/.assets/.textv.1,
# .textvi.1 and .text2v.1, each with the licences of its fonts, into the XDG
# data folder ($XDG_DATA_HOME, by default ~/.local/share), where the editor
# looks first. The build folder must have built the targets mrv_translations
# and mrv_installed_content (its share/ folder has the same layout).
set -euo pipefail
build=${1:?usage: install-content.sh <build folder>}
source="$build/share/Mervane"
target="${XDG_DATA_HOME:-$HOME/.local/share}/Mervane"

for file in v3.15.0/0417_i18n.gz .assets/.textv.1 .assets/.textvi.1 .assets/.text2v.1; do
    if [ ! -f "$source/$file" ]; then
        echo "install-content.sh: $source/$file is missing; build mrv_translations and mrv_installed_content" >&2
        exit 1
    fi
done
for folder in v3.15.0 .assets; do
    mkdir -p "$target/$folder"
    # Each file goes in under a temporary name and is renamed, so a running
    # editor never reads half a file.
    for path in "$source/$folder"/* "$source/$folder"/.[!.]*; do
        [ -f "$path" ] || continue
        name=$(basename "$path")
        cp "$path" "$target/$folder/.$name.new"
        mv -f "$target/$folder/.$name.new" "$target/$folder/$name"
    done
done
echo "installed $target/v3.15.0/0417_i18n.gz and the fonts in $target/.assets"
