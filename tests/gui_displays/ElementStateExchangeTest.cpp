// The element states' hand-over: a repeated state publishes nothing, several
// states set between two frames arrive as one newest map, and under a racing
// writer the reader never sees a map older than one it already took.
#include "ElementStateExchange.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

TEST(ElementStateExchange, OnlyTheNewestMapArrivesOnce)
{
    ElementStateExchange exchange;
    EXPECT_EQ(exchange.takeIfChanged(), nullptr) << "nothing before the first state";
    EXPECT_TRUE(exchange.set(4, 1, true));
    EXPECT_FALSE(exchange.set(4, 1, true)) << "the state is already held";
    EXPECT_TRUE(exchange.set(4, 10, false));
    EXPECT_TRUE(exchange.set(0, 5, true));
    EXPECT_TRUE(exchange.set(4, 1, false));

    const auto* states = exchange.takeIfChanged();
    ASSERT_NE(states, nullptr);
    const ElementStateExchange::States expected{{0, {{5, true}}}, {4, {{1, false}, {10, false}}}};
    EXPECT_EQ(*states, expected);
    EXPECT_EQ(exchange.takeIfChanged(), nullptr) << "nothing new since";

    EXPECT_FALSE(exchange.set(0, 5, true));
    EXPECT_EQ(exchange.takeIfChanged(), nullptr) << "an unchanged state wakes nothing";
}

// The writer switches parameter p of element 0 on for p = 0, 1, 2, ... so the
// number of entries counts the versions: a taken map never has fewer entries
// than one taken before, and the last take holds them all.
TEST(ElementStateExchange, ARacingWriterNeverHandsOverAnOlderMap)
{
    constexpr int versions = 2000;
    ElementStateExchange exchange;
    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (int p = 0; p < versions; ++p)
            exchange.set(0, p, true);
        done = true;
    });
    size_t last = 0;
    int takes = 0;
    bool finished = false;
    while (!finished)
    {
        finished = done.load();
        if (const auto* states = exchange.takeIfChanged())
        {
            ++takes;
            const size_t entries = states->at(0).size();
            ASSERT_GE(entries, last);
            last = entries;
        }
    }
    writer.join();
    if (const auto* states = exchange.takeIfChanged())
        last = states->at(0).size();
    EXPECT_EQ(last, size_t(versions));
    EXPECT_GT(takes, 0);
}
