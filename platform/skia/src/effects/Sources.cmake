# Effects Cairo lacks, as the layer's own code: path effects, path measuring,
# the blur mask filter and the drop-shadow image filter.
target_sources(mrv_skia PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/BlurKernels.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FlatContours.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SkDashPathEffect.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SkDiscretePathEffect.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SkImageFilters.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SkMaskFilter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SkPathMeasure.cpp)
