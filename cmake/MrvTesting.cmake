# Test and benchmark helpers.

# mrv_add_gtest(name SOURCES ... [LIBS ...] [DEFINITIONS ...] [INCLUDES ...] [DEPENDS ...]
#               [LABELS ...] [TSAN] [RTSAN] [GUI])
#   INCLUDES: extra include folders; DEPENDS: targets built first (generated
#          content). Given here rather than after the call, since a test not
#          built in this configuration (TSan) has no target to attach them to.
#   TSAN:  the test also runs in the thread-sanitizer build (./test.sh builds
#          only these tests there).
#   RTSAN: link the real-time sanitizer runtime (not in sanitizer builds).
#   GUI:   needs a display (test.sh runs it under xvfb-run); runs alone, since
#          windows on one display take each other's focus.
find_package(GTest REQUIRED)
include(GoogleTest)
include(CheckLinkerFlag)

# Every test program the configuration builds, so that a build which only runs
# tests (the sanitizer builds) compiles nothing else.
add_custom_target(mrv_test_programs)

# Test programs, tools and benchmarks link with gold: in about half the time of
# the default linker (3 s against 5 to 7 s for a DSP test on a loaded machine),
# which adds up to minutes over the two hundred of them. The shipped plug-ins
# keep the default linker. -DMRV_TEST_LINKER= (empty) for the default everywhere.
set(MRV_TEST_LINKER gold CACHE STRING "Linker for test programs and benchmarks (-fuse-ld=<name>); empty for the default")

# mrv_use_test_linker(): targets defined after this call, in this folder and in
# folders added after it, link with MRV_TEST_LINKER (where the compiler takes it).
function(mrv_use_test_linker)
    if(NOT MRV_TEST_LINKER)
        return()
    endif()
    check_linker_flag(CXX -fuse-ld=${MRV_TEST_LINKER} MRV_TEST_LINKER_WORKS)
    if(MRV_TEST_LINKER_WORKS)
        add_link_options(-fuse-ld=${MRV_TEST_LINKER})
    endif()
endfunction()

function(mrv_add_gtest name)
    cmake_parse_arguments(T "TSAN;RTSAN;GUI" "" "SOURCES;LIBS;DEFINITIONS;INCLUDES;DEPENDS;LABELS" ${ARGN})
    if(MRV_SANITIZER STREQUAL "thread" AND NOT T_TSAN)
        return()
    endif()
    add_executable(${name} ${T_SOURCES})
    add_dependencies(mrv_test_programs ${name})
    target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main Threads::Threads)
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support ${T_INCLUDES})
    if(T_DEPENDS)
        add_dependencies(${name} ${T_DEPENDS})
    endif()
    target_compile_definitions(${name} PRIVATE ${T_DEFINITIONS})
    mrv_reads_juce(${name} reads_juce)
    if(reads_juce)
        mrv_use_juce_pch(${name})
    endif()
    set(environment "")
    if(T_RTSAN AND MRV_SANITIZER STREQUAL "")
        mrv_link_rtsan(${name})
        if(MRV_LLVM_SYMBOLIZER)
            set(environment "RTSAN_OPTIONS=external_symbolizer_path=${MRV_LLVM_SYMBOLIZER}")
        endif()
    endif()
    set(labels ${T_LABELS})
    if(T_GUI)
        list(APPEND labels gui)
    endif()
    if(T_TSAN)
        list(APPEND labels tsan)
    endif()
    # Empty values would shift the property list, so only set what is there.
    set(properties TIMEOUT 600)
    # Test discovery splits every list in its properties, so the labels are
    # set by a script of their own that ctest reads after the discovered tests.
    if(labels)
        set(labels_script ${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake)
        file(WRITE ${labels_script}
             "if(DEFINED ${name}_TESTS)\n  set_tests_properties(\${${name}_TESTS} PROPERTIES LABELS \"${labels}\")\nendif()\n")
    endif()
    if(environment)
        list(APPEND properties ENVIRONMENT "${environment}")
    endif()
    # Fonts and translations the user installed never reach a test: tests that
    # need the product's content point the data folder at a copy of their own.
    # (A property of its own, since a list inside ENVIRONMENT would not survive
    # test discovery.)
    list(APPEND properties ENVIRONMENT_MODIFICATION "XDG_DATA_HOME=set:${CMAKE_BINARY_DIR}/tests/no-user-data")
    # Windows on one shared display take each other's keyboard focus (which
    # also closes open menus), so tests that open them run one at a time.
    if(T_GUI)
        list(APPEND properties RUN_SERIAL TRUE)
    endif()
    gtest_discover_tests(${name}
        DISCOVERY_TIMEOUT 60
        PROPERTIES ${properties})
    if(labels)
        set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${labels_script})
    endif()
endfunction()

find_package(benchmark REQUIRED)

# mrv_add_benchmark(name SOURCES ... [LIBS ...]): a Google Benchmark program,
# built by CI and smoke-run with a minimal time, never gated on its numbers.
function(mrv_add_benchmark name)
    cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${B_SOURCES})
    target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark benchmark::benchmark_main)
    # The signals, set-ups and back-end tables the tests use, so both measure the same things.
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
    if(MRV_BUILD_TESTS)
        add_test(NAME ${name}.smoke COMMAND ${name} --benchmark_min_time=0.001)
        set_tests_properties(${name}.smoke PROPERTIES LABELS bench TIMEOUT 300)
    endif()
endfunction()

# mrv_use_golden_images(target GOLDEN_DIR): the target compares pictures with the
# PNGs in GOLDEN_DIR (tests/support/GoldenImage.h); mismatches are written
# under the build tree for a person to look at.
function(mrv_use_golden_images target golden_dir)
    if(NOT TARGET ${target})
        return()
    endif()
    target_link_libraries(${target} PRIVATE mrv_golden_image)
    target_compile_definitions(${target} PRIVATE
        MRV_GOLDEN_DIR="${golden_dir}"
        MRV_GOLDEN_OUTPUT_DIR="${CMAKE_CURRENT_BINARY_DIR}/golden-failures")
endfunction()
