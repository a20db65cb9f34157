#!/usr/bin/env bash
# lv2ls and lv2info, Debian's LV2 tools, find the built plug-in by its URI
# (LV2_PATH points at the build folder) and see its stereo ports.
set -euo pipefail
uri=$1

lv2ls | grep -qxF "$uri" || { echo "lv2ls does not list $uri"; lv2ls; exit 1; }

info=$(lv2info "$uri")
echo "$info" | grep -q "Name: *Mrv Plinthwave 3" || { echo "wrong name"; echo "$info"; exit 1; }
echo "$info" | grep -q "Author: *Mervane" || { echo "wrong author"; echo "$info"; exit 1; }

count() { echo "$info" | grep -A1 "Type: *http://lv2plug.in/ns/lv2core#AudioPort" | grep -c "$1" || true; }
[ "$(count InputPort)" -eq 2 ] || { echo "expected 2 audio inputs"; echo "$info"; exit 1; }
[ "$(count OutputPort)" -eq 2 ] || { echo "expected 2 audio outputs"; echo "$info"; exit 1; }
echo "lv2ls and lv2info see $uri with 2 audio inputs and 2 audio outputs"
