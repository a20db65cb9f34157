# The menu models read back as tables, without a window; the context menu's
# target and state over a real window on the bare X display.
mrv_add_gtest(mrv_gui_editor_menus_test
    SOURCES MenuModelTest.cpp
    LIBS mrv::gui_editor mrv::juce_runtime
    INCLUDES ${PROJECT_SOURCE_DIR}/gui/editor)
find_package(X11 REQUIRED)
mrv_add_gtest(mrv_gui_editor_menus_window_test
    SOURCES ParameterMenuWindowTest.cpp ${PROJECT_SOURCE_DIR}/tests/support/BareXDisplay.cpp
    LIBS mrv::gui_editor mrv::juce_runtime X11::X11
    INCLUDES ${PROJECT_SOURCE_DIR}/gui/editor
    GUI)
