# Tests of the choice, display-drawn and range controls and of the slider
# styles this product leaves unused: behaviour under a bare X display (the
# HUD's without one), and the pictures of each.
mrv_add_gtest(mrv_gui_controls4_test
    SOURCES IndexedControlTest.cpp SketchControlTest.cpp RangeControlTest.cpp SliderStylesTest.cpp
        ${PROJECT_SOURCE_DIR}/tests/support/BareXDisplay.cpp
    LIBS mrv::gui_controls mrv::juce_runtime X11::X11
    GUI)

mrv_add_gtest(mrv_gui_controls4_painter_test
    SOURCES IndexedControlGoldenTest.cpp HUDControlTest.cpp HUDControlGoldenTest.cpp SketchControlGoldenTest.cpp
        RangeControlGoldenTest.cpp SliderStylesGoldenTest.cpp
    LIBS mrv::gui_controls mrv::juce_runtime)
mrv_use_golden_images(mrv_gui_controls4_painter_test ${CMAKE_CURRENT_SOURCE_DIR}/goldens)

# The value list as a real popup menu, clicked with xdotool on a private X server.
mrv_add_gtest(mrv_gui_indexed_menu_window_test
    SOURCES IndexedMenuWindowTest.cpp ${PROJECT_SOURCE_DIR}/tests/support/BareXDisplay.cpp
        ${PROJECT_SOURCE_DIR}/tests/support/PrivateXServer.cpp
    LIBS mrv::gui_controls mrv::juce_runtime X11::X11
    GUI)
