# Tests of the look and feel, palettes, tooltip and menu drawing, overlays,
# menu items and forms. The text tests' installed-fonts set-up gives menus and
# tooltips the faces the product installs.
set(lookfeel_dir ${CMAKE_CURRENT_LIST_DIR}/lookfeel)
find_package(X11 REQUIRED)

mrv_add_gtest(mrv_gui_lookfeel_test
    SOURCES ${lookfeel_dir}/LookAndFeelTest.cpp ${lookfeel_dir}/LookAndFeelDrawingTest.cpp ${lookfeel_dir}/OverlaysTest.cpp ${lookfeel_dir}/MenuItemsTest.cpp ${lookfeel_dir}/GenericFormTest.cpp
        ${lookfeel_dir}/FocusRingGoldenTest.cpp ${guitext_dir}/InstalledTextFonts.cpp
    LIBS mrv::gui_core mrv::juce_runtime
    DEFINITIONS MRV_INSTALLED_FONTS_DIR="${MRV_INSTALLED_FONTS_DIR}"
    DEPENDS mrv_installed_content)
mrv_use_golden_images(mrv_gui_lookfeel_test ${lookfeel_dir}/goldens)

# A window with a real popup menu and tooltip, for screenshots under xvfb
# (with XDG_DATA_HOME at ${MRV_INSTALLED_FONTS_DIR} for the installed faces).
add_executable(mrv_lookfeel_showcase ${lookfeel_dir}/LookfeelShowcase.cpp ${PROJECT_SOURCE_DIR}/tests/support/BareXDisplay.cpp)
target_link_libraries(mrv_lookfeel_showcase PRIVATE mrv::gui_core mrv::juce_runtime X11::X11)
target_include_directories(mrv_lookfeel_showcase PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)

mrv_add_gtest(mrv_gui_lookfeel_windows_test
    SOURCES ${lookfeel_dir}/RealWindowsTest.cpp ${PROJECT_SOURCE_DIR}/tests/support/BareXDisplay.cpp ${PROJECT_SOURCE_DIR}/tests/support/PrivateXServer.cpp
            ${PROJECT_SOURCE_DIR}/tests/support/FrameworkXRoundTrips.cpp ${guitext_dir}/InstalledTextFonts.cpp
    LIBS mrv::gui_core mrv::juce_runtime X11::X11 X11::X11_xcb X11::xcb
    DEFINITIONS MRV_INSTALLED_FONTS_DIR="${MRV_INSTALLED_FONTS_DIR}"
    DEPENDS mrv_installed_content
    GUI)
# Reads the framework's X connection with its X headers, which must come first.
set_source_files_properties(${PROJECT_SOURCE_DIR}/tests/support/FrameworkXRoundTrips.cpp
    PROPERTIES SKIP_PRECOMPILE_HEADERS ON)

mrv_add_gtest(mrv_gui_palette_threads_test
    SOURCES ${lookfeel_dir}/PaletteThreadsTest.cpp
    LIBS mrv::gui_core mrv::juce_runtime
    TSAN)
