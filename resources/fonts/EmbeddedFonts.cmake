# The three embedded fonts and their licence files, made at configure time in
# ${resource_dir} (JUCE's binary-data generator needs them then); editing the
# drawings or the builder re-runs the configuration.
set(font_builder ${PROJECT_SOURCE_DIR}/resources/fonts/make_fonts.py)
set(font_sources ${font_builder} ${PROJECT_SOURCE_DIR}/resources/fonts/symbols.py
    ${PROJECT_SOURCE_DIR}/resources/fonts/PluginSymbols-LICENSE)
execute_process(
    COMMAND ${MRV_SYSTEM_PYTHON} ${font_builder} embedded ${resource_dir}
    RESULT_VARIABLE fonts_result)
if(NOT fonts_result EQUAL 0)
    message(FATAL_ERROR "make_fonts.py embedded failed (${fonts_result})")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${font_sources})
# For the tests that make the fonts again and compare.
set(MRV_EMBEDDED_RESOURCE_DIR ${resource_dir} CACHE INTERNAL "")
