#pragma once
// A triple buffer that hands one data record (painter data, pane data) from
// exactly one writer thread (the message thread) to exactly one reader thread
// (the render thread). Neither side waits or allocates: the writer fills its
// own buffer and swaps it into the middle, the reader swaps the middle buffer
// out when something new was published (the indices: TripleBufferIndex), so
// a reader never receives an older record marked as new. The mover owns its three buffers and the writer's
// staging copy; a pointer returned by read() stays valid until the next read().

#include "TripleBufferIndex.h"

#include <array>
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
        mBuffers[mIndex.writerSlot()] = mWorking;
        mIndex.publish();
    }

    // Reader thread: the newest published record, or the one read last when
    // nothing new was published since (null before the first publication).
    const T* read()
    {
        if (mIndex.take())
            mCurrent = &mBuffers[mIndex.readerSlot()];
        return mCurrent;
    }

private:
    std::array<T, 3> mBuffers{};
    TripleBufferIndex mIndex;
    const T* mCurrent = nullptr;         // reader only
    T mWorking{};                        // writer only
};
