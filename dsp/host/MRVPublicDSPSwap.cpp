// "HQ Mode": the rebuild decision, the swap at a block start and the two
// worker tasks that build and free chains.
#include "MRVPublicDSP.h"

#include "DroppedErrors.h"

void MRVPublicDSP::decideHQ()
{
    const bool on = mActive->parameterSlots()[ParameterIndex::hqMode].value == 1.0f;
    if (mNonRealtime)
        finishSwapNow();
    // Before the first block and in a non-realtime render the swap happens
    // here; during realtime playback it waits for the fade and the worker.
    const bool deferred = mAudioStarted && !mNonRealtime;
    if (mSwapPending.load())
    {
        // Not lost: followed once the running swap or discard has finished.
        mHQChangeWaiting = true;
        return;
    }
    mHQChangeWaiting = false;
    if (on != mHQActive.load())
    {
        // A failed build's fade-in is superseded: this attempt fades out anew
        // and must not be faded back in before its swap.
        mBuildFailed.exchange(false);
        mHQRequested.exchange(on);
        mSwapPending.exchange(true);
        if (mUpcomingReady.load())
        {
            if (deferred)
                mSwapFade->setTarget(0.0f, 0.25f);
            else
                swapInUpcomingDSP(false, true);
            return;
        }
        mSwapFade->setTarget(0.0f, 0.25f);
        // In place, no allocation: no build runs while no swap is pending.
        for (unsigned i = 0; i < mBuildValues.size(); ++i)
            mBuildValues[i] = mActive->parameterSlots()[i].value;
        if (deferred)
        {
            mWorker.submit([this] { initUpcomingDSP(); });
            return;
        }
        initUpcomingDSP();
        swapInUpcomingDSP(false, true);
        return;
    }
    if (mUpcomingReady.load())
    {
        // A pre-built chain for the other mode is not wanted.
        mSwapPending.exchange(true);
        mUpcomingReady.exchange(false);
        mWorker.submit([this] { cleanupInactiveDSP(); });
    }
}

void MRVPublicDSP::followAfterSwap()
{
    if (mBuildFailed.exchange(false))
    {
        // The other chain could not be built: stay on the active one and fade back in.
        mSwapFade->setTarget(1.0f, 0.25f);
        return;
    }
    if (mHQChangeWaiting && !mSwapPending.load())
        decideHQ();
}

// Non-realtime only: a build or clean-up in flight finishes, a built chain
// waiting for silence goes in now, the old one is freed, and the output is no
// longer faded.
void MRVPublicDSP::finishSwapNow()
{
    if (!mSwapPending.load() && !mSwapFade->isRamping() && mSwapFade->mOutput == 1.0f)
        return;
    mWorker.waitUntilIdle();
    swapInUpcomingDSP(false, true);
    mWorker.waitUntilIdle();
    mBuildFailed.exchange(false);
    mSwapFade->setNow(1.0f);
}

void MRVPublicDSP::swapInUpcomingDSP(bool requireSilence, bool cleanUpOnWorker)
{
    if (!mSwapPending.load())
        return;
    if (requireSilence && mSwapFade->mOutput != 0.0f)
        return;
    if (!mUpcomingReady.exchange(false))
        return;

    mHQActive.exchange(mHQRequested.load());
    MRVAbstractDSP& next = *mUpcoming;
    if (mUpcoming != mActive)
        next.takeBlockStateFrom(*mActive);
    next.markEveryParameterChanged();

    mInactive = mActive;
    mActive = mUpcoming;
    mActiveLatency.exchange(latencyOf(*mActive));
    latencyChanged.emit();
    configChanged.emit();

    if (mAudioStarted && !mNonRealtime)
        mSwapFade->setTarget(1.0f, 0.25f);
    else
        mSwapFade->setNow(1.0f);

    if (cleanUpOnWorker)
    {
        mWorker.submit([this] { cleanupInactiveDSP(); });
        return;
    }
    mUpcoming.reset();
    mInactive.reset();
    mSwapPending.exchange(false);
}

void MRVPublicDSP::initUpcomingDSP()
{
    try
    {
        std::shared_ptr<MRVAbstractDSP> chain = buildChain(mHQRequested.load());
        if (chain->parameterSlots().size() == mBuildValues.size())
            chain->designAhead(mBuildValues.data());
        mUpcoming = std::move(chain);
        resetConverters(true);
        mUpcomingLatency.exchange(latencyOf(*mUpcoming));
        mUpcomingReady.exchange(true);
    }
    catch (...)
    {
        DroppedErrors::recordCurrentException("HQ chain build");
        // Cancel the swap: the active chain stays and the next change of
        // "HQ Mode" starts a new attempt.
        mHQRequested.exchange(mHQActive.load());
        mBuildFailed.exchange(true);
        mSwapPending.exchange(false);
    }
}

void MRVPublicDSP::cleanupInactiveDSP()
{
    mUpcoming.reset();
    mInactive.reset();
    mSwapPending.exchange(false);
}
