# Paragraph part: text plumbing without fonts, then laid-out paragraphs.
mrv_add_gtest(mrv_skia_paragraph_breaking_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/ParagraphBreakingTest.cpp
    LIBS mrv_skia)
target_include_directories(mrv_skia_paragraph_breaking_test PRIVATE ${PROJECT_SOURCE_DIR}/platform/skia/src)
