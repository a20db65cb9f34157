# The window where its environment went wrong (translations, fonts,
# preferences), and on an X server without OpenGL.
find_package(X11 REQUIRED)
mrv_add_gtest(mrv_gui_editor_degraded_test
    SOURCES DegradedEnvironmentTest.cpp ${PROJECT_SOURCE_DIR}/tests/support/BareXDisplay.cpp
    LIBS mrv::gui_editor mrv::juce_runtime X11::X11
    GUI)
mrv_add_gtest(mrv_gui_editor_no_opengl_test
    SOURCES NoOpenGLTest.cpp ${PROJECT_SOURCE_DIR}/tests/support/BareXDisplay.cpp
    LIBS mrv::gui_editor mrv::juce_runtime X11::X11
    GUI)
