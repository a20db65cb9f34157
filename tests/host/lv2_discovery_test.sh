#!/usr/bin/env bash
# lv2ls and lv2info, Debian's LV2 tools, find the built plug-in by its URI
# (LV2_PATH points at the build folder) and see its stereo ports.
set -euo pipefail
uri=$1

grep -qxF "$uri" <<<"$(lv2ls)" || { echo "lv2ls does not list $uri"; lv2ls; exit 1; }

info=$(lv2info "$uri")
# Here-strings, not pipes: grep -q stops reading at its first match, and with
# pipefail the writer's broken pipe would fail a check that matched.
grep -q "Name: *Mrv Plinthwave 3" <<<"$info" || { echo "wrong name"; echo "$info"; exit 1; }
grep -q "Author: *Mervane" <<<"$info" || { echo "wrong author"; echo "$info"; exit 1; }

# Ports whose types include AudioPort and $1; lilv lists a port's types in no fixed order.
count() {
    echo "$info" | awk -v dir="lv2core#$1" '
        /^\tPort [0-9]+:/ { if (audio && match_dir) n++; audio = 0; match_dir = 0; inport = 1 }
        inport && /lv2core#AudioPort/ { audio = 1 }
        inport && index($0, dir) { match_dir = 1 }
        END { if (audio && match_dir) n++; print n + 0 }'
}
[ "$(count InputPort)" -eq 2 ] || { echo "expected 2 audio inputs"; echo "$info"; exit 1; }
[ "$(count OutputPort)" -eq 2 ] || { echo "expected 2 audio outputs"; echo "$info"; exit 1; }
echo "lv2ls and lv2info see $uri with 2 audio inputs and 2 audio outputs"

# JUCE declares the parameters as LV2 parameters (patch properties, not control
# ports) in the bundle's dsp.ttl, which lv2info names among the data files.
ttl=$(grep -o 'file://[^ ]*dsp\.ttl' <<<"$info" | head -1 | sed 's|^file://||; s|%20| |g')
[ -f "$ttl" ] || { echo "lv2info names no dsp.ttl"; echo "$info"; exit 1; }
[ "$(grep -c 'a lv2:Parameter' "$ttl")" -eq 24 ] || { echo "expected 24 parameters in $ttl"; exit 1; }
for name in "Master On/Off" "Low Cut On/Off" "Low Cut Freq" "Bass Gain" "Master Mix" "Processing Mode" "HQ Mode"; do
    grep -qF "rdfs:label \"$name\"" "$ttl" || { echo "parameter \"$name\" missing from $ttl"; exit 1; }
done
echo "the bundle declares the 24 parameters"
