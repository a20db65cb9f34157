#pragma once
// Magnitude-curve FIR equaliser. A curve in decibels per bin becomes a
// minimum-phase (no latency) or linear-phase (fftSize / 2 samples of latency)
// kernel. A new kernel is loaded into the idle one of two convolver slots and
// the output crossfades from the old slot to the new one (75 ms by default), so
// curve changes never click. Designs happen on the audio thread, at most once
// per crossfade: at once, or, given a work budget, in steps spread over the
// blocks (the design and the load, then the crossfade), so that no block
// carries a whole design. Nothing allocates after init.

#include "MRVArray.h"
#include "MRVCircularBuffer.h"
#include "MRVCurveKernelDesign.h"
#include "MRVDirectConvolver.h"
#include "MRVEasingFloat.h"
#include "MRVFAMEQBase.h"
#include "MRVFIRKernel.h"
#include "MRVPartitionedConvolver.h"
#include "MRVWorkBudget.h"

#include <memory>

template <class Sample, class Coefficient>
class MRVFAMEQ : public MRVFAMEQBase<Sample>
{
    static_assert(std::is_same_v<Sample, double> && std::is_same_v<Coefficient, double>,
                  "the equaliser is built in double precision");

public:
    // 20·log10(2^-24): kernel partitions below this are skipped.
    static constexpr double kPartitionThresholdDb = -144.49439791871106;
    static constexpr unsigned kDirectModeMaxSize = 256;

    // fftSize is a power of two; windowScale scales the Kaiser window's beta.
    // Throws std::bad_alloc.
    void init(const MRVAudioContext& context, unsigned fftSize, bool linearPhase, double windowScale) override;
    // Applies a waiting kernel at once and clears the convolution state; a
    // running crossfade keeps running.
    void reset() override;
    // 0 makes every crossfade complete within one block.
    void setCrossfadeTime(double milliseconds) override;
    unsigned getNumBins() const override { return mNumBins; }
    void fillBinFrequencies(double* out) const override;
    // numBins values; null means flat. Designs at once unless a crossfade runs.
    void setMagnitudeDb(const double* db) override;
    // A curve at count rising frequencies (clipped in place to [1, fs/2]),
    // interpolated on a log-frequency axis onto the bins.
    void setMagnitudeDbPoints(double* frequencies, const double* db, unsigned count) override;
    // Filters in place through a double copy; false when the block was left untouched.
    bool processFloat(MRVChannelBuffer<float>& block, unsigned numSamples) override;
    // Filters numSamples (at most the block size) of every channel in place.
    // false only when untouched: identity kernel, minimum phase, no crossfade.
    bool processDouble(MRVChannelBuffer<double>& block, unsigned numSamples) override;

    // Where the equaliser is set up, before it processes. From then on a new
    // curve is designed and loaded in steps within budget's blocks (its owner
    // begins each block before processing), but in the first block and in
    // reset(), which complete at once; null: every design at once, when the
    // curve arrives.
    void setWorkBudget(MRVWorkBudget* budget) { mBudget = budget; }
    // Whether a design or a load runs or is due (a curve waiting for the
    // crossfade to end is not yet due).
    bool hasDesignWork() const;
    // Before the first block: designs and loads the waiting curve at once. The
    // next processDouble switches the kernel in as if it had designed it
    // itself, and a reset() before then leaves it waiting for that block.
    void designAhead();

    // The most recently designed kernel's fftSize coefficients.
    const double* getKernel() const { return mKernel->mCoefficients.data(); }
    bool isCrossfading() const { return mCrossfading; }
    bool isLinearPhase() const { return mLinearPhase; }
    unsigned getFFTSize() const { return mFFTSize; }

private:
    struct Slot
    {
        std::unique_ptr<MRVPartitionedConvolver> partitioned;
        std::unique_ptr<MRVDirectConvolver> direct;
        unsigned phase = 0; // samples into the partitioned convolver's current 128-sample block
        bool bypass = true; // holds a minimum-phase identity: blocks pass untouched
    };

    // Designs and loads as far as budget allows.
    void advanceWork(MRVWorkBudget& budget);
    // One step of loading the kernel into the idle slot; false when the budget refused it.
    bool loadStep(MRVWorkBudget& budget);
    void switchKernel(bool crossfade);
    void filter(Slot& slot, MRVChannelBuffer<double>& block, unsigned n);
    void setRampNow(double value);
    Slot& activeSlot() { return mActiveIsA ? mSlotA : mSlotB; }
    Slot& idleSlot() { return mActiveIsA ? mSlotB : mSlotA; }

    unsigned mNumChannels = 0;
    double mSampleRate = 0.0;
    MRVArray<double> mNewGain;
    MRVArray<double> mOldGain;
    std::unique_ptr<MRVEasingFloat<double>> mRamp;
    std::unique_ptr<MRVChannelBuffer<double>> mOldPath;
    MRVChannelBuffer<double> mConversion;
    Slot mSlotA;
    Slot mSlotB;
    std::unique_ptr<MRVFIRKernel> mKernel;
    enum class Work
    {
        none,
        design, // mDesign runs into mKernel
        reset,  // the idle slot is cleared for mKernel
        load    // mKernel goes into the idle slot
    };
    MRVWorkBudget* mBudget = nullptr;
    MRVWorkBudget mAtOnce; // unlimited
    Work mWork = Work::none;
    bool mKernelPending = false;
    bool mKernelReady = false; // mKernel is designed and not yet switched in
    bool mKernelLoaded = false; // ... and sits in the idle slot
    bool mCrossfading = false;
    bool mActiveIsA = true;
    bool mLinearPhase = false;
    bool mFirstBlock = true;
    bool mHeldForFirstBlock = false; // designAhead's kernel: reset() does not switch it in
    bool mDirectMode = false;
    bool mKernelIsIdentity = true;
    unsigned mSettleCount = 0;
    MRVArray<double> mPointCurve; // setMagnitudeDbPoints: the points' curve on the bins
    MRVArray<double> mCurveDb;
    unsigned mFFTSize = 0;
    unsigned mNumBins = 0;
    std::unique_ptr<MRVCurveKernelDesign> mDesign;
    std::unique_ptr<MRVCircularBuffer<double>> mRampDelay;
};

extern template class MRVFAMEQ<double, double>;
