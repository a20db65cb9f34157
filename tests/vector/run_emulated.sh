#!/bin/sh
# Runs test programs on an emulated older processor, expecting the dispatcher
# to install the given back-end and the suites to run without an illegal
# instruction. Exits 77 (skipped) when qemu-x86_64 is not installed.
# Usage: run_emulated.sh <qemu cpu model> <expected back-end> <test program>...
set -eu
cpu=$1
expected=$2
shift 2
command -v qemu-x86_64 >/dev/null 2>&1 || { echo "qemu-x86_64 is not installed"; exit 77; }
for program in "$@"; do
    echo "== $program on $cpu"
    MRV_EXPECT_BACKEND=$expected qemu-x86_64 -cpu "$cpu" "$program" --gtest_brief=1
done
