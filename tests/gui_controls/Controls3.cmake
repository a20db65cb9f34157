# Scroll bars and the viewport; no display needed.
mrv_add_gtest(mrv_gui_scrolling_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/ScrollBarTest.cpp ${CMAKE_CURRENT_LIST_DIR}/ViewportTest.cpp
    LIBS mrv::gui_controls mrv::juce_runtime)

# Text buttons and the modal viewer's Dismiss button: behaviour without a
# display, and their pictures.
mrv_add_gtest(mrv_gui_text_button_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/TextButtonTest.cpp ${CMAKE_CURRENT_LIST_DIR}/TextButtonGoldenTest.cpp
            ${CMAKE_CURRENT_LIST_DIR}/ModalViewerTest.cpp
    LIBS mrv::gui_controls mrv::juce_runtime)
mrv_use_golden_images(mrv_gui_text_button_test ${CMAKE_CURRENT_LIST_DIR}/goldens)

mrv_add_gtest(mrv_gui_task_buttons_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/TaskButtonsTest.cpp
    LIBS mrv::gui_controls mrv::juce_runtime)

mrv_add_gtest(mrv_gui_toolbar_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/ToolbarTest.cpp ${CMAKE_CURRENT_LIST_DIR}/ToolbarGoldenTest.cpp
    LIBS mrv::gui_controls mrv::juce_runtime)
mrv_use_golden_images(mrv_gui_toolbar_test ${CMAKE_CURRENT_LIST_DIR}/goldens)

# Focus moves need a window on the bare X display set-up.
mrv_add_gtest(mrv_gui_text_button_focus_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/TextButtonFocusTest.cpp ${PROJECT_SOURCE_DIR}/tests/support/BareXDisplay.cpp
    LIBS mrv::gui_controls mrv::juce_runtime X11::X11
    GUI)
