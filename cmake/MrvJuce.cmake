# Settings every JUCE-based target of the project shares.

# Debian's JUCE strips its bundled FLAC/Ogg Vorbis copies without linking the
# system ones, and we need neither, nor a web browser or curl.
set(MRV_JUCE_DEFINITIONS
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_USE_FLAC=0
    JUCE_USE_OGGVORBIS=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_MODAL_LOOPS_PERMITTED=0
    JUCE_STRICT_REFCOUNTEDPOINTER=1)

function(mrv_juce_defaults target)
    target_compile_definitions(${target} PUBLIC ${MRV_JUCE_DEFINITIONS})
    target_compile_options(${target} PRIVATE -Wno-extra)
endfunction()

# JUCE for the project's own libraries and tests.
#
# The plug-in target compiles its own copy of JUCE (juce_add_plugin), so a
# library that uses JUCE types links only mrv::juce_headers: JUCE's include
# path and settings, no JUCE code. Test programs and the test host link
# mrv::juce_runtime, which compiles JUCE once for all of them, with LV2 and
# VST3 hosting switched on.
#
# The fuzz build (MRV_FUZZ) and the thread-sanitizer build, which host no
# plug-in, need only what a processor and its editor are made of: no devices, no audio
# utilities, no plug-in hosting. Both keep OpenGL: the thread-sanitizer build
# runs the editor's message, render and audio threads together, and the fuzz
# build, being the one with AddressSanitizer, opens and closes the editor window.
if(MRV_FUZZ OR MRV_SANITIZER STREQUAL "thread")
    set(MRV_JUCE_PROCESSOR_ONLY ON)
else()
    set(MRV_JUCE_PROCESSOR_ONLY OFF)
endif()
add_library(mrv_juce_runtime STATIC EXCLUDE_FROM_ALL)
if(MRV_JUCE_PROCESSOR_ONLY)
    target_link_libraries(mrv_juce_runtime PRIVATE juce::juce_audio_processors juce::juce_opengl)
else()
    # OpenGL for the editor's compositor and its tests (JUCE's juce::gl loader).
    target_link_libraries(mrv_juce_runtime PRIVATE juce::juce_audio_utils juce::juce_audio_processors juce::juce_opengl)
endif()
target_link_libraries(mrv_juce_runtime
    PUBLIC
        juce::juce_recommended_config_flags
        juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
target_compile_definitions(mrv_juce_runtime PRIVATE ${MRV_JUCE_DEFINITIONS})
# Hosting is for the test programs only; it must never reach the plug-in
# through mrv::juce_headers.
if(NOT MRV_JUCE_PROCESSOR_ONLY)
    set(MRV_JUCE_HOSTING_DEFINITIONS JUCE_PLUGINHOST_LV2=1 JUCE_PLUGINHOST_VST3=1)
    target_compile_definitions(mrv_juce_runtime PUBLIC ${MRV_JUCE_HOSTING_DEFINITIONS})
endif()
target_compile_options(mrv_juce_runtime PRIVATE -w ${MRV_FUZZ_JUCE_OPTIONS})

add_library(mrv_juce_headers INTERFACE)
target_include_directories(mrv_juce_headers SYSTEM INTERFACE
    $<TARGET_PROPERTY:mrv_juce_runtime,INCLUDE_DIRECTORIES>)
target_compile_definitions(mrv_juce_headers INTERFACE
    $<FILTER:$<TARGET_PROPERTY:mrv_juce_runtime,COMPILE_DEFINITIONS>,EXCLUDE,^JUCE_PLUGINHOST_>)

# Test programs: the headers plus the compiled runtime and what it links.
target_link_libraries(mrv_juce_runtime INTERFACE mrv_juce_headers)

add_library(mrv::juce_headers ALIAS mrv_juce_headers)
add_library(mrv::juce_runtime ALIAS mrv_juce_runtime)
