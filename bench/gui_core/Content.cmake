# The translations file's costs: merging it, building one language's labels.
mrv_add_benchmark(mrv_gui_content_bench
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/ContentBench.cpp
    LIBS mrv::gui_core mrv::juce_runtime)
target_compile_definitions(mrv_gui_content_bench PRIVATE MRV_TRANSLATIONS_FILE="${MRV_TRANSLATIONS_DIR}/0417_i18n.gz")
add_dependencies(mrv_gui_content_bench mrv_translations)
