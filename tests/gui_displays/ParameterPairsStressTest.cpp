// The editor writes (value, pending) pairs while the render thread consumes
// them: the compare-and-swap must never overwrite a pair written after it was
// read, so the last value the editor wrote always reaches the display. A lost
// race shows only now and then, so the hand-over runs for several rounds.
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

    constexpr int rounds = 12, writes = 20000;
    for (int round = 0; round < rounds; ++round)
    {
        SCOPED_TRACE(round);
        const float last = float(round + 1);
        std::atomic<bool> done{false};
        std::thread editor([&] {
            for (int n = 1; n <= writes; ++n)
            {
                // A switch flicking within one frame: the value lands, the earlier state pends.
                const float value = float(round) + float(n) / writes;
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
            ASSERT_EQ(mirror.targetValues[i], last) << "the newest value reached the display, index " << i;
            const ValuePair pair = unpackValuePair(pairs[i].load());
            ASSERT_EQ(pair.value, last) << "the swap never replaced a newer pair with an older one";
            ASSERT_EQ(pair.pending, last);
        }
    }
}
