#pragma once
// The product's signal chain: gain and processing mode, mid/side matrix,
// per-channel dry/processed switches, high and low cut, and the FIR equaliser
// that carries bass shelf, treble shelf and air as one magnitude curve.
//
// Two variants, fixed at construction: standard (option 0: one minimum-phase
// equaliser, no latency) and HQ (option ≥ 1: a larger FFT and a second,
// linear-phase equaliser in series, latency half its FFT size). Built and
// destroyed off the audio thread; nothing allocates after construction.
//
// A tone change becomes curves and kernels over the next blocks, within a
// fixed share of each block's duration by nominal costs (MRVWorkBudget), so
// no block carries a whole design and the output does not depend on how fast
// the machine runs. The first block after construction or reset does all of
// it at once, unless the thread that built the chain designed it ahead for the
// values that block holds.

#include "MRVAbstractDSP.h"
#include "MRVArray.h"
#include "MRVBypassMixer.h"
#include "MRVChannelBuffer.h"
#include "MRVEasingFloat.h"
#include "MRVFAMEQ.h"
#include "MRVMidSideStage.h"
#include "MRV0417ToneCurves.h"
#include "MRVVSButterworth.h"
#include "MRVWorkBudget.h"
#include "ParameterIndex.h"
#include "PeakLevels.h"

#include <array>
#include <memory>
#include <vector>

class MRV0417DSP : public MRVAbstractDSP
{
public:
    static constexpr unsigned kNumMeterKinds = 6;

    // Throws std::bad_alloc.
    MRV0417DSP(const HostConfig& config, unsigned option);
    ~MRV0417DSP() override;

    using MRVAbstractDSP::process;
    // inputs: at least the configuration's input channels, processed in place;
    // outputs: the configuration's output channels. numSamples ≤ run block size.
    void process(float* const* inputs, float* const* outputs, float* const* auxInputs, unsigned numSamples,
                 bool flag) override;
    void reset() override;
    // The tone curves and the equalisers' kernels for these values, at once.
    void designAhead(const float* values) override;

    // The FFT size of a variant at a run rate.
    static unsigned fftSizeFor(double sampleRate, bool hq);
    // The plain-to-normalised map handed to the base (kept for its contract).
    static float normalise(unsigned index, float plain);

    bool isHQ() const { return mHQ; }
    unsigned getFFTSize() const { return mFFTSize; }
    unsigned getNumBins() const { return mNumBins; }
    const MRVFAMEQ<double, double>& getMinimumPhaseEQ() const { return *mMinimumPhaseEQ; }
    const MRVFAMEQ<double, double>* getLinearPhaseEQ() const { return mLinearPhaseEQ.get(); }
    const double* getTotalCurve() const { return mCurves->getTotal(); }
    const double* getBinFrequencies() const { return mCurves->getBinFrequencies(); }
    // Audio thread, or a test between blocks: the budget of the block processed last.
    const MRVWorkBudget& getWorkBudget() const { return mBudget; }
    const MRVMidSideStage* getMidSideStage() const { return mMidSide.get(); }

private:
    void updateGainsAndMode();
    // A cut's design and switch for this block; false when it is off and stays off.
    bool prepareCut(MRVVSButterworth& cut, MRVEasingFloat<float>& onOff, unsigned onIndex, unsigned freqIndex,
                    unsigned slopeIndex, unsigned n);
    // A prepared cut over the block, faded in or out by its switch.
    void runCut(MRVVSButterworth& cut, const MRVEasingFloat<float>& onOff, unsigned n);
    // The high cut, then the low cut.
    void runCuts(unsigned n);
    void updateCurves();
    MRV0417ToneCurves::Values toneValues() const;
    // Whether the first block may skip the tone design: designAhead's values
    // are the ones it holds.
    bool toneDesignedAhead() const;
    // The recomputed curves to the equalisers.
    void deliverCurves();
    void publishDisplayData();
    // The output's peaks to the level meter: every block is folded in, none dropped.
    void publishOutputPeaks(unsigned n);
    void runEqualisers(unsigned n);
    MRVChannelBuffer<float>& channelView(unsigned channel, unsigned n);
    bool changed(unsigned index) const { return mParameters[index].changed; }
    float value(unsigned index) const { return mParameters[index].value; }

    int mNumChannels;
    int mLatency = 0;
    bool mHQ;
    std::vector<std::unique_ptr<MRVEasingFloat<float>>> mGains;
    std::unique_ptr<MRVMidSideStage> mMidSide;
    MRVChannelBuffer<float> mChannelView;
    MRVChannelBuffer<float> mBlock;  // view on the host's input channels
    MRVChannelBuffer<float> mOutput; // view on the host's output channels
    SharedMeterTypes::PeakLevels mOutputPeaks; // folded since the meter's last item
    std::vector<std::unique_ptr<MRVBypassMixer>> mSwitches;
    MRVChannelBuffer<float> mCutWork;
    std::unique_ptr<MRVVSButterworth> mHighCut;
    std::unique_ptr<MRVEasingFloat<float>> mHighCutOn;
    std::unique_ptr<MRVVSButterworth> mLowCut;
    std::unique_ptr<MRVEasingFloat<float>> mLowCutOn;
    unsigned mFFTSize = 0;
    unsigned mNumBins = 0;
    MRVChannelBuffer<double> mFIRWork;
    MRVWorkBudget mBudget; // the equalisers hold it: before them
    std::unique_ptr<MRVFAMEQ<double, double>> mMinimumPhaseEQ;
    std::unique_ptr<MRVFAMEQ<double, double>> mLinearPhaseEQ;
    std::unique_ptr<MRV0417ToneCurves> mCurves;
    bool mPrimed = false;        // a block ran since construction or reset
    bool mDesignedAhead = false; // designAhead ran and no block since
    MRV0417ToneCurves::Values mAheadTone{};
};
