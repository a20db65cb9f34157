# The display panel: set-up records, mirrored settings, element states and
# input turned into host gestures (a JUCE component, so under xvfb-run) ...
mrv_add_gtest(mrv_gui_display_panel_test
    SOURCES DisplayPanelTest.cpp ${PROJECT_SOURCE_DIR}/tests/support/BareXDisplay.cpp
    LIBS mrv::gui_display_panel mrv::gui_displays mrv::gui_core mrv::juce_runtime X11::X11
    GUI)

# ... and its frames composited on a real GL context, with goldens.
mrv_add_gtest(mrv_gui_display_panel_gl_test
    SOURCES DisplayPanelGLTest.cpp ${PROJECT_SOURCE_DIR}/tests/support/OffscreenGL.cpp
    LIBS mrv::gui_display_panel mrv::gui_displays mrv::gui_core mrv::juce_runtime OpenGL::OpenGL OpenGL::GLX X11::X11
    GUI)
mrv_use_golden_images(mrv_gui_display_panel_gl_test ${CMAKE_CURRENT_SOURCE_DIR}/goldens)

# ... and the frames it asks for, against a panel drawing a frame every tick.
mrv_add_gtest(mrv_gui_display_frames_gl_test
    SOURCES DisplayFramesGLTest.cpp ${PROJECT_SOURCE_DIR}/tests/support/OffscreenGL.cpp
    LIBS mrv::gui_display_panel mrv::gui_displays mrv::gui_core mrv::juce_runtime OpenGL::OpenGL OpenGL::GLX X11::X11
    GUI)

# The pane background, an element's bar and the control over it, laid on one
# another in the editor's order.
mrv_add_gtest(mrv_gui_display_layers_test
    SOURCES LayersOverDisplayTest.cpp
    LIBS mrv::gui_display_panel mrv::gui_displays mrv::gui_controls mrv::gui_core mrv::juce_runtime)
