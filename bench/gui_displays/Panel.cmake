# The display panel's render-thread share: display replacement and a frame's hand-over.
mrv_add_benchmark(mrv_gui_display_panel_bench
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/PanelBench.cpp
    LIBS mrv::gui_display_panel mrv::gui_displays mrv::gui_core mrv::juce_runtime)
