#pragma once
// A worker thread that runs one submitted function at a time. Its owners use it
// to keep allocation and destruction off the audio thread: a submission waits
// only while an earlier function is still pending or running.
//
// The hand-over takes no lock, because the DSP host submits from the audio
// thread: a submitter claims the work slot with an atomic exchange, stores the
// function and wakes the worker through a semaphore, which neither blocks nor
// allocates. Waiting (for a busy worker, in waitUntilIdle) is an atomic wait.

#include <atomic>
#include <functional>
#include <semaphore>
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
    // From the audio thread, submit only functions std::function keeps in
    // place (a lambda capturing `this`): the copy into the slot then allocates nothing.
    void submit(const std::function<void()>& f);

    // Returns once no function is pending or running.
    void waitUntilIdle();

    // Functions that ended by throwing since construction; the worker itself
    // carries on with the next submission.
    unsigned getNumFailedFunctions() const { return mNumFailed.load(std::memory_order_relaxed); }

private:
    void run();
    void waitWhileBusy();

    std::thread mThread;
    std::function<void()> mWork;     // written only by the submitter that claimed mBusy
    std::atomic<int> mBusy{0};       // 1 from a submitter's claim until the function has run and been released
    std::counting_semaphore<> mWake{0}; // one release per hand-over, one for stop
    std::atomic<bool> mStop{false};
    std::atomic<unsigned> mNumFailed{0};
};
