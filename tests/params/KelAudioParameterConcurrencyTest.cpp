// Host automation, the audio thread, the editor and host text requests touch
// one parameter at once; every value each of them sees must be consistent.

#include "KelAudioParameter.h"
#include "ParameterConversions.h"
#include "ParameterTestProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

TEST(KelAudioParameterConcurrency, SetAndGetFromManyThreads)
{
    ParameterTestProcessor processor;
    juce::KelAudioParameter& p = processor.parameter(2); // logarithmic: caches matter
    constexpr int iterations = 20000;
    std::atomic<bool> writing{true};
    // Threads only count mismatches; the verdict comes once, after the joins.
    std::atomic<int> inconsistencies{0};

    std::thread automation([&] {
        // Sweeps 997 evenly spaced values from 0 to 1, about 20 times over.
        for (int k = 0; k < iterations; ++k)
            p.setValue(float(k % 997) / 996.0f);
        writing = false;
    });
    std::thread audio([&] {
        while (writing)
        {
            const float plain = p.mPlainValue.load();
            // The exchange gives back what this thread stored last time, so both values were
            // snapped before and a second snap must not move either.
            const float before = p.mPlainForProcessor.exchange(plain);
            const float snapped = p.convertValue(0, plain);
            if (snapped != plain || snapParameterValue(2, before) != before)
                ++inconsistencies;
        }
    });
    std::thread editor([&] {
        float current = 0, previous = 0;
        while (writing)
        {
            if (p.takeChangedValue(current, previous) && !(current >= 0.0f && current <= 1.0f && previous >= 0.0f && previous <= 1.0f))
                ++inconsistencies;
        }
    });
    std::thread host([&] {
        while (writing)
        {
            // One read feeds both conversions, so a write in between cannot make them differ; a
            // cached result paired with the wrong input would.
            const float plain = p.mPlainValue.load();
            if (p.convertValue(2, plain) != convertToNormalised(2, plain))
                ++inconsistencies;
            const float n = p.getValue();
            if (!(n >= 0.0f && n <= 1.0f))
                ++inconsistencies;
        }
    });
    automation.join();
    audio.join();
    editor.join();
    host.join();
    EXPECT_EQ(inconsistencies.load(), 0);
    // The last step is k = 19999, and 19999 % 997 = 59, so the value left must be the plain form
    // of 59/996.
    EXPECT_EQ(p.mPlainValue.load(), normalisedToPlain(2, float((iterations - 1) % 997) / 996.0f));
}
