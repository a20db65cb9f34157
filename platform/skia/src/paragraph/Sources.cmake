# Paragraphs: styles, fonts by family with fallback, line breaking and layout
# over the layer's shaper.
target_sources(mrv_skia PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/EmojiSequences.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FontCollection.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LineBreaker.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ParagraphBuilder.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ParagraphImpl.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Styles.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TextBreaks.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TextIndex.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TypefaceFontProvider.cpp)
