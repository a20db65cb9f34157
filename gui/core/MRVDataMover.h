#pragma once
// A triple buffer that hands one data record (painter data, pane data) from
// exactly one writer thread (the message thread) to exactly one reader thread
// (the render thread). Neither side waits or allocates: the writer fills its
// own buffer and swaps it into the middle, the reader swaps the middle buffer
// out when something new was published. The middle buffer's index and the
// "fresh" flag share one atomic word, so a reader never receives an older
// record marked as new. The mover owns its three buffers and the writer's
// staging copy; a pointer returned by read() stays valid until the next read().

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>

template <class T>
class MRVDataMover
{
public:
    // Writer thread: a handle on the staging copy that publishes when it ends.
    class WriteAccess
    {
    public:
        WriteAccess(T& working, std::function<void()> publish) : mWorking(working), mPublish(std::move(publish)) {}
        WriteAccess(const WriteAccess&) = delete;
        WriteAccess& operator=(const WriteAccess&) = delete;
        ~WriteAccess() { mPublish(); }

        T& operator*() { return mWorking; }
        T* operator->() { return &mWorking; }

        // Replaces the whole staging copy; assigning the copy to itself is skipped.
        WriteAccess& operator=(const T& value)
        {
            if (&value != &mWorking)
                mWorking = value;
            return *this;
        }

    private:
        T& mWorking;
        std::function<void()> mPublish;
    };

    MRVDataMover() = default;
    MRVDataMover(const MRVDataMover&) = delete;
    MRVDataMover& operator=(const MRVDataMover&) = delete;

    // Writer thread. The capture is one pointer, which std::function keeps inline.
    WriteAccess write()
    {
        return WriteAccess(mWorking, [this] { publish(); });
    }

    // Writer thread: the staging copy becomes the newest record.
    void publish()
    {
        mBuffers[mWriterIndex] = mWorking;
        const uint32_t old = mShared.exchange(mWriterIndex | freshBit, std::memory_order_acq_rel);
        mWriterIndex = old & indexMask;
    }

    // Reader thread: the newest published record, or the one read last when
    // nothing new was published since (null before the first publication).
    const T* read()
    {
        if ((mShared.load(std::memory_order_acquire) & freshBit) == 0)
            return mCurrent;
        const uint32_t old = mShared.exchange(mReaderIndex, std::memory_order_acq_rel);
        mReaderIndex = old & indexMask;
        mCurrent = &mBuffers[mReaderIndex];
        return mCurrent;
    }

private:
    static constexpr uint32_t indexMask = 3;
    static constexpr uint32_t freshBit = 4;

    std::array<T, 3> mBuffers{};
    uint32_t mReaderIndex = 2;           // reader only
    uint32_t mWriterIndex = 0;           // writer only
    std::atomic<uint32_t> mShared{1};    // middle buffer index | freshBit
    const T* mCurrent = nullptr;         // reader only
    T mWorking{};                        // writer only
};
