/*
 * Keeps the per-block bookkeeping that a node's process relies on. Incoming values are compared
 * with the stored ones, and differences are latched as flags beside the value. beginBlock
 * refreshes the listening flag and may clear the signal state; endBlock wipes the flags, so a node
 * has to read them before that. Sizes, rates and contexts are worked out once in the constructor,
 * and the contexts share one reset registry.
 */
#include "MRVAbstractDSP.h"

#include <algorithm>
#include <stdexcept>

namespace
{
unsigned toUnsigned(int count) { return count > 0 ? unsigned(count) : 0u; }
} // namespace

// The flags add up until endBlock: going from false to true and back in one block leaves started
// and stopped both set, with value false and previous true.
void MRVAbstractDSP::EdgeFlag::update(bool newValue)
{
    if (newValue == value)
        return;
    const bool old = value;
    previous = old;
    value = newValue;
    started |= newValue && !old;
    stopped |= old && !newValue;
    changed = true;
}

void MRVAbstractDSP::EdgeFlag::endBlock()
{
    changed = started = stopped = false;
    previous = value;
}

// An option of 4 with 512 samples at 48000 Hz gives 2048 samples at 192000 Hz inside and, divided
// back, 512 at 48000 Hz outside. The outer figures are computed from the inner members, so those
// must stay declared first in the class.
MRVAbstractDSP::MRVAbstractDSP(const HostConfig& config, unsigned option, const DspParameterInfo* parameterTable,
                               unsigned numParameters, unsigned numOutputValues, unsigned numMeterKinds,
                               ValueHook snapHook, ValueHook normaliseHook)
    : mInnerBlockSize(int(option != 0 ? option : 1) * config.maxBlockSize),
      mInnerSampleRate(double(option != 0 ? option : 1) * config.sampleRate),
      mOuterBlockSize(option != 0 ? mInnerBlockSize / int(option) : mInnerBlockSize),
      mOuterSampleRate(option != 0 ? mInnerSampleRate / option : config.sampleRate),
      mInnerRate(option != 0),
      mParameters(numParameters),
      mResetter(std::make_shared<MRVResetter>()),
      mConfig(config),
      mNumInputChannels(config.numInputChannels),
      mNumOutputChannels(config.numOutputChannels),
      mNumAuxInputChannels(config.numAuxInputChannels),
      mOption(option),
      mNumParameters(numParameters),
      mSnapHook(std::move(snapHook)),
      mNormaliseHook(std::move(normaliseHook)),
      mOutputValues(numOutputValues, 0.0f),
      mMeterHub(std::make_shared<MeterMessaging>(numMeterKinds))
{
    const unsigned inner = toUnsigned(mInnerBlockSize);
    const unsigned outer = toUnsigned(mOuterBlockSize);
    const unsigned mainChannels = toUnsigned(std::max(config.numInputChannels, config.numOutputChannels));
    mContextMain = {inner, mInnerSampleRate, mResetter, mainChannels};
    mContextInputs = {inner, mInnerSampleRate, mResetter, toUnsigned(config.numInputChannels)};
    mContextMono = {inner, mInnerSampleRate, mResetter, 1};
    mContextStereo = {inner, mInnerSampleRate, mResetter, 2};
    // Unlike the other four contexts, this one carries the outer size and rate.
    mContextHost = {outer, mOuterSampleRate, mResetter, mainChannels};

    // Every parameter starts at its default and counts as changed, so a node
    // sees all of them in its first block.
    for (unsigned i = 0; i < numParameters; ++i)
    {
        ParameterSlot& slot = mParameters[i];
        slot.value = slot.previous = parameterTable != nullptr ? parameterTable[i].defaultValue : 0.0f;
        slot.changed = true;
    }
}

MRVAbstractDSP::~MRVAbstractDSP() = default;

void MRVAbstractDSP::process(double* const*, double* const*, double* const*, unsigned, bool)
{
    throw std::runtime_error("Unimplemented 64-bit process function!");
}

void MRVAbstractDSP::reset()
{
    mResetter->resetAll();
    clearState();
}

void MRVAbstractDSP::beginBlock()
{
    mListening.update(mMeterHub != nullptr && mMeterHub->isEnabled());
    // endBlock wipes changed, so the clearing happens in the block where playback starts and is
    // not repeated while it goes on.
    if (mPlaying.changed && mPlaying.value && !mNonRealtime.load(std::memory_order_relaxed))
        clearState();
}

void MRVAbstractDSP::endBlock()
{
    for (ParameterSlot& slot : mParameters)
    {
        slot.changed = slot.wentUp = slot.wentDown = false;
        slot.previous = slot.value;
    }
    mPlaying.endBlock();
    mListening.endBlock();
    mTempoChanged = false;
}

void MRVAbstractDSP::takeBlockStateFrom(const MRVAbstractDSP& other)
{
    mParameters = other.mParameters; // equal sizes: copied in place
    mPpqPosition = other.mPpqPosition;
    mBpm = other.mBpm;
    mTempoChanged = other.mTempoChanged;
    mPlaying = other.mPlaying;
    mTimeInSeconds = other.mTimeInSeconds;
    mFrameRate = other.mFrameRate;
    mListening = other.mListening;
    setNonRealtime(other.isNonRealtime());
}

void MRVAbstractDSP::markEveryParameterChanged()
{
    // The direction flags stay as they are, since no value has moved.
    for (ParameterSlot& slot : mParameters)
        slot.changed = true;
}

void MRVAbstractDSP::setParameter(unsigned index, float value, bool snap)
{
    if (index >= mParameters.size())
        return;
    ParameterSlot& slot = mParameters[index];
    if (value == slot.value)
        return;
    if (snap)
    {
        value = mSnapHook(index, value);
        // Snapping can land on the stored value: with 3 stored and a hook that rounds, 3.2 becomes
        // 3 and no change is recorded.
        if (value == slot.value)
            return;
    }
    const float old = slot.value;
    // Two changes in one block, from 0 to 1 and then to 0.5, leave previous at 1 and both
    // direction flags set.
    slot.previous = old;
    slot.value = value;
    slot.wentUp |= value > old;
    slot.wentDown |= old > value;
    slot.changed = true;
}

void MRVAbstractDSP::setTempoAndPosition(double ppqPosition, double bpm)
{
    mTempoChanged = bpm != mBpm;
    mPpqPosition = ppqPosition;
    mBpm = bpm;
}

void MRVAbstractDSP::setLatencySamples(int samples)
{
    if (mLatencySet)
        return;
    mLatencySamples = samples;
    // The latency has a flag of its own because a first call with 0 must also fix it.
    mLatencySet = true;
}
