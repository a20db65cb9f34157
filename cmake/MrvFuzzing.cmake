# The libFuzzer build (-DMRV_FUZZ=ON, clang only): every target is compiled with
# coverage instrumentation and AddressSanitizer; the project's own code also
# with UndefinedBehaviorSanitizer. Harness programs link libFuzzer's driver.
#
# mrv_add_fuzzer(name SOURCES ... [LIBS ...]) registers two CTest tests:
#   fuzz.<name>.replay  runs every file of tests/fuzz/corpus/<name>/ and
#                       tests/fuzz/regressions/<name>/ once (label fuzz_replay);
#   fuzz.<name>         fuzzes for MRV_FUZZ_SECONDS seconds, 60 by default
#                       (label fuzz), starting from a copy of the corpus.
# Neither writes into the source tree: the working corpus and any crash
# artefacts go to <build>/tests/fuzz/<name>.work/.

if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "MRV_FUZZ needs clang (configure with CC=clang-19 CXX=clang++-19)")
endif()
if(NOT MRV_SANITIZER STREQUAL "")
    message(FATAL_ERROR "MRV_FUZZ brings its own sanitizers; leave MRV_SANITIZER empty")
endif()

# Undefined behaviour is fatal, so that libFuzzer sees it as a crash. JUCE's
# runtime opts out of it (MRV_FUZZ_JUCE_OPTIONS): its faults are not ours to find.
add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                    -fno-omit-frame-pointer -g)
add_link_options(-fsanitize=address,undefined)
set(MRV_FUZZ_JUCE_OPTIONS -fno-sanitize=undefined)

find_program(MRV_FUZZ_SYMBOLIZER NAMES llvm-symbolizer-19 llvm-symbolizer PATHS /usr/lib/llvm-19/bin)
set(MRV_FUZZ_RUNNER ${PROJECT_SOURCE_DIR}/tests/fuzz/run-fuzzer.sh)

# Every harness and only what the harnesses link: what test.sh builds.
add_custom_target(mrv_fuzzers)

function(mrv_add_fuzzer name)
    cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${F_SOURCES})
    target_link_libraries(${name} PRIVATE ${F_LIBS})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    add_dependencies(mrv_fuzzers ${name})

    set(corpus ${PROJECT_SOURCE_DIR}/tests/fuzz/corpus/${name})
    set(regressions ${PROJECT_SOURCE_DIR}/tests/fuzz/regressions/${name})
    set(work ${CMAKE_CURRENT_BINARY_DIR}/${name}.work)
    set(environment
        "ASAN_OPTIONS=abort_on_error=0:detect_leaks=1:allocator_may_return_null=1"
        "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
    if(MRV_FUZZ_SYMBOLIZER)
        list(APPEND environment "ASAN_SYMBOLIZER_PATH=${MRV_FUZZ_SYMBOLIZER}")
    endif()

    add_test(NAME fuzz.${name}.replay
        COMMAND ${MRV_FUZZ_RUNNER} replay $<TARGET_FILE:${name}> ${work} ${corpus} ${regressions})
    add_test(NAME fuzz.${name}
        COMMAND ${MRV_FUZZ_RUNNER} fuzz $<TARGET_FILE:${name}> ${work} ${corpus} ${regressions})
    set_tests_properties(fuzz.${name}.replay PROPERTIES LABELS fuzz_replay TIMEOUT 300 ENVIRONMENT "${environment}")
    # The fuzzing time is read when the test runs; the timeout leaves room for a
    # longer MRV_FUZZ_SECONDS than the default.
    set_tests_properties(fuzz.${name} PROPERTIES LABELS fuzz TIMEOUT 3600 ENVIRONMENT "${environment}"
        DEPENDS fuzz.${name}.replay)
endfunction()
