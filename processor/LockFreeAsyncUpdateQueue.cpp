/*
 * Pushes made while an update is pending share its single wake-up, and one drain on the message
 * thread runs them together.
 */
#include "LockFreeAsyncUpdateQueue.h"

LockFreeAsyncUpdateQueue::LockFreeAsyncUpdateQueue() : mTrigger([this] { runTrigger(); }) {}

LockFreeAsyncUpdateQueue::~LockFreeAsyncUpdateQueue()
{
    // Stop is set before the release so the woken thread sees it; joining before the cancel means
    // no later trigger can follow it.
    mStop.store(true);
    mWake.release();
    mTrigger.join();
    cancelPendingUpdate();
}

void LockFreeAsyncUpdateQueue::push(const Function& function)
{
    mRing.push(function);
    if (!mPending.exchange(true))
        mWake.release();
}

void LockFreeAsyncUpdateQueue::handleAsyncUpdate()
{
    // Cleared first, so a push from here on triggers a new update.
    mPending.store(false);
    mRing.drain(this);
}

void LockFreeAsyncUpdateQueue::runTrigger()
{
    for (;;)
    {
        mWake.acquire();
        if (mStop.load())
            return;
        triggerAsyncUpdate();
    }
}
