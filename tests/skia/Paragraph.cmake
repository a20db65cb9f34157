# Paragraph part: text plumbing without fonts, laid-out paragraphs, and
# painted paragraphs against golden pictures.
# The breaking rules are tested through the layer's private headers.
mrv_add_gtest(mrv_skia_paragraph_breaking_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/ParagraphBreakingTest.cpp
    LIBS mrv_skia
    INCLUDES ${PROJECT_SOURCE_DIR}/platform/skia/src)

mrv_add_gtest(mrv_skia_paragraph_layout_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/ParagraphLayoutTest.cpp
    LIBS mrv_skia)

mrv_add_gtest(mrv_skia_paragraph_paint_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/ParagraphPaintTest.cpp
    LIBS mrv_skia)
mrv_use_golden_images(mrv_skia_paragraph_paint_test ${CMAKE_CURRENT_LIST_DIR}/golden)

mrv_add_gtest(mrv_skia_paragraph_fonts_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/ParagraphFontsTest.cpp
    LIBS mrv_skia
    TSAN)

# Emoji through the colour emoji font scripts/deps.sh installs.
mrv_add_gtest(mrv_skia_paragraph_emoji_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/ParagraphEmojiTest.cpp
    LIBS mrv_skia mrv_golden_image)
