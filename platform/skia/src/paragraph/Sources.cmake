# Paragraphs: styles, line breaking and layout over the layer's shaper.
target_sources(mrv_skia PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/LineBreaker.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TextBreaks.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TextIndex.cpp)
