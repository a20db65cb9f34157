# The window: construction and teardown, the assembly of its component tree,
# its size, the update timer and the rendering path, its menus, commands and
# modal views, with the preset view's and preset dialogs' stand-ins; and the hook the plug-in modules call
# to install it (their own source: PluginEditorEntry.cpp).
target_sources(mrv_gui_editor PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/DesktopActions.cpp
    ${CMAKE_CURRENT_LIST_DIR}/EditorMenuCommands.cpp
    ${CMAKE_CURRENT_LIST_DIR}/EditorMenus.cpp
    ${CMAKE_CURRENT_LIST_DIR}/EditorModalStates.cpp
    ${CMAKE_CURRENT_LIST_DIR}/EditorPreferences.cpp
    ${CMAKE_CURRENT_LIST_DIR}/EditorRenderer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/EditorTimer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/EditorWindowAssembly.cpp
    ${CMAKE_CURRENT_LIST_DIR}/EditorWindowSize.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FramePacing.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FrameReport.cpp
    ${CMAKE_CURRENT_LIST_DIR}/KelAudioProcessorEditor.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MenuCommands.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ModalNavigator.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TaskCommands.cpp
    ${CMAKE_CURRENT_LIST_DIR}/UnopenedAddressField.cpp
    ${CMAKE_CURRENT_LIST_DIR}/UnopenedAddressView.cpp
    ${CMAKE_CURRENT_LIST_DIR}/OpenGLAvailability.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PresetModalFactory.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ParameterControlFactory.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PluginEditorInstall.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PresetReset.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WindowVisibility.cpp)
target_link_libraries(mrv_gui_editor PUBLIC mrv::gui_display_panel)
# Whether the window can be seen is asked on an X connection of its own.
find_package(X11 REQUIRED)
target_link_libraries(mrv_gui_editor PRIVATE X11::xcb)
# It asks the framework for its X headers before the framework's first include,
# which the precompiled JUCE headers would already have made without them.
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/OpenGLAvailability.cpp PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
