/*
 * Builds the chain for one sample rate, block size and variant, and clears it on reset. The
 * constructor allocates the cuts, switches, smoothers, equalisers and curves that block processing
 * later uses. Its order matters: the equaliser supplies the bin count that sizes the curves and
 * fills in their frequencies, and the latency must be settled before the switches are built.
 */
#include "MRV0417DSP.h"

#include "DspParameterInfo.h"
#include "ParameterConversions.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double kSmootherStep150ms = 6.666666666666667;
// What a tone change may add to a block: 15 % of its duration by the
// nominal costs, so that with the chain's own work a block stays well inside
// half its duration, on slower processors too.
constexpr double kWorkShare = 0.15;

// The step shrinks as the rate grows, so a ramp keeps its duration: at 48 kHz it is 6.6667 / 48000
// = 1/7200, a full swing of 1 in 7200 samples.
void setRampTime(MRVEasingFloat<float>& smoother, double stepTimesRate, double sampleRate)
{
    smoother.mRange = 1.0f;
    smoother.mMaxStep = float(stepTimesRate / sampleRate);
}
} // namespace

// Doubles the size for each started octave above 48 kHz, so bins never get wider than at 48 kHz.
// For 88.2 kHz, 0.88 octaves round up to k = 1: 4096 points, or 8192 for HQ. Rates below 48 kHz
// keep k = 0.
unsigned MRV0417DSP::fftSizeFor(double sampleRate, bool hq)
{
    const double octaves = std::log2(sampleRate / 48000.0);
    const unsigned k = octaves > 0.0 ? unsigned(std::ceil(octaves)) : 0u;
    return (hq ? 4096u : 2048u) << k;
}

// The logarithmic cases need a plain value above zero. In case 2, for example, 10 maps to 0 and
// 20000 to 1.
float MRV0417DSP::normalise(unsigned index, float v)
{
    switch (index)
    {
        case 2: return (std::log(v) - 2.3025851f) * 0.13156332f;
        case 3:
        case 12: return (v - 6.0f) / 42.0f;
        case 4: return (std::log(v) - 2.9957323f) * 0.21714725f;
        case 5:
        case 8: return (v + 15.0f) / 30.0f;
        case 6:
        case 9:
        case 18: return v / 100.0f;
        case 7: return (std::log(v) - 5.2983174f) * 0.21714725f;
        case 11: return (std::log(v) - 2.3025851f) * 0.12848146f;
        case 13: return (v + 100.0f) / 200.0f;
        case 14: return (v + 200.0f) / 400.0f;
        // A power law on the gain relative to 12 dB: 12 gives 1 and -96 gives about 0.
        case 15: return (std::pow(std::exp(v * 0.115129255f) / 3.9810717f, 0.25118864f) - 0.044013035f) / 0.955987f;
        case 16: return v * 0.25f;
        case 22:
        case 23: return (v + 30.0f) / 60.0f;
        default: return index > 23 ? 0.0f : v;
    }
}

// A channel count of zero is raised to one, so the per-channel arrays are never empty.
MRV0417DSP::MRV0417DSP(const HostConfig& config, unsigned option)
    : MRVAbstractDSP(config, option, dspParameterTable.data(), numParameters, 0, kNumMeterKinds,
                     [](unsigned index, float plain) { return snapParameterValue(int(index), plain); },
                     [](unsigned index, float plain) { return normalise(index, plain); }),
      mNumChannels(std::max(config.numInputChannels, 1)),
      mHQ(option != 0),
      mChannelView(1),
      mBlock(unsigned(mNumChannels)),
      mOutput(unsigned(std::max(config.numOutputChannels, 1))),
      mOutputPeaks(unsigned(mNumChannels)),
      mCutWork(unsigned(mNumChannels), unsigned(mInnerBlockSize)),
      mFIRWork(unsigned(mNumChannels), unsigned(mInnerBlockSize)),
      mBudget(mInnerSampleRate, kWorkShare)
{
    const double fs = mInnerSampleRate;
    const unsigned block = unsigned(mInnerBlockSize);
    const unsigned channels = unsigned(mNumChannels);
    const MRVAudioContext context{block, fs, mResetter, channels};

    mHighCut = std::make_unique<MRVVSButterworth>(context, MRVVSButterworth::lowPass);
    mHighCutOn = std::make_unique<MRVEasingFloat<float>>(context);
    mLowCut = std::make_unique<MRVVSButterworth>(context, MRVVSButterworth::highPass);
    mLowCutOn = std::make_unique<MRVEasingFloat<float>>(context);

    for (unsigned c = 0; c < channels; ++c)
    {
        mGains.push_back(std::make_unique<MRVEasingFloat<float>>(context));
        setRampTime(*mGains.back(), kSmootherStep150ms, fs);
    }
    // Exists for exactly two channels; process() tests the pointer and skips the matrix otherwise.
    if (channels == 2)
        mMidSide = std::make_unique<MRVMidSideStage>(context);

    mFFTSize = fftSizeFor(fs, mHQ);
    mMinimumPhaseEQ = std::make_unique<MRVFAMEQ<double, double>>();
    mMinimumPhaseEQ->init(context, mFFTSize, false, 1.0);
    if (mHQ)
    {
        mLinearPhaseEQ = std::make_unique<MRVFAMEQ<double, double>>();
        mLinearPhaseEQ->init(context, mFFTSize, true, 1.0);
    }

    mNumBins = mMinimumPhaseEQ->getNumBins();
    mCurves = std::make_unique<MRV0417ToneCurves>(mNumBins, mHQ);
    mMinimumPhaseEQ->fillBinFrequencies(mCurves->binFrequencies());
    mMinimumPhaseEQ->setMagnitudeDb(mCurves->getTotal());
    // Both equalisers and the curve computation draw on this one budget, so together they share a
    // block's allowance.
    mMinimumPhaseEQ->setWorkBudget(&mBudget);
    if (mLinearPhaseEQ)
    {
        mLinearPhaseEQ->setMagnitudeDb(mCurves->getTotal());
        mLinearPhaseEQ->setWorkBudget(&mBudget);
        mLatency = int(mNumBins);
    }

    // Each channel has its own switch because a processing mode can leave one channel dry while
    // the other is processed. The latency passed here is 0 unless the HQ branch above has set it.
    for (unsigned c = 0; c < channels; ++c)
        mSwitches.push_back(std::make_unique<MRVBypassMixer>(1, block, unsigned(mLatency), &fs));

    setRampTime(*mHighCutOn, kSmootherStep150ms, fs);
    setRampTime(*mLowCutOn, kSmootherStep150ms, fs);
    setLatencySamples(mLatency);
}

MRV0417DSP::~MRV0417DSP() = default;

void MRV0417DSP::reset()
{
    // A recomputation still due completes now, as the kernels' designs do below.
    MRVWorkBudget atOnce;
    // Curves come before the equaliser resets, so that a result still due is delivered in time for
    // them.
    if (mCurves->advance(atOnce, toneValues()))
        deliverCurves();
    // Makes process() begin the next block's budget as a first block.
    mPrimed = false;
    mMinimumPhaseEQ->reset();
    if (mLinearPhaseEQ)
        mLinearPhaseEQ->reset();
    mHighCut->reset();
    mLowCut->reset();
    for (const auto& channelSwitch : mSwitches)
        channelSwitch->reset();
    MRVAbstractDSP::reset();
}
