# The window itself, opened on the bare X display (llvmpipe's OpenGL under
# Xvfb), and the frames it presents.
find_package(X11 REQUIRED)
mrv_add_gtest(mrv_gui_editor_window_test
    SOURCES EditorWindowTest.cpp FramePacingTest.cpp ${PROJECT_SOURCE_DIR}/tests/support/BareXDisplay.cpp
    LIBS mrv::gui_editor mrv::juce_runtime X11::X11
    GUI)
# The window's commands through a real window: menu item ids, task buttons and
# the views in front of the controls, with the browser and clipboard recorded.
mrv_add_gtest(mrv_gui_editor_commands_test
    SOURCES EditorCommandsTest.cpp EditorMenusTest.cpp EditorTaskButtonsTest.cpp EditorModalStatesTest.cpp
            ${PROJECT_SOURCE_DIR}/tests/support/BareXDisplay.cpp
    LIBS mrv::gui_editor mrv::juce_runtime X11::X11
    GUI)
