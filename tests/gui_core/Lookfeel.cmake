# Tests of the look and feel, palettes, tooltip and menu drawing, overlays,
# menu items and forms.
set(lookfeel_dir ${CMAKE_CURRENT_LIST_DIR}/lookfeel)
find_package(X11 REQUIRED)

mrv_add_gtest(mrv_gui_lookfeel_test
    SOURCES ${lookfeel_dir}/LookAndFeelTest.cpp ${lookfeel_dir}/LookAndFeelDrawingTest.cpp ${lookfeel_dir}/OverlaysTest.cpp ${lookfeel_dir}/MenuItemsTest.cpp ${lookfeel_dir}/GenericFormTest.cpp
        ${lookfeel_dir}/FocusRingGoldenTest.cpp
    LIBS mrv::gui_core mrv::juce_runtime)
mrv_use_golden_images(mrv_gui_lookfeel_test ${lookfeel_dir}/goldens)

# A window with a real popup menu and tooltip, for screenshots under xvfb.
add_executable(mrv_lookfeel_showcase ${lookfeel_dir}/LookfeelShowcase.cpp ${lookfeel_dir}/BareXDisplay.cpp)
target_link_libraries(mrv_lookfeel_showcase PRIVATE mrv::gui_core mrv::juce_runtime X11::X11)

mrv_add_gtest(mrv_gui_lookfeel_windows_test
    SOURCES ${lookfeel_dir}/RealWindowsTest.cpp ${lookfeel_dir}/BareXDisplay.cpp
    LIBS mrv::gui_core mrv::juce_runtime X11::X11
    GUI)
