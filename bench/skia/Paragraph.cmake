# Paragraph part: building, shaping and laying out labels and dialog text.
mrv_add_benchmark(skia_paragraph_bench
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/ParagraphBench.cpp
    LIBS mrv_skia)
