// One block of the product chain, in signal order.
#include "MRV0417DSP.h"

#include "Accelerate.h"
#include "MRV0417MeterChannels.h"
#include "MRVBackend.h"
#include "ParameterIndex.h"
#include "SharedMeterTypes.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// Multiplies samples by a smoother: per sample while it ramps, else by its
// value unless that is exactly 1.
void applyGain(const MRVEasingFloat<float>& gain, float* samples, unsigned n)
{
    if (gain.isRamping())
        vMRV_simd->vMul(gain.mBuffer.data(), samples, n);
    else if (gain.mCurrent != 1.0f)
        vMRV_simd->vsMul(samples, gain.mCurrent, samples, n);
}

// Channel adaption between channel arrays.
template <class From, class To, class Copy>
void adapt(const From* const* from, unsigned fromCount, To* const* to, unsigned toCount, unsigned n, Copy copy)
{
    if (fromCount == 1)
    {
        for (unsigned c = 0; c < toCount; ++c)
            copy(from[0], to[c], n);
        return;
    }
    for (unsigned c = 0; c < std::min(fromCount, toCount); ++c)
        copy(from[c], to[c], n);
}
// A channel outside the hub's keys would publish nothing, silently.
template <class T>
constexpr bool fitsHub(MeterChannel<T> channel)
{
    return channel.kind < MRV0417DSP::kNumMeterKinds && channel.index < MeterMessaging::numIndices;
}
static_assert(fitsHub(MRV0417MeterChannels::minimumPhaseKernel) && fitsHub(MRV0417MeterChannels::linearPhaseKernel)
              && fitsHub(MRV0417MeterChannels::hqFlag) && fitsHub(MRV0417MeterChannels::outputPeaks));
} // namespace

using namespace ParameterIndex;

MRVChannelBuffer<float>& MRV0417DSP::channelView(unsigned channel, unsigned n)
{
    mChannelView.mChannels[0] = mBlock.getChannel(channel);
    mChannelView.mNumSamples = mChannelView.mStride = n;
    return mChannelView;
}

void MRV0417DSP::updateGainsAndMode()
{
    if (!changed(masterGain) && !changed(processingMode) && !changed(processingModeListen))
        return;
    const float g = std::exp(value(masterGain) * 0.115129254758358f);
    const float dryGain = value(processingModeListen) == 1.0f ? 0.0f : 1.0f;
    const float mode = value(processingMode);
    int processed = -1; // every channel
    if (mode == 1.0f || mode == 3.0f)
        processed = 0;
    else if (mode == 2.0f || mode == 4.0f)
        processed = 1;

    for (unsigned c = 0; c < mSwitches.size(); ++c)
    {
        const bool isProcessed = processed < 0 || int(c) == processed;
        mSwitches[c]->requestState(isProcessed);
        mGains[c]->setTarget(isProcessed ? g : dryGain, 0.25f);
    }
    if (mMidSide)
        mMidSide->setOn(mode == 3.0f || mode == 4.0f);
}

bool MRV0417DSP::prepareCut(MRVVSButterworth& cut, MRVEasingFloat<float>& onOff, unsigned onIndex,
                            unsigned freqIndex, unsigned slopeIndex, unsigned n)
{
    if (changed(freqIndex) || changed(slopeIndex))
        cut.design(value(freqIndex), value(slopeIndex) / 6.0);
    if (changed(onIndex))
    {
        const float target = value(onIndex);
        const bool wasOff = onOff.mCurrent == 0.0f;
        onOff.setTarget(target, 0.25f);
        if (wasOff && target == 1.0f)
            cut.reset(); // fades in from silence, not from stale state
    }
    if (onOff.mCurrent == 0.0f && !onOff.isRamping())
    {
        // Skipped without an advance: clear the jump a reset left here, as an
        // advance would, or the first switch-on after a reset would not fade.
        onOff.mJumpNext = false;
        return false;
    }
    onOff.advance(n);
    return true;
}

