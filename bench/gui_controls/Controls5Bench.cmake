mrv_add_benchmark(mrv_gui_text_editor_bench
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/TextEditorBench.cpp
    LIBS mrv::gui_controls mrv::juce_runtime)
