# Tests of the effects: blur and shadow kernels, path effects, path measuring.
mrv_add_gtest(skia_blur_kernels_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/BlurKernelsTest.cpp
    LIBS mrv_skia)
target_include_directories(skia_blur_kernels_test PRIVATE ${PROJECT_SOURCE_DIR}/platform/skia/src)
