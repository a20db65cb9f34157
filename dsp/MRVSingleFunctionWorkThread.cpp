#include "MRVSingleFunctionWorkThread.h"

MRVSingleFunctionWorkThread::MRVSingleFunctionWorkThread()
    : mWork([] {})
{
    mThread = std::thread([this] { run(); });
}

MRVSingleFunctionWorkThread::~MRVSingleFunctionWorkThread()
{
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mStop.store(true);
    }
    mCondition.notify_all();
    mThread.join();
}

void MRVSingleFunctionWorkThread::submit(const std::function<void()>& f)
{
    {
        std::unique_lock<std::mutex> lock(mMutex);
        mCondition.wait(lock, [this] { return !mBusy.load(); });
        // Stored under the mutex: the worker reads it only while holding it.
        mWork = f;
        mBusy.store(true);
    }
    // Every waiter shares one condition (the worker, submitters, idle
    // waiters); waking only one could wake a submitter instead of the worker.
    mCondition.notify_all();
}

void MRVSingleFunctionWorkThread::waitUntilIdle()
{
    std::unique_lock<std::mutex> lock(mMutex);
    mCondition.wait(lock, [this] { return !mBusy.load(); });
}

void MRVSingleFunctionWorkThread::run()
{
    while (!mStop.load())
    {
        {
            std::unique_lock<std::mutex> lock(mMutex);
            mCondition.wait(lock, [this] { return mBusy.load() || mStop.load(); });
            if (!mStop.load())
            {
                try
                {
                    mWork();
                }
                catch (...)
                {
                    // An escaping exception would terminate the host process.
                    mNumFailed.fetch_add(1, std::memory_order_relaxed);
                }
                // Release what the function captured here rather than in the
                // next submit, which may run on the audio thread.
                mWork = [] {};
            }
            mBusy.store(false);
        }
        mCondition.notify_all();
    }
}
