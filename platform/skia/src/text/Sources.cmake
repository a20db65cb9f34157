# Fonts, shaping and text blobs: FreeType faces, HarfBuzz shaping, FriBidi
# levels and fontconfig lookup, all private to the layer.
target_sources(mrv_skia PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/CanvasText.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FontconfigFontMgr.cpp
    ${CMAKE_CURRENT_LIST_DIR}/HarfBuzzCache.cpp
    ${CMAKE_CURRENT_LIST_DIR}/HarfBuzzShaper.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RunIterators.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SkFont.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SkFontMgr.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SkTextBlob.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SkTypeface.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TextBlobBuilderRunHandler.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Utf.cpp)
target_link_libraries(mrv_skia PRIVATE
    PkgConfig::FREETYPE PkgConfig::HARFBUZZ PkgConfig::FRIBIDI PkgConfig::FONTCONFIG)
