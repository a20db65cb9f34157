# Tests of the control kinds: behaviour under a bare X display, pictures without one.
mrv_add_gtest(mrv_gui_controls2_test
    SOURCES ToggleTest.cpp SliderTest.cpp NumberControlTest.cpp ${PROJECT_SOURCE_DIR}/tests/support/BareXDisplay.cpp
    LIBS mrv::gui_controls mrv::juce_runtime X11::X11
    GUI)

mrv_add_gtest(mrv_gui_controls2_painter_test
    SOURCES ToggleGoldenTest.cpp SliderGoldenTest.cpp NumberControlGoldenTest.cpp TextBlockDrawingTest.cpp
    LIBS mrv::gui_controls mrv::juce_runtime)
mrv_use_golden_images(mrv_gui_controls2_painter_test ${CMAKE_CURRENT_SOURCE_DIR}/goldens)
