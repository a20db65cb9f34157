# The window's menus as models: the parameter context menu, the settings,
# language and MIDI Learn submenus, and the item ids their callback decodes.
target_sources(mrv_gui_editor PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/ParameterMenu.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SettingsMenus.cpp)
