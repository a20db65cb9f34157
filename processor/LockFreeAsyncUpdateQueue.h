#pragma once
// Functions from the audio thread to the message thread. The audio thread
// pushes into a function ring and, when no update is on its way, wakes a
// small trigger thread that posts the framework's asynchronous update; the
// message thread then drains the ring. Posting a message locks and allocates,
// so the audio thread never does it itself: waking the trigger thread is a
// semaphore release, which neither blocks nor allocates.

#include "FunctionRing.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <semaphore>
#include <thread>

class LockFreeAsyncUpdateQueue : private juce::AsyncUpdater
{
public:
    using Function = FunctionRing<LockFreeAsyncUpdateQueue>::Function;

    LockFreeAsyncUpdateQueue();
    ~LockFreeAsyncUpdateQueue() override;

    // Audio thread. A full ring drops the function; the update is triggered anyway.
    void push(const Function& function);

    // Message thread: runs what is waiting now instead of at the next update.
    void drainNow() { handleAsyncUpdate(); }

private:
    void handleAsyncUpdate() override;
    void runTrigger();

    FunctionRing<LockFreeAsyncUpdateQueue> mRing{false};
    std::atomic<bool> mPending{false};
    std::atomic<bool> mStop{false};
    std::counting_semaphore<> mWake{0};
    std::thread mTrigger;
};
