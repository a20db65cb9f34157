# Core part: a window-sized scene through the layer and through plain Cairo
# (the one program outside the layer that reaches Cairo, to measure against it).
mrv_add_benchmark(skia_core_scene_bench
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/CoreSceneBench.cpp
    LIBS mrv_skia PkgConfig::CAIRO)
# The plain-Cairo side blurs its shadows with the layer's own kernel.
target_include_directories(skia_core_scene_bench PRIVATE ${PROJECT_SOURCE_DIR}/platform/skia/src)
