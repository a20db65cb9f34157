# Costs of shaping and painting value texts and paragraphs.
mrv_add_benchmark(mrv_gui_text_bench
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/TextBench.cpp
    LIBS mrv::gui_core mrv::juce_runtime)
target_compile_definitions(mrv_gui_text_bench PRIVATE MRV_INSTALLED_FONTS_DIR="${MRV_INSTALLED_FONTS_DIR}")
