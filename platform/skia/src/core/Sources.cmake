# Geometry, paint, surfaces and the canvas over Cairo.
target_sources(mrv_skia PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/SkColor.cpp)
target_link_libraries(mrv_skia PRIVATE PkgConfig::CAIRO)
