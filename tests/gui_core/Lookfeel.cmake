# Tests of the look and feel, palettes, tooltip and menu drawing, overlays,
# menu items and forms.
set(lookfeel_dir ${CMAKE_CURRENT_LIST_DIR}/lookfeel)

mrv_add_gtest(mrv_gui_lookfeel_test
    SOURCES ${lookfeel_dir}/LookAndFeelTest.cpp ${lookfeel_dir}/LookAndFeelDrawingTest.cpp ${lookfeel_dir}/OverlaysTest.cpp ${lookfeel_dir}/MenuItemsTest.cpp ${lookfeel_dir}/GenericFormTest.cpp
    LIBS mrv::gui_core mrv::juce_runtime)
