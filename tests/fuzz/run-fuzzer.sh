#!/usr/bin/env bash
# Runs one libFuzzer harness for CTest.
#   run-fuzzer.sh replay FUZZER WORK CORPUS REGRESSIONS
#       runs every file of CORPUS and REGRESSIONS once (fast, no mutation);
#   run-fuzzer.sh fuzz FUZZER WORK CORPUS REGRESSIONS
#       fuzzes for MRV_FUZZ_SECONDS seconds (default 60) from a copy of both.
# The source tree is only read: the working corpus and crash artefacts live in
# WORK (inside the build folder). The dictionary tests/fuzz/dictionaries/<name>.dict
# is used when it exists.
set -euo pipefail

mode=$1 fuzzer=$2 work=$3 corpus=$4 regressions=$5
name=$(basename "$fuzzer")
dictionary="$(dirname "$0")/dictionaries/$name.dict"
options=(-rss_limit_mb=2048 -timeout=20)
[ -f "$dictionary" ] && options+=("-dict=$dictionary")

mkdir -p "$work"
case "$mode" in
replay)
    files=()
    for dir in "$corpus" "$regressions"; do
        [ -d "$dir" ] && while IFS= read -r -d '' f; do files+=("$f"); done < <(find "$dir" -type f -print0 | sort -z)
    done
    if [ ${#files[@]} -eq 0 ]; then
        echo "no inputs for $name" >&2
        exit 1
    fi
    echo "replaying ${#files[@]} inputs"
    exec "$fuzzer" "${options[@]}" "${files[@]}"
    ;;
fuzz)
    seconds=${MRV_FUZZ_SECONDS:-60}
    rm -rf "$work/corpus"
    mkdir -p "$work/corpus" "$work/artifacts"
    for dir in "$corpus" "$regressions"; do
        [ -d "$dir" ] && cp -r "$dir/." "$work/corpus/"
    done
    # New inputs go to the first folder only; artefacts to the build folder.
    # Short inputs keep the runs fast; whole files are still replayed in full.
    exec "$fuzzer" "${options[@]}" -max_total_time="$seconds" -max_len=4096 -print_final_stats=1 \
        -artifact_prefix="$work/artifacts/" "$work/corpus"
    ;;
*)
    echo "usage: $0 replay|fuzz FUZZER WORK CORPUS REGRESSIONS" >&2
    exit 2
    ;;
esac
