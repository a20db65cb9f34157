mrv_add_benchmark(mrv_gui_controls2_bench
    SOURCES Controls2Bench.cpp
    LIBS mrv::gui_controls mrv::juce_runtime)
