#!/usr/bin/env bash
# What instances at rest cost Ardour 7.3: its headless session tool
# (ardour7-lua) with MRV_INSTANCES (default 16) tracks of the built VST3 and
# as many of the built LV2, silent, the dummy engine running, no editor; over
# MRV_SECONDS (default 10) the process's CPU time as a share of one core, and
# the threads that took most of it and that woke most (context switches a
# second; a thread that sleeps until it has work does neither).
# Usage: scripts/ardour-idle-cpu.sh <build dir>
# Every wait is bounded; it stops what it started.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(cd "${1:?usage: ardour-idle-cpu.sh <build dir>}" && pwd)
vst3="$build/processor/Plinthwave_artefacts/Release/VST3/Mrv Plinthwave 3.vst3"
lv2="$build/processor/Plinthwave_artefacts/Release/LV2/Mrv Plinthwave 3.lv2"
[ -d "$vst3" ] || { echo "$vst3: not built"; exit 1; }
[ -d "$lv2" ] || { echo "$lv2: not built"; exit 1; }
instances=${MRV_INSTANCES:-16}
seconds=${MRV_SECONDS:-10}
uri=$(sed -n 's/^set(MRV_PRODUCT_PAGE_URL "\(.*\)")$/\1/p' CMakeLists.txt)

scratch=$(mktemp -d)
tool_pid=""
cleanup() {
    [ -n "$tool_pid" ] && kill "$tool_pid" 2>/dev/null && wait "$tool_pid" 2>/dev/null
    [ -n "${MRV_KEEP:-}" ] || rm -rf "$scratch"
}
trap cleanup EXIT

# A home and settings of this run's own, holding the built plug-ins only.
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/config" XDG_CACHE_HOME="$scratch/cache"
mkdir -p "$HOME/.vst3"
ln -s "$vst3" "$HOME/.vst3/"
export LV2_PATH="$(dirname "$lv2"):/usr/lib/lv2"
# The session tool reads only Ardour's plug-in cache; Ardour's scanner fills it.
scanner=/usr/lib/ardour7/ardour-vst3-scanner
[ -x "$scanner" ] && LD_LIBRARY_PATH=/usr/lib/ardour7 timeout 60 "$scanner" -q "$HOME/.vst3/$(basename "$vst3")" || true

MRV_INSTANCES=$instances MRV_SECONDS=$((seconds + 30)) MRV_LV2_URI=$uri MRV_SESSION="$scratch/session" \
    ardour7-lua scripts/ardour-idle-cpu.lua >"$scratch/tool.log" 2>&1 &
tool_pid=$!
for _ in $(seq 240); do
    [ -e "$scratch/session.rest" ] && break
    kill -0 "$tool_pid" 2>/dev/null || { tail "$scratch/tool.log"; exit 1; }
    sleep 0.5
done
[ -e "$scratch/session.rest" ] || { echo "the session never came to rest"; tail "$scratch/tool.log"; exit 1; }

# Per thread: id, name, CPU ticks (user + system), context switches; one
# reader, so the snapshot takes no time of its own.
threads() {
    awk 'FILENAME ~ /stat$/ {
             split(FILENAME, path, "/"); id = path[5]
             name = $0; sub(/^[^(]*\(/, "", name); sub(/\)[^)]*$/, "", name); gsub(/ /, "_", name)
             rest = $0; sub(/^.*\) /, "", rest); split(rest, field, " ")
             names[id] = name; ticks[id] = field[12] + field[13]
         }
         FILENAME ~ /status$/ && /ctxt_switches/ { split(FILENAME, path, "/"); switches[path[5]] += $2 }
         END { for (id in ticks) print id, names[id], ticks[id], switches[id] + 0 }' \
        /proc/"$tool_pid"/task/*/stat /proc/"$tool_pid"/task/*/status 2>/dev/null
}
total() { sed 's/.*) //' /proc/"$tool_pid"/stat | awk '{print $12 + $13}'; }
hz=$(getconf CLK_TCK)
threads >"$scratch/before"
before=$(total)
sleep "$seconds"
after=$(total)
threads >"$scratch/after"

echo "ardour7-lua, $instances VST3 + $instances LV2 instances at rest, over $seconds s:"
awk -v t=$((after - before)) -v hz="$hz" -v s="$seconds" \
    'BEGIN {printf "  CPU: %.2f %% of one core (%d ticks)\n", 100 * t / hz / s, t}'
echo "  the threads that woke most (CPU ticks, wakeups a second):"
join <(sort "$scratch/before") <(sort "$scratch/after") |
    awk -v s="$seconds" '{printf "    %-16s %6d %8.1f\n", $2, $6 - $3, ($7 - $4) / s}' |
    sort -k3 -n -r | head -n 8
