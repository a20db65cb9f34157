/*
 * These tests push items through a fixed ring of preallocated slots and read them back in order,
 * then do the same with arrays and per-channel peak levels. A push copies its argument into the
 * next slot and returns false when the ring is full; the reader looks at the front item and then
 * pops it. One slot stays unused, so a ring of n slots holds n - 1 items. Payloads keep the
 * capacity or channel count their slot was built with, whatever size is pushed.
 */
#include "AtomicFIFODataStore.h"
#include "PeakLevels.h"
#include "SharedMeterTypes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using SharedMeterTypes::DataArray;
using SharedMeterTypes::DataPoint;

TEST(MeterStore, SmallSizesGiveTwoSlotsHoldingOneItem)
{
    // Requests of 0 and 1 are raised to two slots, because one slot is kept free and a smaller
    // ring could hold nothing.
    for (unsigned size : {0u, 1u, 2u})
    {
        AtomicFIFODataStore<DataPoint<bool>> store(size);
        EXPECT_EQ(store.capacity(), 2u) << size;
        EXPECT_TRUE(store.push(DataPoint<bool>(true)));
        EXPECT_FALSE(store.push(DataPoint<bool>(false))) << size;
        EXPECT_EQ(store.numAvailable(), 1u);
        // The refused push must leave the stored item alone, so the front still reads true.
        EXPECT_TRUE(static_cast<const DataPoint<bool>&>(store.front()).value);
    }
}

TEST(MeterStore, HoldsCapacityMinusOneAndRefusesTheNext)
{
    AtomicFIFODataStore<DataPoint<int>> store(64);
    for (int i = 0; i < 63; ++i)
        ASSERT_TRUE(store.push(DataPoint<int>(i))) << i;
    // With 63 items in 64 slots, one more would make a full ring look the same as an empty one.
    EXPECT_FALSE(store.push(DataPoint<int>(999)));
    EXPECT_EQ(store.numAvailable(), 63u);
    for (int i = 0; i < 63; ++i)
    {
        ASSERT_FALSE(store.isEmpty());
        EXPECT_EQ(store.frontItem().value, i);
        store.pop();
    }
    EXPECT_TRUE(store.isEmpty());
    EXPECT_EQ(store.numAvailable(), 0u);
}

TEST(MeterStore, CountsAcrossTheWrap)
{
    // Drive the indices to read 6, write 2 in a ring of 8.
    AtomicFIFODataStore<DataPoint<int>> store(8);
    for (int i = 0; i < 6; ++i)
        store.push(DataPoint<int>(i));
    for (int i = 0; i < 6; ++i)
        store.pop();
    // Both indices stand at 6 here, so these items land in slots 6, 7, 0 and 1. The count must
    // then come out as 2 - 6 + 8 = 4.
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(store.push(DataPoint<int>(10 + i)));
    EXPECT_EQ(store.numAvailable(), 4u);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(store.frontItem().value, 10 + i);
        store.pop();
    }
    EXPECT_TRUE(store.isEmpty());
    store.pop(); // popping an empty ring changes nothing
    EXPECT_TRUE(store.isEmpty());
    // If the pop above had moved the read index past the write index, this push would give a wrong
    // count.
    EXPECT_TRUE(store.push(DataPoint<int>(5)));
    EXPECT_EQ(store.numAvailable(), 1u);
}

TEST(MeterStore, ArrayItemsArePreallocatedAndFilledInPlace)
{
    DataArray<double> prototype(64);
    AtomicFIFODataStore<DataArray<double>> store(4, prototype);
    // Taken while the store is still empty: the front slot is the one the first push fills, so the
    // pointer can be compared afterwards.
    const double* firstSlot = store.frontItem().data.get();

    DataArray<double> value(64);
    for (unsigned i = 0; i < 64; ++i)
        value.data[i] = 0.5 * i;
    // The constructor sets only the capacity; the number of valid elements is set by hand.
    value.size = 64;
    ASSERT_TRUE(store.push(value));

    const auto& item = store.frontItem();
    EXPECT_EQ(item.data.get(), firstSlot) << "the item's storage is reused, not replaced";
    EXPECT_EQ(item.capacity, 64u);
    ASSERT_EQ(item.size, 64u);
    for (unsigned i = 0; i < 64; ++i)
        EXPECT_EQ(item.data[i], 0.5 * i);
}

