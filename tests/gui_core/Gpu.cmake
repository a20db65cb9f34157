# The GPU layer and the layer compositor. Tests that draw need an OpenGL 3.2
# core context, made on an off-screen pbuffer of the X display (GUI label:
# run under xvfb-run with Mesa llvmpipe).
find_package(X11 REQUIRED)
find_package(OpenGL REQUIRED COMPONENTS OpenGL GLX)
set(MRV_OFFSCREEN_GL_SOURCES ${PROJECT_SOURCE_DIR}/tests/support/OffscreenGL.cpp)
set(MRV_OFFSCREEN_GL_LIBS OpenGL::OpenGL OpenGL::GLX X11::X11)

mrv_add_gtest(mrv_gui_gpu_test
    SOURCES GpuLayerTest.cpp GLStateGuardTest.cpp GLCapabilitiesTest.cpp GpuSurfacesTest.cpp RetainedWindowFrameTest.cpp
        ${MRV_OFFSCREEN_GL_SOURCES}
    LIBS mrv::gui_core mrv::juce_runtime ${MRV_OFFSCREEN_GL_LIBS}
    GUI)


# Node collection and the snapshot hand-over need no GL.
mrv_add_gtest(mrv_gui_layer_nodes_test
    SOURCES LayerNodesTest.cpp EditorPositionTest.cpp
    LIBS mrv::gui_core mrv::juce_runtime
    TSAN)

mrv_add_gtest(mrv_gui_compositor_test
    SOURCES CompositorTest.cpp ${MRV_OFFSCREEN_GL_SOURCES}
    LIBS mrv::gui_core mrv::juce_runtime ${MRV_OFFSCREEN_GL_LIBS}
    GUI)
mrv_use_golden_images(mrv_gui_compositor_test ${CMAKE_CURRENT_SOURCE_DIR}/goldens)
