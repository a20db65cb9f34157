# A user's way through the browser in the real window, driven through the X
# server with xdotool (GUI: run under xvfb-run).
find_package(X11 REQUIRED)
mrv_add_gtest(mrv_gui_preset_journey_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/PresetJourneyTest.cpp ${PROJECT_SOURCE_DIR}/tests/support/BareXDisplay.cpp
    LIBS mrv::gui_editor mrv::files mrv::juce_runtime X11::X11
    INCLUDES ${PROJECT_SOURCE_DIR}/tests/presets
    GUI)
