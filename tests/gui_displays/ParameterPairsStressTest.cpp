// The editor writes (value, pending) pairs while the render thread consumes
// them: the compare-and-swap must never overwrite a pair written after it was
// read, so the last value the editor wrote always reaches the display.
#include "ParameterMirror.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

TEST(ParameterPairsStressTest, NewerPairSurvivesTheConsumingSwap)
{
    ParameterPairs pairs;
    for (auto& pair : pairs)
        pair = packValuePair({0, 0});
    ParameterMirror mirror;
    mirror.update(false, pairs);

    constexpr int writes = 20000;
    std::atomic<bool> done{false};
    std::thread editor([&] {
        for (int n = 1; n <= writes; ++n)
        {
            // A switch flicking within one frame: the value lands, the earlier state pends.
            const float value = float(n) / writes;
            for (auto& pair : pairs)
                pair.exchange(packValuePair({value, value - 0.5f / writes}));
        }
        done = true;
    });
    while (!done.load())
        mirror.update(true, pairs);
    editor.join();
    mirror.update(true, pairs);

    for (size_t i = 0; i < pairs.size(); ++i)
    {
        EXPECT_EQ(mirror.targetValues[i], 1.0f) << "the newest value reached the display, index " << i;
        const ValuePair last = unpackValuePair(pairs[i].load());
        EXPECT_EQ(last.value, 1.0f) << "the swap never replaced a newer pair with an older one";
        EXPECT_EQ(last.pending, 1.0f);
    }
}
