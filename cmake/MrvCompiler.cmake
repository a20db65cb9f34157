# Compiler flags shared by every target, and helpers for per-file ISA flags,
# sanitizers and the real-time sanitizer runtime.

# Baseline x86-64 everywhere; only the SIMD back-end sources get wider ISAs,
# through mrv_source_isa(). Never -march=native, never -ffast-math.
add_compile_options(-march=x86-64 -mtune=generic -Wall -Wextra -Wno-unused-parameter)

# Hidden by default: only what is marked for export leaves a binary.
set(CMAKE_CXX_VISIBILITY_PRESET hidden)
set(CMAKE_C_VISIBILITY_PRESET hidden)
set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)

if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
    set(CMAKE_BUILD_TYPE Release CACHE STRING "Build type" FORCE)
endif()

if(MRV_SANITIZER STREQUAL "address")
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
elseif(MRV_SANITIZER STREQUAL "thread")
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
elseif(NOT MRV_SANITIZER STREQUAL "")
    message(FATAL_ERROR "MRV_SANITIZER must be empty, 'address' or 'thread'")
endif()

# Give one source file its own instruction-set flags, and declare it as a
# per-instruction-set file: the build check (tests/symbols) fails on any object
# built with such flags that is not declared here, or that runs code at load
# time or shares an inline function with code built for other sets.
#   mrv_source_isa(file [DIRECTORY dir] [FP_CONTRACT] flags...)
#   DIRECTORY: the folder whose target the file belongs to, when that is not
#              the current one.
#   FP_CONTRACT: keep the compiler's contraction; by default it is switched
#              off, so a back-end's results never depend on whether the compiler
#              fused a multiply and an add behind our back.
function(mrv_source_isa file)
    cmake_parse_arguments(ISA "FP_CONTRACT" "DIRECTORY" "" ${ARGN})
    set(flags ${ISA_UNPARSED_ARGUMENTS})
    if(NOT ISA_FP_CONTRACT)
        list(APPEND flags -ffp-contract=off)
    endif()
    set(scope "")
    if(ISA_DIRECTORY)
        set(scope DIRECTORY ${ISA_DIRECTORY})
    endif()
    set_property(SOURCE ${file} ${scope} APPEND PROPERTY COMPILE_OPTIONS ${flags})
    get_filename_component(path ${file} ABSOLUTE)
    set_property(GLOBAL APPEND PROPERTY MRV_ISA_SOURCES ${path})
endfunction()

# Switch floating-point contraction off for files whose results must match a model bit for bit.
function(mrv_source_no_fp_contract)
    set_property(SOURCE ${ARGN} APPEND PROPERTY COMPILE_OPTIONS -ffp-contract=off)
endfunction()

# Link-time optimisation with parallel LTRANS, for shipped binaries only.
function(mrv_enable_lto target)
    if(MRV_LTO)
        target_compile_options(${target} PRIVATE -flto=auto)
        target_link_options(${target} PRIVATE -flto=auto)
    endif()
endfunction()

# The real-time sanitizer runtime from clang 19, linked into a g++ test binary.
# Code under test is wrapped in __rtsan_realtime_enter()/__rtsan_realtime_exit()
# (tests/support/RealtimeSanitizer.h); any allocation, lock or system call
# inside aborts with a stack trace.
set(MRV_RTSAN_RUNTIME /usr/lib/llvm-19/lib/clang/19/lib/linux/libclang_rt.rtsan-x86_64.a)
find_program(MRV_LLVM_SYMBOLIZER NAMES llvm-symbolizer-19 llvm-symbolizer PATHS /usr/lib/llvm-19/bin)
function(mrv_link_rtsan target)
    if(NOT EXISTS ${MRV_RTSAN_RUNTIME})
        message(FATAL_ERROR "Real-time sanitizer runtime missing: ${MRV_RTSAN_RUNTIME} (run scripts/deps.sh)")
    endif()
    target_link_options(${target} PRIVATE -Wl,--whole-archive ${MRV_RTSAN_RUNTIME} -Wl,--no-whole-archive)
    target_link_libraries(${target} PRIVATE Threads::Threads dl rt)
    target_compile_definitions(${target} PRIVATE MRV_HAS_RTSAN=1)
endfunction()
