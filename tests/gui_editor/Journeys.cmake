# What a user does to the real window, sent through the X server with xdotool
# (the bare X display, llvmpipe's OpenGL under Xvfb).
find_package(X11 REQUIRED)
mrv_add_gtest(mrv_gui_editor_journeys_test
    SOURCES JourneysTest.cpp VisibilityChainTest.cpp ${PROJECT_SOURCE_DIR}/tests/support/BareXDisplay.cpp
    LIBS mrv::gui_editor mrv::juce_runtime X11::X11
    GUI)

# Through the window's menus: menu choice, click and Tab, MIDI learn, window
# sizes; the screen read back through ScreenProbe.
mrv_add_gtest(mrv_gui_editor_menu_journeys_test
    SOURCES MenuJourneysTest.cpp ${PROJECT_SOURCE_DIR}/tests/support/BareXDisplay.cpp
            ${PROJECT_SOURCE_DIR}/tests/support/ScreenProbe.cpp ${PROJECT_SOURCE_DIR}/tests/support/PrivateXServer.cpp
    LIBS mrv::gui_editor mrv::juce_runtime X11::X11
    GUI)
