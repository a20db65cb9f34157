#pragma once
// The smoothed value of the DSP engine. A new target is reached along a cubic
// curve that starts with the running slope (so a retarget never kinks) and
// ends at rest; the value is rendered once per sample of each block into
// mBuffer, optionally bounded and passed through a chain of transforms
// (decibels to gain and others). Also drives two crossfades.
//
// Time scale: mRange / (mMaxStep · sample rate) is the time in seconds a change
// over the full range takes. Owners set mRange, mMaxStep, the fixed limits and
// mJumpNext directly. setTarget, advance and the crossfades never allocate.

#include "MRVArray.h"
#include "MRVAudioBase.h"

#include <type_traits>
#include <vector>

template <class T>
class MRVEasingFloat : public MRVAudioBase
{
public:
    // Transform codes, applied to the output in the order added.
    enum Transform
    {
        decibelsToGain = 0,
        exponential = 1,
        powerOfTwo = 2,
        absoluteValue = 3,
        square = 4,
        squareRoot = 5,
        cubeRoot = 6,
        fourthRoot = 7,
        oneMinus = 8,
        naturalLog = 9
    };

    explicit MRVEasingFloat(const MRVAudioContext& context);

    // Makes the next target a jump, then resets the own registry.
    void reset() override;

    // Starts a ramp to value, or jumps to it after a reset or with an infinite
    // maximum step. Every caller passes 0.25 as minimumFraction: a ramp lasts at
    // least that share of the full-range time.
    void setTarget(T value, T minimumFraction);

    // Holds value at once, without a ramp.
    void setNow(T value);

    // Renders the next numSamples (at most the block size) values into mBuffer
    // and the block's output into mOutput. Called once per block.
    void advance(unsigned numSamples);

    bool isRamping() const { return mRamping; }

    void addTransform(int code) { mTransforms.push_back(code); }

    // out = a·sin(x·π/2) + b·cos(x·π/2), x the per-sample value: x = 0 gives b,
    // x = 1 gives a, at constant power. out may be a or b.
    void crossfadeEqualPower(T* scratch, T* a, const T* b, T* out, unsigned numSamples)
        requires std::is_same_v<T, float>;

    // b fades out linearly over the first half of the position range, a fades
    // in over the second; x = 0.5 is silence. While ramping a is overwritten
    // with its weighted samples.
    void crossfadeTwoStage(T* scratch, T* a, const T* b, T* out, unsigned numSamples)
        requires std::is_same_v<T, float>;

    unsigned mBufferSize;
    MRVArray<T> mBuffer;
    T mLastFillValue = 0;
    unsigned mLastFillCount = 0;
    bool mBufferIsConstant = false;
    T mCurrent = 0;
    T mTarget = 0;
    bool mRamping = false;
    T mPreviousSample = 0;
    T mRange = 1;
    T mMaxStep;
    unsigned mRampLength = 0;
    unsigned mRampPosition = 0;
    T mCoefficients[4] = {0, 0, 0, 0};
    bool mJumpNext = false;
    T mLowerLimit = 0;
    bool mHasLowerLimit = false;
    T mUpperLimit = 0;
    bool mHasUpperLimit = false;
    T mOvershootLow = 0;
    bool mHasOvershootLow = false;
    T mOvershootHigh = 0;
    bool mHasOvershootHigh = false;
    T mOutput = 0;
    std::vector<int> mTransforms;

private:
    void startRamp(unsigned length, T value);
    void boundBuffer(unsigned numSamples);
    T bounded(T value) const;
    void render(unsigned numSamples);
    T transformed(T value) const;
    void transformBuffer(unsigned numSamples);
};

extern template class MRVEasingFloat<float>;
extern template class MRVEasingFloat<double>;
