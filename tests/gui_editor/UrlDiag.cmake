# The preset URL's reader and writer on their own, and its paste into a
# processor as one undo step.
mrv_add_gtest(mrv_gui_editor_preset_url_test
    SOURCES PresetUrlTest.cpp
    LIBS mrv::preset_url mrv::juce_runtime)
mrv_add_gtest(mrv_gui_editor_preset_url_paste_test
    SOURCES PresetUrlPasteTest.cpp ${PROJECT_SOURCE_DIR}/gui/editor/PresetUrlPaste.cpp
    LIBS mrv::preset_url mrv::processor mrv::juce_runtime
    INCLUDES ${PROJECT_SOURCE_DIR}/gui/editor)

# The diagnostics: the system's facts and their collection without a window;
# the report, the submenu's item and the clipboard on the bare X display.
mrv_add_gtest(mrv_gui_editor_diagnostic_info_test
    SOURCES DiagnosticInfoTest.cpp
            ${PROJECT_SOURCE_DIR}/gui/editor/SystemFacts.cpp
            ${PROJECT_SOURCE_DIR}/gui/editor/DiagnosticInfo.cpp
            ${PROJECT_SOURCE_DIR}/gui/editor/PresetUrlPaste.cpp
            ${PROJECT_SOURCE_DIR}/gui/editor/KelUserPrefs.cpp
            ${PROJECT_SOURCE_DIR}/gui/editor/KelLanguage.cpp
    LIBS mrv::preset_url mrv::processor mrv::prefs mrv::juce_runtime
    INCLUDES ${PROJECT_SOURCE_DIR}/gui/editor)
find_package(X11 REQUIRED)
mrv_add_gtest(mrv_gui_editor_diagnostic_report_test
    SOURCES KelDiagnosticTest.cpp ${PROJECT_SOURCE_DIR}/tests/support/BareXDisplay.cpp
            ${PROJECT_SOURCE_DIR}/gui/editor/KelDiagnostic.cpp
            ${PROJECT_SOURCE_DIR}/gui/editor/DiagnosticTextCaches.cpp
    LIBS mrv::gui_core mrv::processor mrv::juce_runtime X11::X11
    DEFINITIONS MRV_BUILD_ID="${MRV_BUILD_ID}"
    INCLUDES ${PROJECT_SOURCE_DIR}/gui/editor
    GUI)
