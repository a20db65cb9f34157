/*
 * Runs a biquad cascade in place and changes its coefficients at block boundaries. design() only
 * fills mPending and raises mCoefficientsChanged; the next process() that can take the change
 * loads it, directly into mActive or, with crossfading, into mNext. Both cascades then run until
 * the fade ends and mNext replaces mActive. A design made during a fade waits for that end.
 */
#include "MRVBiquad.h"

#include "Accelerate.h"
#include "MRVBackend.h"

#include <algorithm>

namespace
{
void interpolate(const float* a, const float* b, const float* w, float* d, unsigned n)
{
    vDSP_vintb(a, 1, b, 1, w, d, 1, n);
}
void interpolate(const double* a, const double* b, const double* w, double* d, unsigned n)
{
    vDSP_vintbD(a, 1, b, 1, w, d, 1, n);
}
} // namespace

template <typename T>
MRVBiquad<T>::MRVBiquad(const MRVAudioContext& context, unsigned maxSections, bool crossfade)
    : MRVAudioBase(context),
      mMaxSections(maxSections),
      mCrossfade(crossfade),
      mPending(5 * maxSections, true),
      mScratch(std::max(context.blockSize, 1u), true),
      mDesign(maxSections, MRVBiquadSection<T>::identity()),
      mActive(maxSections),
      mNext(crossfade ? maxSections : 0)
{
    if (crossfade)
    {
        // Registered with the filter's own registry, so resetting the filter resets the fade.
        MRVAudioContext fadeContext = context;
        fadeContext.resetter = ownRegistry();
        mFade = std::make_unique<MRVEasingFloat<T>>(fadeContext);
        // At 48 kHz the step is 1/7200, so the full range takes 7200 samples.
        mFade->mMaxStep = T(6.666666666666667 / context.sampleRate); // 0.15 s over the range 1
        mFade->mJumpNext = true;
    }
    setIdentityPending();
    mCoefficientsChanged = true;
}

template <typename T>
void MRVBiquad<T>::setIdentityPending()
{
    mPending.clear();
    // Section s occupies five values from 5·s: b0, b1, b2, a1, a2. With b0 = 1 and the rest 0 a
    // section passes its input through.
    for (unsigned s = 0; s < mMaxSections; ++s)
        mPending[5 * s] = 1.0;
    mNumSections = 0;
}

template <typename T>
unsigned MRVBiquad<T>::design(unsigned type, T frequency, T gainDb, T q, T order)
{
    setIdentityPending();
    mCoefficientsChanged = true;
    // The clamp keeps the loop below within mPending, which has room for mMaxSections.
    const unsigned count = std::min(
        designBiquadCascade(mDesign.data(), type, false, T(mSampleRate), frequency, gainDb, q, order), mMaxSections);
    for (unsigned s = 0; s < count; ++s)
    {
        const MRVBiquadSection<T>& d = mDesign[s];
        double* p = mPending.data() + 5 * s;
        // The stored form has no a0 and takes it as 1, so the others are divided by it: b0 = 2
        // with a0 = 4 becomes 0.5. A double a0 makes the division double even for float samples.
        const double a0 = d.a0;
        p[0] = d.b0 / a0;
        p[1] = d.b1 / a0;
        p[2] = d.b2 / a0;
        p[3] = d.a1 / a0;
        p[4] = d.a2 / a0;
    }
    mNumSections = count;
    mCoefficientsChanged = true;
    return count;
}

template <typename T>
void MRVBiquad<T>::processWithoutFade(T* samples, unsigned numSamples)
{
    if (mCoefficientsChanged)
    {
        mActive.setCoefficients(mNumSections, mPending.data());
        mCoefficientsChanged = false;
    }
    mActive.process(samples, numSamples);
}

template <typename T>
void MRVBiquad<T>::process(T* x, unsigned n)
{
    // Without crossfading mFade is never created, so this must return before it is dereferenced.
    if (!mCrossfade)
    {
        processWithoutFade(x, n);
        return;
    }

    MRVEasingFloat<T>& fade = *mFade;
    if (!fade.isRamping())
    {
        if (!mCoefficientsChanged)
        {
            mActive.process(x, n);
            endActiveOnlyBlock();
            return;
        }
        mNext.setCoefficients(mNumSections, mPending.data());
        // mNext may still hold the state of an earlier fade, which must not sound in the new one.
        mNext.clear();
        fade.setNow(T(0));
        fade.setTarget(T(1), T(0.25));
        mCoefficientsChanged = false;
    }

    // Both cascades run on the input; the output moves from the old to the new one.
    T* scratch = mScratch.data();
    // The input is saved first because mActive overwrites x. A block may not exceed the context's
    // block size, which sized mScratch.
    std::copy_n(x, n, scratch);
    mActive.process(x, n);
    mNext.process(scratch, n);
    fade.advance(n);
    if (fade.isRamping())
    {
        vMRV_simd->vCrossfade(scratch, x, fade.mBuffer.data(), x, n);
    }
    else
    {
        // A settled fade has one weight for the whole block: 1 takes the new output, 0 leaves the
        // old one already in x, and 0.25 gives old + 0.25·(new − old).
        const T v = fade.mCurrent;
        if (v == T(1))
            std::copy_n(scratch, n, x);
        else if (v != T(0))
            interpolate(x, scratch, &v, x, n);
    }

    if (!fade.isRamping())
        mActive = mNext;
}

template <typename T>
void MRVBiquad<T>::endActiveOnlyBlock()
{
    mFade->advance(1);
    // Lowers the flag that the constructor and reset() raise, once a block has run with no change
    // pending.
    mFade->mJumpNext = false;
}

template <typename T>
void MRVBiquad<T>::reset()
{
    mActive.clear();
    if (mCrossfade)
    {
        // mNext has no sections until a first fade loads some.
        if (mNext.mNumSections > 0)
            mNext.clear();
        mFade->mJumpNext = true;
    }
    MRVAudioBase::reset();
}

// The member bodies are visible only here, so these two sample types are the ones that link.
template class MRVBiquad<float>;
template class MRVBiquad<double>;
