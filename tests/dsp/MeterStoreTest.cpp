#include "AtomicFIFODataStore.h"
#include "MRVAudioBufferMeter.h"
#include "SharedMeterTypes.h"

#include <gtest/gtest.h>

using SharedMeterTypes::DataArray;
using SharedMeterTypes::DataPoint;

TEST(MeterStore, SmallSizesGiveTwoSlotsHoldingOneItem)
{
    for (unsigned size : {0u, 1u, 2u})
    {
        AtomicFIFODataStore<DataPoint<bool>> store(size);
        EXPECT_EQ(store.capacity(), 2u) << size;
        EXPECT_TRUE(store.push(DataPoint<bool>(true)));
        EXPECT_FALSE(store.push(DataPoint<bool>(false))) << size;
        EXPECT_EQ(store.numAvailable(), 1u);
        EXPECT_TRUE(static_cast<const DataPoint<bool>&>(store.front()).value);
    }
}

TEST(MeterStore, HoldsCapacityMinusOneAndRefusesTheNext)
{
    AtomicFIFODataStore<DataPoint<int>> store(64);
    for (int i = 0; i < 63; ++i)
        ASSERT_TRUE(store.push(DataPoint<int>(i))) << i;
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
    EXPECT_TRUE(store.push(DataPoint<int>(5)));
    EXPECT_EQ(store.numAvailable(), 1u);
}

TEST(MeterStore, ArrayItemsArePreallocatedAndFilledInPlace)
{
    DataArray<double> prototype(64);
    AtomicFIFODataStore<DataArray<double>> store(4, prototype);
    const double* firstSlot = store.frontItem().data.get();

    DataArray<double> value(64);
    for (unsigned i = 0; i < 64; ++i)
        value.data[i] = 0.5 * i;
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
    EXPECT_EQ(store.frontItem().size, 8u);
}

TEST(MeterStore, AudioBlocksAreCopiedWithChannelAdaption)
{
    using SharedMeterTypes::MRVAudioBufferMeter;
    AtomicFIFODataStore<MRVAudioBufferMeter<float>> store(4, 2u, 256u);
    const float* firstLeft = store.frontItem().buffer.getChannel(0);

    MRVChannelBuffer<float> mono(1, 512);
    for (unsigned i = 0; i < 512; ++i)
        mono.getChannel(0)[i] = float(i);
    ASSERT_TRUE(store.pushWith([&](MRVAudioBufferMeter<float>& item) { item.copyFrom(mono, 100); }));
    ASSERT_TRUE(store.pushWith([&](MRVAudioBufferMeter<float>& item) { item.copyFrom(mono, 512); }));

    const auto& first = store.frontItem();
    EXPECT_EQ(first.buffer.getChannel(0), firstLeft) << "items are filled in place";
    EXPECT_EQ(first.numSamples, 100u);
    EXPECT_EQ(first.buffer.getChannel(1)[99], 99.0f) << "a mono block feeds both channels";
    store.pop();
    EXPECT_EQ(store.frontItem().numSamples, 256u) << "a longer block is cut to the item's length";
}
