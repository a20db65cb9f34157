#pragma once
// The index protocol of a triple buffer, for holders of three slots (records,
// values, snapshots) that hand the newest one from exactly one writer thread
// to exactly one reader thread. The writer fills its own slot and exchanges it
// with the middle one; the reader exchanges its slot with the middle one when
// something new was published. The middle slot's index and the "fresh" flag
// share one atomic word, so the reader never takes an older slot as new, and
// the exchanges acquire and release, so a slot's contents written before a
// publication are visible once the reader took it. Neither side waits.
//
// Threads: writerSlot and publish on the writer thread, take and readerSlot
// on the reader thread, hasFresh anywhere. The holder owns the slots; this
// owns only their indices, which always name three different slots.

#include <atomic>
#include <cstdint>

class TripleBufferIndex
{
public:
    TripleBufferIndex() = default;
    TripleBufferIndex(const TripleBufferIndex&) = delete;
    TripleBufferIndex& operator=(const TripleBufferIndex&) = delete;

    // Writer thread: the slot the writer fills next.
    uint32_t writerSlot() const { return mWriter; }

    // Writer thread: the writer's slot becomes the newest; the writer gets the
    // previous middle slot (unread or already given back) to fill next.
    void publish()
    {
        const uint32_t old = mMiddle.exchange(mWriter | freshBit, std::memory_order_acq_rel);
        mWriter = old & indexMask;
    }

    // Reader thread: takes the newest slot when one was published since the
    // last take; false (and the reader keeps its slot) otherwise.
    bool take()
    {
        if ((mMiddle.load(std::memory_order_acquire) & freshBit) == 0)
            return false;
        const uint32_t old = mMiddle.exchange(mReader, std::memory_order_acq_rel);
        mReader = old & indexMask;
        return true;
    }

    // Reader thread: the slot the reader holds; it holds a published one only
    // after take() returned true once.
    uint32_t readerSlot() const { return mReader; }

    // Any thread: a slot waits that the reader has not taken.
    bool hasFresh() const { return (mMiddle.load(std::memory_order_acquire) & freshBit) != 0; }

private:
    static constexpr uint32_t indexMask = 3;
    static constexpr uint32_t freshBit = 4;

    uint32_t mWriter = 0;              // writer only
    uint32_t mReader = 2;              // reader only
    std::atomic<uint32_t> mMiddle{1};  // middle slot index | freshBit
};