void MRV0417DSP::runCut(MRVVSButterworth& cut, const MRVEasingFloat<float>& onOff, unsigned n)
{
    const unsigned channels = mBlock.getNumChannels();
    for (unsigned c = 0; c < channels; ++c)
        std::copy_n(mBlock.getChannel(c), n, mCutWork.getChannel(c));
    cut.processChannels(mCutWork.getChannels(), channels, n);
    for (unsigned c = 0; c < channels; ++c)
    {
        float* block = mBlock.getChannel(c);
        const float* work = mCutWork.getChannel(c);
        if (onOff.isRamping())
        {
            vMRV_simd->vCrossfade(work, block, onOff.mBuffer.data(), block, n);
            continue;
        }
        const float w = onOff.mCurrent;
        if (w == 1.0f)
            std::copy_n(work, n, block);
        else if (w != 0.0f)
            vDSP_vintb(block, 1, work, 1, &w, block, 1, n);
    }
}

void MRV0417DSP::runCuts(unsigned n)
{
    const bool high = prepareCut(*mHighCut, *mHighCutOn, highCutOn, highCutFreq, highCutSlope, n);
    const bool low = prepareCut(*mLowCut, *mLowCutOn, lowCutOn, lowCutFreq, lowCutSlope, n);
    const auto fullyOn = [](const MRVEasingFloat<float>& onOff) {
        return !onOff.isRamping() && onOff.mCurrent == 1.0f;
    };
    if (high && low && fullyOn(*mHighCutOn) && fullyOn(*mLowCutOn))
    {
        // Neither switch fades: each cut's output is the block itself.
        mHighCut->processCascade(*mLowCut, mBlock.getChannels(), mBlock.getNumChannels(), n);
        return;
    }
    if (high)
        runCut(*mHighCut, *mHighCutOn, n);
    if (low)
        runCut(*mLowCut, *mLowCutOn, n);
}

namespace
{
template <class ValueOf>
MRV0417ToneCurves::Values toneValuesOf(ValueOf value)
{
    return {value(bassOn),    value(bassFreq),   value(bassGain),   value(bassSlope),
            value(trebleOn),  value(trebleFreq), value(trebleGain), value(trebleSlope),
            value(masterAir), value(masterMix),  value(linearPhase)};
}
} // namespace

MRV0417ToneCurves::Values MRV0417DSP::toneValues() const
{
    return toneValuesOf([this](unsigned index) { return value(index); });
}

void MRV0417DSP::designAhead(const float* values)
{
    mAheadTone = toneValuesOf([values](unsigned index) { return values[index]; });
    // Every curve, as a first block requests them, and from nothing running:
    // the chain was just built or reset.
    mCurves->request(MRV0417ToneCurves::treble | MRV0417ToneCurves::bass | MRV0417ToneCurves::air
                     | (mHQ ? MRV0417ToneCurves::total : 0u));
    MRVWorkBudget atOnce;
    if (mCurves->advance(atOnce, mAheadTone))
        deliverCurves();
    mMinimumPhaseEQ->designAhead();
    if (mLinearPhaseEQ)
        mLinearPhaseEQ->designAhead();
    mDesignedAhead = true;
}

bool MRV0417DSP::toneDesignedAhead() const
{
    if (!mDesignedAhead)
        return false;
    // Bit for bit: the curves were computed from exactly these values.
    const MRV0417ToneCurves::Values now = toneValues();
    return std::memcmp(&now, &mAheadTone, sizeof now) == 0;
}

void MRV0417DSP::updateCurves()
{
    unsigned curves = 0;
    if (changed(trebleGain) || changed(trebleFreq) || changed(trebleSlope) || changed(trebleOn))
        curves |= MRV0417ToneCurves::treble;
    if (changed(bassGain) || changed(bassFreq) || changed(bassSlope) || changed(bassOn))
        curves |= MRV0417ToneCurves::bass;
    if (changed(masterAir) || changed(masterMix))
        curves |= MRV0417ToneCurves::air;
    if (mHQ && changed(linearPhase))
        curves |= MRV0417ToneCurves::total;
    // Designed ahead for exactly these values: the kernels wait, loaded, and
    // switch in in this block as if designed here. Otherwise the first block
    // designs everything from its values, as without a design ahead, so the
    // chain never depends on the values it was designed ahead for.
    if (toneDesignedAhead())
        curves = 0;
    mDesignedAhead = false;
    mCurves->request(curves);
    // The equalisers' designs and loads go first; new curves wait for them,
    // and they wait for nothing else, so neither starves the other.
    if (mMinimumPhaseEQ->hasDesignWork() || (mLinearPhaseEQ && mLinearPhaseEQ->hasDesignWork()))
        return;
    if (mCurves->advance(mBudget, toneValues()))
        deliverCurves();
}

