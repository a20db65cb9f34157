# Geometry, paint, surfaces and the canvas over Cairo.
target_sources(mrv_skia PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/CairoPath.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Conics.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LinearGradient.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PixelSwizzle.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SkBlendMode.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SkCanvas.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SkColor.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SkData.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SkImageInfo.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SkMatrix.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SkPaint.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SkPath.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SkRRect.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SkRect.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SkString.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SkSurface.cpp)
target_link_libraries(mrv_skia PRIVATE PkgConfig::CAIRO)
