mrv_add_benchmark(mrv_gui_controls4_bench
    SOURCES Controls4Bench.cpp
    LIBS mrv::gui_controls mrv::juce_runtime)
