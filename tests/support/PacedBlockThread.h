#pragma once
// A host's audio thread for tests and benchmarks that must tell the host's
// threads from a plug-in's: calls a block function about once per block
// period, as a device callback would, from construction until destruction,
// and says which thread it is (ThreadActivity.h's id).
// Made and destroyed on one thread; the block function runs on this thread only.

#include "ThreadActivity.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace mrvtest
{
class PacedBlockThread
{
public:
    PacedBlockThread(double sampleRate, int blockSize, std::function<void()> runBlock)
        : mRunBlock(std::move(runBlock)),
          mPeriod(std::chrono::microseconds(int64_t(1.0e6 * blockSize / sampleRate))),
          mThread([this] { run(); })
    {
        while (mThreadId.load() == 0)
            std::this_thread::yield();
    }
    ~PacedBlockThread()
    {
        mStop = true;
        mThread.join();
    }
    PacedBlockThread(const PacedBlockThread&) = delete;
    PacedBlockThread& operator=(const PacedBlockThread&) = delete;

    int threadId() const { return mThreadId.load(); }
    int blocks() const { return mBlocks.load(); }

private:
    void run()
    {
        mThreadId = currentThreadId();
        for (auto next = std::chrono::steady_clock::now(); !mStop.load(); next += mPeriod)
        {
            mRunBlock();
            ++mBlocks;
            std::this_thread::sleep_until(next + mPeriod);
        }
    }

    const std::function<void()> mRunBlock;
    const std::chrono::steady_clock::duration mPeriod;
    std::atomic<bool> mStop{false};
    std::atomic<int> mThreadId{0};
    std::atomic<int> mBlocks{0};
    std::thread mThread; // last: starts once everything above exists
};
} // namespace mrvtest
