#pragma once
// The CPU meter of the audio callback: the mean share of each block's duration
// spent processing it, in percent, over all blocks since measuring restarted.

#include <atomic>
#include <chrono>
#include <cstdint>

struct CPUUsage
{
    std::atomic<bool> enabled{false}; // switched by the editor's diagnostics
    std::atomic<float> load{-1.0f};   // -1: nothing measured; the next block restarts the statistics
    bool measuring = false;
    std::chrono::steady_clock::time_point startTime{};
    uint64_t count = 0;
    double mean = 0;
    double lastMean = 0;
    double m2 = 0;
    double m2Copy = 0;

    void begin();
    // Adds the block of numSamples samples at sampleRate begun by begin().
    void end(double sampleRate, int numSamples);
    // Welford's update with the block's load p in percent; publishes the mean.
    void add(double p);
};
