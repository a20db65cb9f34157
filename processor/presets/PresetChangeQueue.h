#pragma once
// The preset store's own thread for changes of the user presets file: the
// changes run one after another, in the order they were posted, so the
// message thread never waits for the file's lock or its reading and writing.
// The thread starts with the first change (most instances never change the
// file); destroying the queue waits until every change posted was made.
//
// Threads: post from any thread but the audio thread; jobs run on the queue's
// thread. The queue owns its thread and the jobs it holds.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

class PresetChangeQueue
{
public:
    PresetChangeQueue() = default;
    ~PresetChangeQueue();
    PresetChangeQueue(const PresetChangeQueue&) = delete;
    PresetChangeQueue& operator=(const PresetChangeQueue&) = delete;

    // job must not throw.
    void post(std::function<void()> job);

private:
    void run();

    std::mutex mMutex;
    std::condition_variable mWake;
    std::deque<std::function<void()>> mJobs;
    bool mStopping = false;
    std::thread mThread; // last: started after, and joined before, what it uses goes
};
