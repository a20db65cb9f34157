#pragma once
// A triple-buffered single value from one producer thread to one consumer
// thread. The producer writes its private slot and exchanges it with the
// middle slot; the consumer exchanges its slot with the middle one when a new
// value waits. The middle slot's index and the "fresh" flag share one atomic
// word, so the consumer never takes an older value marked as new.

#include <array>
#include <atomic>
#include <cstdint>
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
        mSlots[size_t(mWriteSlot)] = value;
        const uint32_t old = mMiddle.exchange(uint32_t(mWriteSlot) | freshBit, std::memory_order_acq_rel);
        mWriteSlot = int(old & indexMask);
    }

    // Consumer: the consumer's slot (null before the first value) and whether
    // it holds a value not fetched before. The slot stays valid until the next fetch.
    std::pair<const T*, bool> fetch()
    {
        if ((mMiddle.load(std::memory_order_relaxed) & freshBit) == 0)
            return {mLastRead, false};
        const uint32_t old = mMiddle.exchange(uint32_t(mReadSlot), std::memory_order_acq_rel);
        mReadSlot = int(old & indexMask);
        mLastRead = &mSlots[size_t(mReadSlot)];
        return {mLastRead, true};
    }

    // Any thread: a value waits that the consumer has not fetched.
    bool hasFresh() const { return (mMiddle.load(std::memory_order_acquire) & freshBit) != 0; }

private:
    static constexpr uint32_t freshBit = 4;
    static constexpr uint32_t indexMask = 3;

    std::array<T, 3> mSlots{};
    int mReadSlot = 2;                  // consumer only
    int mWriteSlot = 0;                 // producer only
    std::atomic<uint32_t> mMiddle{1};   // middle slot index | freshBit
    const T* mLastRead = nullptr;       // consumer only
};
