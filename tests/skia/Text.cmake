# Text part: typefaces and fonts, shaping, and text drawn on the canvas.
mrv_add_gtest(mrv_skia_text_font_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/TextFontTest.cpp
    LIBS mrv_skia)

mrv_add_gtest(mrv_skia_text_shaping_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/TextShapingTest.cpp
    LIBS mrv_skia
    TSAN)

mrv_add_gtest(mrv_skia_text_drawing_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/TextDrawingTest.cpp
    LIBS mrv_skia)
mrv_use_golden_images(mrv_skia_text_drawing_test ${CMAKE_CURRENT_LIST_DIR}/golden)