void MRV0417DSP::deliverCurves()
{
    if (!mLinearPhaseEQ)
    {
        mMinimumPhaseEQ->setMagnitudeDb(mCurves->getTotal());
        return;
    }
    mMinimumPhaseEQ->setMagnitudeDb(mCurves->getMinimumPhaseShare());
    mLinearPhaseEQ->setMagnitudeDb(mCurves->getLinearPhaseShare());
}

void MRV0417DSP::publishDisplayData()
{
    MeterMessaging& hub = *getMeterHub();
    if (!hub.isEnabled())
        return;
    namespace Channels = MRV0417MeterChannels;
    hub.publish(Channels::hqFlag, SharedMeterTypes::DataPoint<bool>(mHQ));
    const double* minimum = mMinimumPhaseEQ->getKernel();
    hub.publishWith(Channels::minimumPhaseKernel, [minimum](SharedMeterTypes::DataArray<double>& item) {
        item.assign(minimum, Channels::kernelLength);
    });
    if (mLinearPhaseEQ)
    {
        const double* centre = mLinearPhaseEQ->getKernel() + mFFTSize / 2 - Channels::kernelLength / 2;
        hub.publishWith(Channels::linearPhaseKernel, [centre](SharedMeterTypes::DataArray<double>& item) {
            item.assign(centre, Channels::kernelLength);
        });
    }
}

void MRV0417DSP::publishOutputPeaks(unsigned n)
{
    MeterMessaging& hub = *getMeterHub();
    // Without a reader nothing is kept for a later one.
    if (!hub.isEnabled())
    {
        mOutputPeaks.clear();
        return;
    }
    mOutputPeaks.fold(mBlock.getChannels(), mBlock.getNumChannels(), n);
    // A full ring leaves the peaks folded here, for a later block's item.
    if (hub.offerWith(MRV0417MeterChannels::outputPeaks,
                      [this](SharedMeterTypes::PeakLevels& item) { item.copyFrom(mOutputPeaks); }))
        mOutputPeaks.clear();
}

void MRV0417DSP::runEqualisers(unsigned n)
{
    const unsigned channels = mBlock.getNumChannels();
    adapt(mBlock.getChannels(), channels, mFIRWork.getChannels(), mFIRWork.getNumChannels(), n,
          [](const float* a, double* b, unsigned k) { vDSP_vspdp(a, 1, b, 1, k); });
    bool touched = mMinimumPhaseEQ->processDouble(mFIRWork, n);
    if (mLinearPhaseEQ)
        touched = mLinearPhaseEQ->processDouble(mFIRWork, n) || touched;
    if (!touched)
        return; // identity minimum phase: the block is already the output
    adapt(mFIRWork.getChannels(), mFIRWork.getNumChannels(), mBlock.getChannels(), channels, n,
          [](const double* a, float* b, unsigned k) { vDSP_vdpsp(a, 1, b, 1, k); });
}

void MRV0417DSP::process(float* const* inputs, float* const* outputs, float* const*, unsigned numSamples, bool)
{
    const unsigned n = std::min(numSamples, unsigned(mInnerBlockSize));
    if (n == 0)
        return;
    const unsigned channels = mBlock.getNumChannels();
    for (unsigned c = 0; c < channels; ++c)
        mBlock.mChannels[c] = inputs[c];
    mBlock.mNumSamples = mBlock.mStride = n;
    mBudget.beginBlock(n, !mPrimed);

    updateGainsAndMode();
    if (mMidSide)
        mMidSide->encode(mBlock.getChannels(), channels, n);
    for (unsigned c = 0; c < channels; ++c)
        mSwitches[c]->processInput(channelView(c, n), n);

    runCuts(n);
    updateCurves();
    publishDisplayData();
    runEqualisers(n);

    for (unsigned c = 0; c < channels; ++c)
    {
        mSwitches[c]->processOutput(channelView(c, n), n, unsigned(mLatency));
        mGains[c]->advance(n);
        applyGain(*mGains[c], mBlock.getChannel(c), n);
    }
    if (mMidSide)
        mMidSide->decode(mBlock.getChannels(), channels, n);

    publishOutputPeaks(n);

    const unsigned outChannels = mOutput.getNumChannels();
    adapt(mBlock.getChannels(), channels, outputs, outChannels, n, [](const float* a, float* b, unsigned k) {
        if (a != b)
            std::copy_n(a, k, b);
    });
    mPrimed = true;
}
