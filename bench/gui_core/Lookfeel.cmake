mrv_add_benchmark(mrv_gui_lookfeel_bench
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/LookAndFeelBench.cpp
    LIBS mrv::gui_core mrv::juce_runtime)
