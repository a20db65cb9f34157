#pragma once
// Fixed-capacity single-producer/single-consumer ring of preconstructed
// payloads. It holds at most capacity - 1 items; a push into a full ring
// fails and changes nothing.

#include "MeterData.h"

#include <algorithm>
#include <atomic>
#include <vector>

template <class T>
class AtomicFIFODataStore final : public DataStore
{
public:
    // Builds max(size, 2) items, each from the given arguments (a prototype
    // payload, or the payload's own constructor arguments).
    template <class... Args>
    explicit AtomicFIFODataStore(unsigned size, const Args&... args)
        : DataStore(&meterPayloadTag<T>), mCapacity(std::max(size, 2u))
    {
        mItems.reserve(mCapacity);
        for (unsigned i = 0; i < mCapacity; ++i)
            mItems.emplace_back(args...);
    }

    // Producer side: copies value into the item at the write index.
    bool push(const T& value)
    {
        return pushWith([&value](T& item) { item.copyFrom(value); });
    }

    // Producer side: lets fill write the item at the write index in place.
    template <class Fill>
    bool pushWith(Fill&& fill)
    {
        const unsigned write = mWriteIndex.load(std::memory_order_relaxed);
        const unsigned next = write + 1 == mCapacity ? 0 : write + 1;
        if (next == mReadIndex.load(std::memory_order_acquire))
            return false;
        fill(mItems[write]);
        mWriteIndex.store(next, std::memory_order_release);
        return true;
    }

    bool isEmpty() const override
    {
        return mReadIndex.load(std::memory_order_relaxed) == mWriteIndex.load(std::memory_order_acquire);
    }

    const MeterData& front() const override { return mItems[mReadIndex.load(std::memory_order_relaxed)]; }
    const T& frontItem() const { return mItems[mReadIndex.load(std::memory_order_relaxed)]; }

    void pop() override
    {
        const unsigned read = mReadIndex.load(std::memory_order_relaxed);
        if (read == mWriteIndex.load(std::memory_order_acquire))
            return; // popping an empty ring would pass the writer
        mReadIndex.store(read + 1 == mCapacity ? 0 : read + 1, std::memory_order_release);
    }

    unsigned numAvailable() const override
    {
        const unsigned read = mReadIndex.load(std::memory_order_relaxed);
        const unsigned write = mWriteIndex.load(std::memory_order_acquire);
        return write >= read ? write - read : write + mCapacity - read;
    }

    unsigned capacity() const { return mCapacity; }

private:
    unsigned mCapacity;
    std::atomic<unsigned> mReadIndex{0};
    std::atomic<unsigned> mWriteIndex{0};
    std::vector<T> mItems;
};
