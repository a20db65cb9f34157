# Core part: geometry values, then pictures drawn through the canvas.
mrv_add_gtest(skia_core_geometry_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/CorePathTest.cpp ${CMAKE_CURRENT_LIST_DIR}/CoreGeometryTest.cpp
            ${CMAKE_CURRENT_LIST_DIR}/CoreDataTest.cpp
    LIBS mrv_skia)
mrv_add_gtest(skia_core_canvas_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/CoreCanvasTest.cpp ${CMAKE_CURRENT_LIST_DIR}/CoreGoldenTest.cpp
    LIBS mrv_skia)
mrv_use_golden_images(skia_core_canvas_test ${CMAKE_CURRENT_LIST_DIR}/golden)
