#pragma once
// A worker thread that runs one submitted function at a time. Its owners use it
// to keep allocation and destruction off the audio thread: a submission waits
// only while an earlier function is still pending or running.

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class MRVSingleFunctionWorkThread
{
public:
    MRVSingleFunctionWorkThread();
    ~MRVSingleFunctionWorkThread();

    MRVSingleFunctionWorkThread(const MRVSingleFunctionWorkThread&) = delete;
    MRVSingleFunctionWorkThread& operator=(const MRVSingleFunctionWorkThread&) = delete;

    // Waits until no function is pending or running, then hands f over and
    // returns without waiting for it to run. Any number of threads may submit.
    void submit(const std::function<void()>& f);

    // Returns once no function is pending or running.
    void waitUntilIdle();

    // Functions that ended by throwing since construction; the worker itself
    // carries on with the next submission.
    unsigned getNumFailedFunctions() const { return mNumFailed.load(std::memory_order_relaxed); }

private:
    void run();

    std::thread mThread;
    std::function<void()> mWork;
    std::mutex mMutex;
    std::condition_variable mCondition;
    std::atomic<bool> mStop{false};
    std::atomic<bool> mBusy{false};
    std::atomic<unsigned> mNumFailed{0};
};
