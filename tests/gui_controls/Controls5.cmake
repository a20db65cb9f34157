# The text editor, labelled rows and the generic form's fields. Text is drawn
# in the faces the product installs (a private copy of the build's content).
set(installed_fonts_dir ${PROJECT_SOURCE_DIR}/tests/gui_core/text)
mrv_add_gtest(mrv_gui_text_editor_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/TextEditorTest.cpp ${installed_fonts_dir}/InstalledTextFonts.cpp
    LIBS mrv::gui_controls mrv::juce_runtime
    INCLUDES ${installed_fonts_dir}
    DEFINITIONS MRV_INSTALLED_FONTS_DIR="${MRV_INSTALLED_FONTS_DIR}"
    DEPENDS mrv_installed_content)

mrv_add_gtest(mrv_gui_text_editor_golden_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/TextEditorGoldenTest.cpp ${installed_fonts_dir}/InstalledTextFonts.cpp
    LIBS mrv::gui_controls mrv::juce_runtime
    INCLUDES ${installed_fonts_dir}
    DEFINITIONS MRV_INSTALLED_FONTS_DIR="${MRV_INSTALLED_FONTS_DIR}"
    DEPENDS mrv_installed_content)
mrv_use_golden_images(mrv_gui_text_editor_golden_test ${CMAKE_CURRENT_LIST_DIR}/goldens)

# A real window on the X display: focus, the clipboard and xdotool typing.
mrv_add_gtest(mrv_gui_text_editor_window_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/TextEditorWindowTest.cpp ${PROJECT_SOURCE_DIR}/tests/support/BareXDisplay.cpp
            ${PROJECT_SOURCE_DIR}/tests/support/HeldKeyboardKeys.cpp ${installed_fonts_dir}/InstalledTextFonts.cpp
    LIBS mrv::gui_controls mrv::juce_runtime X11::X11
    INCLUDES ${installed_fonts_dir}
    DEFINITIONS MRV_INSTALLED_FONTS_DIR="${MRV_INSTALLED_FONTS_DIR}"
    DEPENDS mrv_installed_content
    GUI)

mrv_add_gtest(mrv_gui_labelled_field_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/LabelledFieldTest.cpp ${installed_fonts_dir}/InstalledTextFonts.cpp
    LIBS mrv::gui_controls mrv::juce_runtime
    INCLUDES ${installed_fonts_dir}
    DEFINITIONS MRV_INSTALLED_FONTS_DIR="${MRV_INSTALLED_FONTS_DIR}"
    DEPENDS mrv_installed_content)
mrv_use_golden_images(mrv_gui_labelled_field_test ${CMAKE_CURRENT_LIST_DIR}/goldens)

mrv_add_gtest(mrv_gui_generic_form_fields_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/GenericFormFieldsTest.cpp
    LIBS mrv::gui_controls mrv::juce_runtime)

# Painting on another thread while editing; also run under the thread sanitizer.
mrv_add_gtest(mrv_gui_text_editor_threads_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/TextEditorThreadsTest.cpp
    LIBS mrv::gui_controls mrv::juce_runtime
    TSAN)