TEST(MeterStore, ArrayCopyNeverWritesPastTheItemsCapacity)
{
    AtomicFIFODataStore<DataArray<double>> store(4, 8u);
    DataArray<double> longer(64);
    longer.size = 64;
    ASSERT_TRUE(store.push(longer));
    // Of the 64 elements pushed, 8 fit the slot, and the size is cut to match so that readers stay
    // within the storage.
    EXPECT_EQ(store.frontItem().size, 8u);
}

// The output meter's payload keeps the largest magnitude of every block
// folded in, per channel, and passes NaN on instead of skipping it.
TEST(MeterStore, PeakLevelsKeepTheLargestMagnitudeOfEveryBlockFoldedIn)
{
    using SharedMeterTypes::PeakLevels;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* name;
        std::vector<std::vector<float>> left, right; // blocks
        float leftPeak, rightPeak;
    };
    const Case cases[] = {
        {"the loudest block wins, whichever comes first", {{0.1f, -0.9f}, {0.2f, 0.3f}}, {{0.0f, 0.0f}, {0.5f, -0.25f}}, 0.9f, 0.5f},
        {"NaN stays once folded in", {{nan, 0.1f}, {0.8f, 0.0f}}, {{0.1f, 0.1f}, {0.1f, 0.1f}}, nan, 0.1f},
        {"+inf with -inf counts as NaN", {{inf, -inf}}, {{inf, 0.0f}}, nan, inf},
    };
    for (const Case& c : cases)
    {
        PeakLevels peaks(2);
        for (size_t b = 0; b < c.left.size(); ++b)
        {
            const float* channels[] = {c.left[b].data(), c.right[b].data()};
            peaks.fold(channels, 2, unsigned(c.left[b].size()));
        }
        // Samples are counted per channel: two blocks of two samples give 4, not 8 for the stereo
        // pair.
        EXPECT_EQ(peaks.numSamples, 2u * c.left.size()) << c.name;
        // NaN never compares equal, not even to itself, so this case needs isnan.
        if (std::isnan(c.leftPeak))
        {
            EXPECT_TRUE(std::isnan(peaks.getPeak(0))) << c.name;
            // The right channel holds an ordinary number here, and the overall maximum must still
            // report the NaN from the left.
            EXPECT_TRUE(std::isnan(peaks.largest())) << c.name;
        }
        else
            EXPECT_EQ(peaks.getPeak(0), c.leftPeak) << c.name;
        EXPECT_EQ(peaks.getPeak(1), c.rightPeak) << c.name;
        peaks.clear();
        EXPECT_EQ(peaks.largest(), 0.0f) << c.name;
        EXPECT_EQ(peaks.numSamples, 0u) << c.name;
    }
}

TEST(MeterStore, PeakLevelsOfMoreChannelsFoldIntoTheLastOneAnItemHas)
{
    using SharedMeterTypes::PeakLevels;
    const std::vector<float> quiet{0.1f}, loud{-0.7f};
    const float* stereo[] = {quiet.data(), loud.data()};
    PeakLevels source(2);
    source.fold(stereo, 2, 1);

    AtomicFIFODataStore<PeakLevels> store(4, PeakLevels(1));
    // The slot has one channel and the source two, so both peaks fold into channel 0: max(0.1,
    // 0.7) = 0.7.
    ASSERT_TRUE(store.push(source));
    EXPECT_EQ(store.frontItem().getNumChannels(), 1u);
    EXPECT_EQ(store.frontItem().getPeak(0), 0.7f) << "the right channel's peak is not lost";
    EXPECT_EQ(store.frontItem().numSamples, 1u);

    PeakLevels mono(1);
    mono.fold(stereo, 2, 1);
    EXPECT_EQ(mono.getPeak(0), 0.7f);
}
