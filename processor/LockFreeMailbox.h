#pragma once
// A triple-buffered single value from one producer thread to one consumer
// thread. The producer writes its private slot and exchanges it with the
// middle slot; the consumer exchanges its slot with the middle one when a new
// value waits (the indices: TripleBufferIndex), so the consumer never takes an
// older value marked as new.

#include "TripleBufferIndex.h"

#include <array>
#include <utility>

template <class T>
class LockFreeMailbox
{
public:
    LockFreeMailbox() = default;
    LockFreeMailbox(const LockFreeMailbox&) = delete;
    LockFreeMailbox& operator=(const LockFreeMailbox&) = delete;

    // Producer: the value becomes the latest; earlier unread values are dropped.
    void publish(const T& value)
    {
        mSlots[mIndex.writerSlot()] = value;
        mIndex.publish();
    }

    // Consumer: the consumer's slot (null before the first value) and whether
    // it holds a value not fetched before. The slot stays valid until the next fetch.
    std::pair<const T*, bool> fetch()
    {
        if (!mIndex.take())
            return {mLastRead, false};
        mLastRead = &mSlots[mIndex.readerSlot()];
        return {mLastRead, true};
    }

    // Any thread: a value waits that the consumer has not fetched.
    bool hasFresh() const { return mIndex.hasFresh(); }

private:
    std::array<T, 3> mSlots{};
    TripleBufferIndex mIndex;
    const T* mLastRead = nullptr;       // consumer only
};
