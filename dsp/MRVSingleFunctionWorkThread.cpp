#include "MRVSingleFunctionWorkThread.h"

#include "DroppedErrors.h"

MRVSingleFunctionWorkThread::MRVSingleFunctionWorkThread()
    : mWork([] {})
{
    mThread = std::thread([this] { run(); });
}

MRVSingleFunctionWorkThread::~MRVSingleFunctionWorkThread()
{
    mStop.store(true);
    mWake.release();
    mThread.join();
}

void MRVSingleFunctionWorkThread::waitWhileBusy()
{
    // The DSP host's pending flag keeps its submissions from meeting a busy
    // worker, but for the worker's last few instructions after a task: a
    // short spin covers those without a system call.
    for (int spin = 0; spin < 4096 && mBusy.load(std::memory_order_acquire) != 0; ++spin)
        __builtin_ia32_pause();
    while (mBusy.load(std::memory_order_acquire) != 0)
        mBusy.wait(1, std::memory_order_acquire);
}

void MRVSingleFunctionWorkThread::submit(const std::function<void()>& f)
{
    for (;;)
    {
        int idle = 0;
        if (mBusy.compare_exchange_strong(idle, 1, std::memory_order_acq_rel))
            break;
        waitWhileBusy();
    }
    // The slot is ours until the worker has run the function; the function it
    // held before was released on the worker.
    mWork = f;
    mWake.release();
}

void MRVSingleFunctionWorkThread::waitUntilIdle()
{
    waitWhileBusy();
}

void MRVSingleFunctionWorkThread::run()
{
    for (;;)
    {
        mWake.acquire();
        if (mStop.load())
            return; // a function handed over but not started is not run
        try
        {
            mWork();
        }
        catch (...)
        {
            DroppedErrors::recordCurrentException("worker thread job");
            // An escaping exception would terminate the host process.
            mNumFailed.fetch_add(1, std::memory_order_relaxed);
        }
        // Release what the function captured here rather than in the next
        // submit, which may run on the audio thread.
        mWork = [] {};
        mBusy.store(0, std::memory_order_release);
        mBusy.notify_all();
    }
}
