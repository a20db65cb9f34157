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

# The 24 parameters are control input ports in their own units: lv2info
# shows each with its name, range and default, and the choices' names.
port_block() { # the lines of the port with this symbol
    awk -v sym="$1" '
        /^\tPort [0-9]+:/ { if (found) exit; block = "" }
        { block = block $0 "\n" }
        $0 ~ "^\t\tSymbol: *" sym "$" { found = 1 }
        END { if (found) printf "%s", block }' <<<"$info"
}
controls=0
for i in $(seq 0 23); do
    block=$(port_block "p$i")
    grep -q "ControlPort" <<<"$block" && grep -q "InputPort" <<<"$block" && controls=$((controls + 1))
done
[ "$controls" -eq 24 ] || { echo "expected 24 control input ports p0..p23, found $controls"; echo "$info"; exit 1; }
check_port() { # symbol, then patterns its block must hold
    local symbol=$1 block
    shift
    block=$(port_block "$symbol")
    for pattern in "$@"; do
        grep -qE "$pattern" <<<"$block" || { echo "port $symbol lacks /$pattern/:"; echo "$block"; exit 1; }
    done
}
check_port p4 'Name: *Bass Freq$' 'Minimum: *20\.0+$' 'Maximum: *2000\.0+$' 'Default: *200\.0+$' 'logarithmic'
check_port p5 'Name: *Bass Gain$' 'Minimum: *-15\.0+$' 'Maximum: *15\.0+$' 'Default: *0\.0+$'
check_port p16 'Name: *Processing Mode$' 'enumeration' '0\.0+ = "Stereo"' '3\.0+ = "Mid Only"'
check_port p19 'Name: *HQ Mode$' 'toggled'
check_port latency 'OutputPort' 'reportsLatency'
echo "the bundle declares the 24 parameters as control ports with their ranges and names"
