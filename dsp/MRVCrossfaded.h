#pragma once
// A two-state switch whose changes are carried out as smoothed fades: the fade
// position runs from 0 (the current state) to 1 (the state being switched to).
// A request made during a fade waits until that fade has ended.

#include "MRVArray.h"
#include "MRVEasingFloat.h"

#include <limits>

template <class T, class State>
class MRVSwitcheroo
{
public:
    virtual ~MRVSwitcheroo() = default;
    // Ends any fade and settles on state.
    virtual void reset(State state) = 0;
    // Fade time in milliseconds; 0 makes every fade complete at once.
    virtual void setTime(T milliseconds) = 0;
};

template <class T, class State>
class MRVCrossfaded : public MRVSwitcheroo<T, State>
{
public:
    // mode 0: linear fade, 1: equal-power fade.
    MRVCrossfaded(unsigned blockSize, int mode, double sampleRate);

    void reset(State state) override;
    void setTime(T milliseconds) override;

    // Records a request: compared with the requested state during a fade,
    // with the current state otherwise.
    void requestState(State state);

    // Once per block, before the fade is read: ends a finished fade (the
    // switched-to state takes over and the position returns to 0) or starts
    // a pending one, then renders the next numSamples fade positions.
    void advance(unsigned numSamples);

    bool isSwitching() const { return mSwitching; }
    State getCurrentState() const { return mCurrent; }

    State mCurrent{};
    State mRequested{};
    bool mSwitching = false;
    bool mChanged = false;
    T mFadeTime = 0;
    int mMode;
    MRVEasingFloat<T> mFade;
    MRVArray<T> mScratch;
    State mPendingState{};

private:
    double mSampleRate;
};

template <class T, class State>
MRVCrossfaded<T, State>::MRVCrossfaded(unsigned blockSize, int mode, double sampleRate)
    : mMode(mode),
      // No registry: a node's reset does not reach a switch; its owner resets it.
      mFade(MRVAudioContext{blockSize, sampleRate, nullptr, 1}),
      mScratch(mode == 1 ? blockSize : 0u, true),
      mSampleRate(sampleRate)
{
    mFade.mJumpNext = true;
    setTime(T(100));
}

template <class T, class State>
void MRVCrossfaded<T, State>::setTime(T milliseconds)
{
    mFade.mRange = T(1);
    mFade.mMaxStep = milliseconds == T(0) ? std::numeric_limits<T>::infinity()
                                          : T(1000.0 / double(milliseconds) / mSampleRate);
    mFadeTime = milliseconds;
}

template <class T, class State>
void MRVCrossfaded<T, State>::reset(State state)
{
    mFade.setNow(T(0));
    mCurrent = mRequested = mPendingState = state;
    mSwitching = mChanged = false;
}

template <class T, class State>
void MRVCrossfaded<T, State>::requestState(State state)
{
    const State reference = mSwitching ? mRequested : mCurrent;
    if (reference != state)
        mChanged = true;
    if (mChanged)
        mRequested = state;
}

template <class T, class State>
void MRVCrossfaded<T, State>::advance(unsigned numSamples)
{
    if (mSwitching)
    {
        if (!mFade.isRamping())
        {
            mSwitching = false;
            mCurrent = mPendingState;
            mFade.setNow(T(0));
        }
    }
    else if (mChanged)
    {
        // Requests that came back to the current state while a fade ran are
        // no change: fading towards the other state would end in a jump back.
        mChanged = false;
        if (mRequested != mCurrent)
        {
            mSwitching = true;
            mPendingState = mRequested;
            mFade.setTarget(T(1), T(0.25));
        }
    }
    mFade.advance(numSamples);
}
