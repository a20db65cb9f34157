# Text part: shaping a label and a paragraph, with and without the caches.
mrv_add_benchmark(mrv_skia_text_bench
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/TextShapingBench.cpp
    LIBS mrv_skia)
