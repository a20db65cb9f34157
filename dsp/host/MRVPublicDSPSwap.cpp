// "HQ Mode": the rebuild decision, the swap at a block start and the two
// worker tasks that build and free chains.
#include "MRVPublicDSP.h"

void MRVPublicDSP::decideHQ()
{
    const bool on = mActive->mParameters[ParameterIndex::hqMode].value == 1.0f;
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
            if (mAudioStarted)
                mSwapFade->setTarget(0.0f, 0.25f);
            else
                swapInUpcomingDSP(false, true);
            return;
        }
        mSwapFade->setTarget(0.0f, 0.25f);
        if (mAudioStarted)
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
    {
        next.mParameters = mActive->mParameters; // equal sizes: copied in place
        next.mPpqPosition = mActive->mPpqPosition;
        next.mBpm = mActive->mBpm;
        next.mTempoChanged = mActive->mTempoChanged;
        next.mPlaying = mActive->mPlaying;
        next.mTimeInSeconds = mActive->mTimeInSeconds;
        next.mFrameRate = mActive->mFrameRate;
        next.mListening = mActive->mListening;
        next.setNonRealtime(mActive->mNonRealtime.load());
    }
    for (MRVAbstractDSP::ParameterSlot& slot : next.mParameters)
        slot.changed = true;

    mInactive = mActive;
    mActive = mUpcoming;
    mActiveLatency.exchange(latencyOf(*mActive));
    latencyChanged.emit();
    configChanged.emit();

    if (mAudioStarted)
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
        mUpcoming = std::move(chain);
        resetConverters(true);
        mUpcomingLatency.exchange(latencyOf(*mUpcoming));
        mUpcomingReady.exchange(true);
    }
    catch (...)
    {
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
