# Unity builds for the project's own libraries (not the tests and benchmarks,
# whose files define the same helper names freely): each library's sources are compiled in batches, one translation unit per
# batch, so the precompiled JUCE headers are loaded, and the headers every
# source shares are parsed, once per batch instead of once per file.
#
# A source is compiled on its own when batching could change how it is built:
#   - a per-instruction-set file (mrv_source_isa): it must never share a
#     translation unit with generic code;
#   - a file with compile options, definitions, flags or include folders of its
#     own, or one that skips the precompiled headers (it reads its headers in an
#     order of its own).
# Files of one batch share their file-scope names, anonymous namespaces
# included: two files of one target may not define the same internal name. A
# file that has to may set SKIP_UNITY_BUILD_INCLUSION on itself, or be named in
# MRV_UNITY_ALONE below (for folders whose sources are better left untouched).
#
# -DMRV_UNITY=OFF compiles every file on its own (quicker rebuilds of one file).

option(MRV_UNITY "Compile the project's own libraries in batches of sources" ON)
set(MRV_UNITY_BATCH_SIZE 16 CACHE STRING "Sources per unity translation unit")

# Sources compiled on their own because each defines an internal name another
# file of its target defines too (relative to the top folder). Batches of 16
# follow the source order, so a pair that builds today meets in one batch as
# soon as a file is added before it. A batch is also linked whole: a program
# that needs one of its files gets what all of them call.
set(MRV_UNITY_ALONE
    gui/controls/KelControl.cpp               # unitHz, unitTime (ControlTraits)
    gui/controls/KelControlKeys.cpp           # backquote, isArrow (KelRangeControl)
    gui/controls/KelControlText.cpp           # outlineColour (KelComponentWithLabel)
    gui/controls/KelIndexedControl.cpp        # isArrow (KelRangeControl)
    gui/controls/KelIndexedControlPainter.cpp # listArrowKind (KelIndexedControl), fill (KelTogglePainter)
    gui/controls/KelMainToolbar.cpp           # toolbarTextColourId, glyphFontId (KelToolbar)
    gui/controls/KelNumberControl.cpp         # glideMs, roundHalfTowardZero (KelSlider), textOnlyStyle (its painter)
    gui/controls/KelSketchControl.cpp         # unitHz (ControlTraits)
    gui/controls/KelTaskButtons.cpp           # glyphFontId, white (KelToolbar)
    gui/controls/KelToggle.cpp                # glideMs (KelSlider)
    gui/editor/KelDiagnostic.cpp              # fixedText (DiagnosticInfo)
    gui/presets/KelHeaderElement.cpp          # kNoStroke (KelPresetElement)
    lv2/Lv2Editor.cpp                         # featureData (Lv2Plugin)
    platform/accelerate/src/Reductions.cpp    # magnitude (Complex)
    platform/skia/src/text/SkTextBlob.cpp     # join (SkFont)
    vector/api/src/PlatformElementwise.cpp    # split (FFTTransforms), which would take its calls
)
# The editor core's OpenGL code: in a batch with other files it made every test
# that links the core but not OpenGL fail to link.
foreach(source GLCapabilities GLStateGuard GpuSurfaces KelGPUContext KelLayerCompositor
               KelRenderTarget KelTexture RetainedWindowFrame SingleQuadRender WindowQuads)
    list(APPEND MRV_UNITY_ALONE gui/core/${source}.cpp)
endforeach()
# The JUCE parameter class: in a batch it made every test that links the
# parameter tables but not JUCE's plug-in classes fail to link.
list(APPEND MRV_UNITY_ALONE params/KelAudioParameter.cpp)
list(TRANSFORM MRV_UNITY_ALONE PREPEND ${PROJECT_SOURCE_DIR}/)

# mrv_unity_build(target): batch target's sources; the exclusions above are
# applied at the end of the configure step, once every source property is set.
function(mrv_unity_build target)
    if(MRV_UNITY)
        set_property(GLOBAL APPEND PROPERTY MRV_UNITY_TARGETS ${target})
    endif()
endfunction()

# Called once by the top-level CMakeLists.txt after every target is defined.
function(mrv_apply_unity_builds)
    get_property(targets GLOBAL PROPERTY MRV_UNITY_TARGETS)
    get_property(isa_sources GLOBAL PROPERTY MRV_ISA_SOURCES)
    foreach(target ${targets})
        set_target_properties(${target} PROPERTIES
            UNITY_BUILD ON
            UNITY_BUILD_BATCH_SIZE ${MRV_UNITY_BATCH_SIZE})
        get_target_property(sources ${target} SOURCES)
        get_target_property(source_dir ${target} SOURCE_DIR)
        foreach(source ${sources})
            if(source MATCHES "^\\$<")
                continue()
            endif()
            get_filename_component(path ${source} ABSOLUTE BASE_DIR ${source_dir})
            set(alone FALSE)
            if(path IN_LIST isa_sources OR path IN_LIST MRV_UNITY_ALONE)
                set(alone TRUE)
            endif()
            foreach(property COMPILE_OPTIONS COMPILE_DEFINITIONS COMPILE_FLAGS INCLUDE_DIRECTORIES
                             SKIP_PRECOMPILE_HEADERS)
                get_source_file_property(value ${path} TARGET_DIRECTORY ${target} ${property})
                if(value)
                    set(alone TRUE)
                endif()
            endforeach()
            if(alone)
                set_source_files_properties(${path} TARGET_DIRECTORY ${target}
                    PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
            endif()
        endforeach()
    endforeach()
endfunction()
