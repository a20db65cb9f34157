# Precompiled JUCE headers. JUCE's module headers are most of what one of our
# processor, GUI or test sources costs to compile, and nearly every such source
# reads them, so each configuration parses them once. A precompiled header is
# only taken by a source compiled with the same code-model flags and JUCE
# settings, so there are two holders: one for the position-independent
# libraries and one for the test programs (which also see JUCE's plug-in
# hosting). A source whose flags differ (a SIMD back-end's) reads the headers as
# text instead, which costs time, never correctness.
#
# mrv_use_juce_pch(target): the target's sources start from the holder's
# precompiled headers. Call it only for targets that read JUCE.

set(MRV_JUCE_PCH_HEADERS
    <juce_core/juce_core.h>
    <juce_events/juce_events.h>
    <juce_graphics/juce_graphics.h>
    <juce_gui_basics/juce_gui_basics.h>
    <juce_audio_basics/juce_audio_basics.h>
    <juce_audio_processors/juce_audio_processors.h>)

add_library(mrv_juce_pch_lib STATIC EXCLUDE_FROM_ALL ${PROJECT_SOURCE_DIR}/cmake/pch/PchHolder.cpp)
target_link_libraries(mrv_juce_pch_lib PRIVATE mrv_juce_headers)
target_precompile_headers(mrv_juce_pch_lib PRIVATE ${MRV_JUCE_PCH_HEADERS})

if(MRV_BUILD_TESTS AND NOT MRV_FUZZ)
    add_executable(mrv_juce_pch_test EXCLUDE_FROM_ALL ${PROJECT_SOURCE_DIR}/cmake/pch/PchHolder.cpp)
    target_link_libraries(mrv_juce_pch_test PRIVATE mrv_juce_runtime GTest::gtest)
    target_precompile_headers(mrv_juce_pch_test PRIVATE ${MRV_JUCE_PCH_HEADERS} <gtest/gtest.h>)
endif()

function(mrv_use_juce_pch target)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
        if(TARGET mrv_juce_pch_test)
            target_precompile_headers(${target} REUSE_FROM mrv_juce_pch_test)
        endif()
    else()
        # A library that links JUCE's runtime itself sees its plug-in hosting,
        # which the library holder's headers were compiled without.
        get_target_property(links ${target} LINK_LIBRARIES)
        if(NOT "mrv::juce_runtime" IN_LIST links AND NOT "mrv_juce_runtime" IN_LIST links)
            target_precompile_headers(${target} REUSE_FROM mrv_juce_pch_lib)
        endif()
    endif()
endfunction()

# mrv_reads_juce(target out): whether target links JUCE's headers, directly or
# through the libraries it links (resolved at configure time, so the libraries
# must already be defined).
function(mrv_reads_juce target out)
    set(pending ${target})
    set(seen "")
    set(found FALSE)
    while(pending AND NOT found)
        list(POP_FRONT pending item)
        if(NOT TARGET ${item} OR item IN_LIST seen)
            continue()
        endif()
        list(APPEND seen ${item})
        get_target_property(real ${item} ALIASED_TARGET)
        if(real)
            set(item ${real})
        endif()
        if(item STREQUAL "mrv_juce_headers" OR item STREQUAL "mrv_juce_runtime")
            set(found TRUE)
            break()
        endif()
        get_target_property(links ${item} LINK_LIBRARIES)
        get_target_property(interface ${item} INTERFACE_LINK_LIBRARIES)
        foreach(link ${links} ${interface})
            if(link AND NOT link MATCHES "^\\$<")
                list(APPEND pending ${link})
            endif()
        endforeach()
    endwhile()
    set(${out} ${found} PARENT_SCOPE)
endfunction()
