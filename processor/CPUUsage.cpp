/*
 * Times each block between begin() and end() on a steady clock and folds the result into a running
 * mean.
 */
#include "CPUUsage.h"

void CPUUsage::begin()
{
    if (!enabled.load(std::memory_order_relaxed))
        return;
    if (load.load(std::memory_order_relaxed) == -1.0f)
        count = 0;
    startTime = std::chrono::steady_clock::now();
    measuring = true;
}

void CPUUsage::end(double sampleRate, int numSamples)
{
    if (!measuring)
        return;
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - startTime).count();
    // 480 samples at 48000 Hz last 10 ms, so 2 ms of work gives 2 * 48000 / 480 * 0.1 = 20
    // percent.
    add(ms * sampleRate / double(numSamples) * 0.1);
    measuring = false;
}

void CPUUsage::add(double p)
{
    ++count;
    if (count == 1)
    {
        mean = lastMean = p;
        m2 = m2Copy = 0;
    }
    else
    {
        const double d = p - mean;
        mean += d / double(count);
        m2 += (p - mean) * d;
        lastMean = mean;
        m2Copy = m2;
    }
    load.store(float(mean), std::memory_order_relaxed);
}
