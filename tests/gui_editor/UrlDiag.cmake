# The preset URL's reader and writer on their own, and its paste into a
# processor as one undo step.
mrv_add_gtest(mrv_gui_editor_preset_url_test
    SOURCES PresetUrlTest.cpp
    LIBS mrv::preset_url mrv::juce_runtime)
mrv_add_gtest(mrv_gui_editor_preset_url_paste_test
    SOURCES PresetUrlPasteTest.cpp ${PROJECT_SOURCE_DIR}/gui/editor/PresetUrlPaste.cpp
    LIBS mrv::preset_url mrv::processor mrv::juce_runtime
    INCLUDES ${PROJECT_SOURCE_DIR}/gui/editor)
