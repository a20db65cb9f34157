#pragma once
// A resettable biquad cascade that designs its sections on request and moves
// from the old cascade to the new one with a 150 ms crossfade: both cascades
// run on the input during the fade, each with its own state.

#include "MRVArray.h"
#include "MRVAudioBase.h"
#include "MRVBiquadCascade.h"
#include "MRVBiquadDesign.h"
#include "MRVEasingFloat.h"

#include <memory>
#include <vector>

template <typename T>
class MRVBiquad : public MRVAudioBase
{
public:
    // maxSections is the capacity; with crossfade, coefficient changes fade
    // over 0.15 s (the only mode the product uses). Throws std::bad_alloc.
    MRVBiquad(const MRVAudioContext& context, unsigned maxSections, bool crossfade);

    // Replaces the pending cascade by the design (MRVBiquadType); picked up by the
    // first block after any running fade. Returns the number of sections designed.
    unsigned design(unsigned type, T frequency, T gainDb, T q, T order);

    // Filters samples in place; numSamples at most the block size. Allocates nothing.
    void process(T* samples, unsigned numSamples);

    // Whether process() would run the active cascade alone: a crossfading
    // filter with no fade running and no change pending. Then a caller may
    // filter mActive itself and call endActiveOnlyBlock() in place of process().
    bool runsActiveOnly() const { return mCrossfade && !mFade->isRamping() && !mCoefficientsChanged; }
    void endActiveOnlyBlock();

    // Clears both cascades' state; a change pending at the next block applies without a fade.
    void reset() override;

    unsigned mMaxSections;
    bool mCrossfade;
    unsigned mNumSections = 0;
    MRVArray<double> mPending; // b0, b1, b2, a1, a2 per section, normalised by a0
    MRVArray<T> mScratch;
    std::vector<MRVBiquadSection<T>> mDesign;
    vMRV_biquad::Vectorized<T> mActive;
    vMRV_biquad::Vectorized<T> mNext;
    std::unique_ptr<MRVEasingFloat<T>> mFade;
    bool mCoefficientsChanged = true;

private:
    void setIdentityPending();
    void processWithoutFade(T* samples, unsigned numSamples);
};

extern template class MRVBiquad<float>;
extern template class MRVBiquad<double>;
