#pragma once
// A fixed ring of function slots between one producer thread and one consumer
// thread. The slots are allocated once; push copies the function into a
// temporary on the producer's thread and swaps it into the slot, so the
// function a slot held before is destroyed by the producer, never by the
// consumer. A gated ring refuses pushes until its consumer has drained it once
// (and again after the consumer closes it), so nothing piles up for an editor
// that does not exist.

#include <atomic>
#include <functional>
#include <vector>

template <class T>
class FunctionRing
{
public:
    using Function = std::function<void(T*)>;

    explicit FunctionRing(bool gated, int capacity = 100) : mCapacity(capacity), mSlots(size_t(capacity)), mGated(gated)
    {
    }

    FunctionRing(const FunctionRing&) = delete;
    FunctionRing& operator=(const FunctionRing&) = delete;

    // Producer. False when refused: gated and no consumer yet, or full (at
    // most capacity - 1 functions wait).
    bool push(const Function& function)
    {
        if (mGated && !mConsumerStarted.load(std::memory_order_acquire))
            return false;
        const int write = mWriteIndex.load(std::memory_order_relaxed);
        const int next = write + 1 == mCapacity ? 0 : write + 1;
        if (next == mReadIndex.load(std::memory_order_acquire))
            return false;
        Function copy(function);
        copy.swap(mSlots[size_t(write)]);
        mWriteIndex.store(next, std::memory_order_release);
        return true; // copy, now the slot's earlier function, dies here
    }

    // Consumer. Runs every waiting function with the receiver, including those
    // pushed while the drain runs.
    void drain(T* receiver)
    {
        if (!mConsumerStarted.load(std::memory_order_relaxed))
            mConsumerStarted.store(true, std::memory_order_release);
        int read = mReadIndex.load(std::memory_order_relaxed);
        while (read != mWriteIndex.load(std::memory_order_acquire))
        {
            // A function that throws is consumed all the same (the exception
            // goes on to the caller), so it cannot block the ring for good.
            const int next = read + 1 == mCapacity ? 0 : read + 1;
            const ConsumeOnExit consume{mReadIndex, next};
            if (auto& slot = mSlots[size_t(read)])
                slot(receiver);
            read = next;
        }
    }

    // Consumer. Drops every waiting function without running it (work queued
    // for a consumer that is no longer there).
    void discardPending() { mReadIndex.store(mWriteIndex.load(std::memory_order_acquire), std::memory_order_release); }
    // The consumer went away: a gated ring refuses pushes again until the
    // next consumer's first drain.
    void closeConsumer() { mConsumerStarted.store(false, std::memory_order_release); }

    bool hasConsumerStarted() const { return mConsumerStarted.load(std::memory_order_acquire); }
    // Any thread: a function waits for the consumer.
    bool hasPending() const
    {
        return mReadIndex.load(std::memory_order_acquire) != mWriteIndex.load(std::memory_order_acquire);
    }
    int capacity() const { return mCapacity; }

private:
    struct ConsumeOnExit
    {
        std::atomic<int>& readIndex;
        int next;
        ~ConsumeOnExit() { readIndex.store(next, std::memory_order_release); }
    };

    const int mCapacity;
    std::atomic<int> mReadIndex{0};
    std::atomic<int> mWriteIndex{0};
    std::vector<Function> mSlots;
    const bool mGated;
    std::atomic<bool> mConsumerStarted{false};
};
