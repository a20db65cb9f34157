#include "PresetChangeQueue.h"

PresetChangeQueue::~PresetChangeQueue()
{
    {
        const std::lock_guard<std::mutex> lock(mMutex);
        mStopping = true;
    }
    mWake.notify_all();
    if (mThread.joinable())
        mThread.join();
}

void PresetChangeQueue::post(std::function<void()> job)
{
    {
        const std::lock_guard<std::mutex> lock(mMutex);
        mJobs.push_back(std::move(job));
        if (!mThread.joinable())
            mThread = std::thread([this] { run(); });
    }
    mWake.notify_one();
}

void PresetChangeQueue::run()
{
    std::unique_lock<std::mutex> lock(mMutex);
    for (;;)
    {
        mWake.wait(lock, [this] { return mStopping || !mJobs.empty(); });
        // Every change posted is made, also after its store began to go: a
        // save the user asked for is never dropped.
        if (mJobs.empty())
            return;
        std::function<void()> job = std::move(mJobs.front());
        mJobs.pop_front();
        lock.unlock();
        job();
        lock.lock();
    }
}
