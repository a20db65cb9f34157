# The four embedded resources, made in the build tree under their shipped file
# names and turned into the BinaryData namespace by JUCE's binary-data generator.
#
# The drawing document is generated at configure time (JUCE's generator needs
# its inputs to exist then) by Debian's Python, which has python3-fonttools;
# editing the generator or its content re-runs the configuration, which
# rewrites the generator's input list and so regenerates the data.
# The three fonts are made the same way (resources/fonts), licences beside them.
find_program(MRV_SYSTEM_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)

set(resource_dir ${CMAKE_CURRENT_BINARY_DIR}/embedded)
set(drawing_generator ${PROJECT_SOURCE_DIR}/resources/drawing/make_drawing.py)
set(drawing_content ${PROJECT_SOURCE_DIR}/resources/drawing/content.json)
file(MAKE_DIRECTORY ${resource_dir})
execute_process(
    COMMAND ${MRV_SYSTEM_PYTHON} ${drawing_generator} ${drawing_content} ${resource_dir}/KeDrawing.json.gz
    RESULT_VARIABLE drawing_result)
if(NOT drawing_result EQUAL 0)
    message(FATAL_ERROR "make_drawing.py failed (${drawing_result})")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${drawing_generator} ${drawing_content})

include(${PROJECT_SOURCE_DIR}/resources/fonts/EmbeddedFonts.cmake)

juce_add_binary_data(mrv_gui_resources
    HEADER_NAME BinaryData.h
    NAMESPACE BinaryData
    SOURCES
        ${resource_dir}/KeDrawing.json.gz
        ${resource_dir}/MrvNumbersCompressed.ttf
        ${resource_dir}/PluginSymbols.otf
        ${resource_dir}/CustomEmbedFont.ttf)
add_library(mrv::gui_resources ALIAS mrv_gui_resources)
# The generated document, for tests that compare it with what was embedded.
set(MRV_DRAWING_DOCUMENT ${resource_dir}/KeDrawing.json.gz CACHE INTERNAL "")
