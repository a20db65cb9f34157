# The preset URL's reader and writer alone, on the parameter table and JUCE's
# core, so that the fuzz harness and the tests link them without a window;
# the window gets the paste, the diagnostics and their popup item.
add_library(mrv_preset_url STATIC ${CMAKE_CURRENT_LIST_DIR}/PresetUrl.cpp)
target_include_directories(mrv_preset_url PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(mrv_preset_url PUBLIC mrv::params_core mrv::juce_headers)
add_library(mrv::preset_url ALIAS mrv_preset_url)

target_sources(mrv_gui_editor PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/PresetUrlPaste.cpp)
target_link_libraries(mrv_gui_editor PUBLIC mrv::preset_url)
