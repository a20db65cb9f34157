#!/usr/bin/env bash
# Builds and runs every test: installs what is missing, builds the tests
# (without LTO), runs the thread-sanitizer subset, then all of CTest under a
# virtual display, then the fuzz harnesses (clang): each replays its corpus and
# regressions, then fuzzes for MRV_FUZZ_SECONDS seconds (60 by default); that
# build also cycles the editor window under AddressSanitizer.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/deps.sh

jobs=$(nproc)
build=build/test
tsan=build/tsan

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DMRV_LTO=OFF
cmake --build "$build" -j "$jobs"

# The sanitizer builds optimise lightly and keep only line tables: reports still
# name file and line, and the builds cost about a fifth less.
sanitizer_flags=(-DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG"
                 -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG")

# Threaded tests again under TSan; only tests flagged for it, and only what
# they link, are built there.
cmake -S . -B "$tsan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${sanitizer_flags[@]}" \
      -DMRV_SANITIZER=thread -DMRV_BUILD_PLUGIN=OFF -DMRV_BUILD_BENCH=OFF
cmake --build "$tsan" -j "$jobs" --target mrv_test_programs
# A display, since the editor's threads are among them.
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$PWD/tests/tsan-suppressions.txt" \
    xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" \
    ctest --test-dir "$tsan" -j "$jobs" --output-on-failure --no-tests=ignore

# Everything, with a display for the GUI-labelled tests. The displays never
# reset: a server resets when its last client leaves, and a test connecting
# at that moment can lose its connection (a SIGPIPE at a test's start was
# seen with tests running two at a time).
xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" \
    ctest --test-dir "$build" -j "$jobs" --output-on-failure

# libFuzzer harnesses for the parsers of outside input, in their own clang build
# with AddressSanitizer, which also opens and closes the editor window a hundred
# times (label gui, so under a display).
fuzz=build/fuzz
cmake -S . -B "$fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${sanitizer_flags[@]}" \
      -DCMAKE_C_COMPILER=clang-19 -DCMAKE_CXX_COMPILER=clang++-19 -DMRV_FUZZ=ON \
      -DMRV_BUILD_PLUGIN=OFF -DMRV_BUILD_BENCH=OFF -DMRV_BUILD_TESTS=OFF
cmake --build "$fuzz" -j "$jobs" --target mrv_fuzzers
xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" \
    ctest --test-dir "$fuzz" -j "$jobs" --output-on-failure
