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
# The window as the screen shows it, with the product's content installed, on
# an X server of the program's own: regions against goldens, and the faults a
# user saw checked by what they are.
mrv_add_gtest(mrv_gui_editor_look_test
    SOURCES EditorLookTest.cpp ${PROJECT_SOURCE_DIR}/tests/support/BareXDisplay.cpp
            ${PROJECT_SOURCE_DIR}/tests/support/PrivateXServer.cpp ${PROJECT_SOURCE_DIR}/tests/support/ScreenProbe.cpp
    LIBS mrv::gui_editor mrv::juce_runtime X11::X11
    DEFINITIONS MRV_SHARED_DATA_DIR="${MRV_SHARED_DATA_DIR}"
    DEPENDS mrv_translations mrv_installed_content
    GUI)
mrv_use_golden_images(mrv_gui_editor_look_test ${CMAKE_CURRENT_SOURCE_DIR}/goldens)
