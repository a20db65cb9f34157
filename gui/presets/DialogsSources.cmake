# The preset dialogs: the shared dialog base and its rows, the five dialogs,
# the default-preset rule and the factory the editor calls.
target_sources(mrv_gui_presets PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/KelPresetDialogs.cpp
    ${CMAKE_CURRENT_LIST_DIR}/KelPresetModal.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PresetDefaultRule.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ShowPresetModal.cpp)
