# The menu models read back as tables, without a window; the context menu's
# target and state over a real window on the bare X display.
mrv_add_gtest(mrv_gui_editor_menus_test
    SOURCES MenuModelTest.cpp
    LIBS mrv::gui_editor mrv::juce_runtime
    INCLUDES ${PROJECT_SOURCE_DIR}/gui/editor)
find_package(X11 REQUIRED)
mrv_add_gtest(mrv_gui_editor_menus_window_test
    SOURCES ParameterMenuWindowTest.cpp ${PROJECT_SOURCE_DIR}/tests/support/BareXDisplay.cpp
    LIBS mrv::gui_editor mrv::juce_runtime X11::X11
    INCLUDES ${PROJECT_SOURCE_DIR}/gui/editor
    GUI)

# The window with its menus open, for screenshots under xvfb (with
# XDG_DATA_HOME at ${MRV_INSTALLED_FONTS_DIR} for the installed faces); the
# sanitizer builds have no use for it.
if(NOT MRV_JUCE_PROCESSOR_ONLY)
    add_executable(mrv_menus_showcase MenuShowcase.cpp ${PROJECT_SOURCE_DIR}/tests/support/BareXDisplay.cpp)
    target_link_libraries(mrv_menus_showcase PRIVATE mrv::gui_editor mrv::juce_runtime X11::X11)
    target_include_directories(mrv_menus_showcase PRIVATE ${PROJECT_SOURCE_DIR}/gui/editor
                                                          ${PROJECT_SOURCE_DIR}/tests/support)
endif()
