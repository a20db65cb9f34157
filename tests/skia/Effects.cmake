# Tests of the effects: blur and shadow kernels, path effects, path measuring.
mrv_add_gtest(skia_blur_kernels_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/BlurKernelsTest.cpp
    LIBS mrv_skia)
if(TARGET skia_blur_kernels_test)
    target_include_directories(skia_blur_kernels_test PRIVATE ${PROJECT_SOURCE_DIR}/platform/skia/src)
endif()
mrv_add_gtest(skia_path_effects_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/PathEffectsTest.cpp ${CMAKE_CURRENT_LIST_DIR}/PathMeasureTest.cpp
    LIBS mrv_skia)
mrv_add_gtest(skia_blur_filters_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/BlurFiltersTest.cpp
    LIBS mrv_skia)
if(TARGET skia_blur_filters_test)
    target_include_directories(skia_blur_filters_test PRIVATE ${PROJECT_SOURCE_DIR}/platform/skia/src)
endif()
mrv_add_gtest(skia_effects_golden_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/EffectsGoldenTest.cpp
    LIBS mrv_skia)
mrv_use_golden_images(skia_effects_golden_test ${CMAKE_CURRENT_LIST_DIR}/golden)
