# The four embedded resources, made in the build tree under their shipped file
# names and turned into the BinaryData namespace by JUCE's binary-data generator.
#
# The drawing document is generated at configure time (JUCE's generator needs
# its inputs to exist then) by Debian's Python, which has python3-fonttools;
# editing the generator or its content re-runs the configuration, which
# rewrites the generator's input list and so regenerates the data.
# The fonts are interim copies of Debian's DejaVu faces until the product's
# own fonts are made; their licence is copied beside them.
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

set(font_dir /usr/share/fonts/truetype/dejavu)
# The numbers face: DejaVu Sans Condensed with the unit glyphs added.
set(numbers_generator ${PROJECT_SOURCE_DIR}/resources/fonts/make_numbers_font.py)
execute_process(
    COMMAND ${MRV_SYSTEM_PYTHON} ${numbers_generator} ${font_dir}/DejaVuSansCondensed.ttf
            ${resource_dir}/MrvNumbersCompressed.ttf
    RESULT_VARIABLE numbers_result)
if(NOT numbers_result EQUAL 0)
    message(FATAL_ERROR "make_numbers_font.py failed (${numbers_result})")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${numbers_generator})
foreach(pair "DejaVuSans-Bold.ttf:PluginSymbols.otf"
             "DejaVuSans.ttf:CustomEmbedFont.ttf")
    string(REPLACE ":" ";" pair ${pair})
    list(GET pair 0 source)
    list(GET pair 1 shipped)
    configure_file(${font_dir}/${source} ${resource_dir}/${shipped} COPYONLY)
endforeach()
configure_file(/usr/share/doc/fonts-dejavu-core/copyright ${resource_dir}/DejaVu-LICENSE COPYONLY)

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
