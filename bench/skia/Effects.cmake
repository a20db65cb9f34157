# Effects part: the blur and shadow kernels, dashes and the shake effect.
mrv_add_benchmark(skia_effects_bench
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/BlurKernelsBench.cpp ${CMAKE_CURRENT_LIST_DIR}/PathEffectsBench.cpp
    LIBS mrv_skia)
# The kernels are timed through the layer's private header.
target_include_directories(skia_effects_bench PRIVATE ${PROJECT_SOURCE_DIR}/platform/skia/src)
