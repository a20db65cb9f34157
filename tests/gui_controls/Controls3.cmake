# Scroll bars and the viewport; no display needed.
mrv_add_gtest(mrv_gui_scrolling_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/ScrollBarTest.cpp ${CMAKE_CURRENT_LIST_DIR}/ViewportTest.cpp
    LIBS mrv::gui_controls mrv::juce_runtime)
