# The preset dialogs on a real preset store over temporary files. Text is
# drawn in the faces the product installs (a private copy of the build's
# content), so the rows' heights are the product's.
set(dialog_fonts_dir ${PROJECT_SOURCE_DIR}/tests/gui_core/text)
mrv_add_gtest(mrv_gui_preset_dialogs_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/PresetDialogBaseTest.cpp
            ${CMAKE_CURRENT_LIST_DIR}/PresetDialogActionsTest.cpp
            ${dialog_fonts_dir}/InstalledTextFonts.cpp
    LIBS mrv::gui_presets mrv::gui_controls mrv::gui_core mrv::presets mrv::params mrv::files mrv::juce_runtime
    INCLUDES ${PROJECT_SOURCE_DIR}/tests/presets ${dialog_fonts_dir}
    DEFINITIONS MRV_INSTALLED_FONTS_DIR="${MRV_INSTALLED_FONTS_DIR}"
    DEPENDS mrv_installed_content)

mrv_add_gtest(mrv_gui_preset_dialogs_golden_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/PresetDialogGoldenTest.cpp ${dialog_fonts_dir}/InstalledTextFonts.cpp
    LIBS mrv::gui_presets mrv::gui_controls mrv::gui_core mrv::presets mrv::params mrv::juce_runtime
    INCLUDES ${PROJECT_SOURCE_DIR}/tests/presets ${dialog_fonts_dir}
    DEFINITIONS MRV_INSTALLED_FONTS_DIR="${MRV_INSTALLED_FONTS_DIR}"
    DEPENDS mrv_installed_content)
mrv_use_golden_images(mrv_gui_preset_dialogs_golden_test ${CMAKE_CURRENT_LIST_DIR}/goldens)

# A dialog in a real window on the bare X display: focus and key delivery.
find_package(X11 REQUIRED)
mrv_add_gtest(mrv_gui_preset_dialogs_window_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/PresetDialogWindowTest.cpp ${PROJECT_SOURCE_DIR}/tests/support/BareXDisplay.cpp
            ${dialog_fonts_dir}/InstalledTextFonts.cpp
    LIBS mrv::gui_presets mrv::gui_controls mrv::gui_core mrv::presets mrv::params mrv::juce_runtime X11::X11
    INCLUDES ${PROJECT_SOURCE_DIR}/tests/presets ${dialog_fonts_dir}
    DEFINITIONS MRV_INSTALLED_FONTS_DIR="${MRV_INSTALLED_FONTS_DIR}"
    DEPENDS mrv_installed_content
    GUI)
