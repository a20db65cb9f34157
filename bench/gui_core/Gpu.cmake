# The layer compositor's costs: the timer tick's collection of the layer tree,
# and the render thread's frames, which need an X display (run under xvfb-run).
mrv_add_benchmark(mrv_gui_layer_tree_bench
    SOURCES LayerTreeBench.cpp
    LIBS mrv::gui_core mrv::juce_runtime)

find_package(X11 REQUIRED)
find_package(OpenGL REQUIRED COMPONENTS OpenGL GLX)
mrv_add_benchmark(mrv_gui_compositor_bench
    SOURCES CompositorBench.cpp ${PROJECT_SOURCE_DIR}/tests/support/OffscreenGL.cpp
    LIBS mrv::gui_core mrv::juce_runtime OpenGL::OpenGL OpenGL::GLX X11::X11)
target_include_directories(mrv_gui_compositor_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
