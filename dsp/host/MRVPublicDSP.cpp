/*
 * Wraps a processing chain for the host, running it at the host rate or, in HQ mode, between
 * sample-rate converters at a multiple of it. Two chains exist so that one can take over from the
 * other behind a fade. processBlock() cuts host audio into pieces no longer than the configured
 * block, copies the input into owned buffers and points mOutput at host memory; process() then
 * settles swaps and gain targets before any sample is scaled. Both signal paths work in place on
 * those buffers, so their steps depend on order: bypass input, fade, pre-gain, chain, post-gain,
 * bypass output, fade.
 */
#include "MRVPublicDSP.h"

#include "MRV0417DSP.h"
#include "MRVBackend.h"
#include "MRVDazFtzSentry.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace
{
// Negative host counts become 0; a bare cast would turn −1 into 4294967295.
unsigned count(int value) { return value > 0 ? unsigned(value) : 0u; }

// Multiplies every channel by a smoother: per sample while it ramps, else by
// its output unless that is exactly 1.
void applyEasing(const MRVEasingFloat<float>& easing, const MRVChannelBuffer<float>& buffer, unsigned n)
{
    for (unsigned c = 0; c < buffer.getNumChannels(); ++c)
    {
        // Callers advance the smoother by n first, so one set of ramp values scales every channel
        // alike.
        if (easing.isRamping())
            vMRV_simd->vMul(easing.mBuffer.data(), buffer.getChannel(c), n);
        else if (easing.mOutput != 1.0f)
            vMRV_simd->vsMul(buffer.getChannel(c), easing.mOutput, buffer.getChannel(c), n);
    }
}

// A ramp counts whatever mOutput holds, since values within the block may differ from it.
bool fadeInEffect(const MRVEasingFloat<float>& fade) { return fade.isRamping() || fade.mOutput != 1.0f; }

std::unique_ptr<MRVEasingFloat<float>> makeGain(unsigned block, double rate)
{
    auto gain = std::make_unique<MRVEasingFloat<float>>(MRVAudioContext{block, rate, nullptr, 1});
    gain->mRange = 12.0f;
    gain->mMaxStep = float(240.0 / rate); // 12 dB in 50 ms
    // The ramp runs in decibels and is converted afterwards: at 48000 Hz a step is 0.005 dB, so 12
    // dB takes 2400 samples.
    gain->addTransform(MRVEasingFloat<float>::decibelsToGain);
    gain->setNow(0.0f); // 0 dB: unity gain
    return gain;
}
} // namespace

MRVPublicDSP::MRVPublicDSP(const MRVAbstractDSP::HostConfig& config, bool hqRequested, ChainBuilder builder)
    : mConfig(config), mChainBuilder(std::move(builder))
{
    const unsigned block = count(config.maxBlockSize);
    const unsigned inputs = count(config.numInputChannels);
    const unsigned aux = count(config.numAuxInputChannels);
    const unsigned outputs = count(config.numOutputChannels);
    const double rate = config.sampleRate;
    const double innerRate = double(mOversamplingFactor) * rate;
    const unsigned innerBlock = mOversamplingFactor * block;

    mActive = buildChain(false);
    mUpcoming = mActive;

    mInputConverter.setup(&block, nullptr, inputs, 0, 0, rate, innerRate);
    if (aux > 0)
        mAuxConverter.setup(&block, nullptr, aux, 0, 0, rate, innerRate);
    // The input converter's latency is in inner-rate samples, hence the division; the output
    // converter's, added below, is already at the host rate. Both must be known before latencyOf()
    // is asked about a chain running at the inner rate.
    mConverterLatency = mInputConverter.getLatency() / double(mOversamplingFactor);
    mOutputConverter.setup(&innerBlock, nullptr, outputs, 0, 0, innerRate, rate);
    mConverterLatency += mOutputConverter.getLatency();

    mUpcoming = buildChain(true);
    const unsigned maxLatency = std::max(latencyOf(*mActive), latencyOf(*mUpcoming));

    mInnerInput = MRVChannelBuffer<float>(inputs + aux, innerBlock);
    mInnerOutput = MRVChannelBuffer<float>(outputs, innerBlock);
    mInnerMainInput = MRVChannelBuffer<float>(inputs);
    // Views, not copies: main channels come first in the shared buffer and aux channels follow, so
    // one pass over the whole buffer reaches both.
    mInnerMainInput.makeView(mInnerInput, 0, inputs);
    if (aux > 0)
    {
        mInnerAuxInput = MRVChannelBuffer<float>(aux);
        mInnerAuxInput.makeView(mInnerInput, inputs, inputs + aux);
    }

    mSwapFade = std::make_unique<MRVEasingFloat<float>>(MRVAudioContext{block, rate, nullptr, 1});
    mSwapFade->mRange = 1.0f;
    // At 48000 Hz this is 1/2400 per sample, the full way from 0 to 1 in 2400 samples.
    mSwapFade->mMaxStep = float(20.0 / rate); // 50 ms
    mSwapFade->setNow(1.0f);
    mSwapFade->mLowerLimit = 0.0f;
    mSwapFade->mHasLowerLimit = true;
    mSwapFade->mUpperLimit = 1.0f;
    mSwapFade->mHasUpperLimit = true;

    mUpcomingReady.exchange(true);
    mHQActive.exchange(false);
    mHQRequested.exchange(hqRequested);
    mSwapPending.exchange(hqRequested);
    swapInUpcomingDSP(false, false);
    // Read after the swap call, so it describes whichever chain is active now. Both latencies
    // start equal, so getReportedLatency() gives the same answer through either branch.
    mActiveLatency.exchange(latencyOf(*mActive));
    mUpcomingLatency.exchange(mActiveLatency.load());

    mInput = MRVChannelBuffer<float>(inputs + aux, block);
    // Given no length: processBlock() points its channels into the host's buffers for each piece.
    mOutput = MRVChannelBuffer<float>(outputs);
    mMainInput = MRVChannelBuffer<float>(inputs);
    mMainInput.makeView(mInput, 0, inputs);
    if (aux > 0)
    {
        mAuxInput = MRVChannelBuffer<float>(aux);
        mAuxInput.makeView(mInput, inputs, inputs + aux);
    }
    mBuildValues.resize(mActive->parameterSlots().size());
    // Sized for the larger of the two chains' latencies, because processOutput() is later passed
    // that of whichever chain is active.
    mBypass = std::make_unique<MRVBypassMixer>(outputs, block, maxLatency, &rate);
    mPreGain = makeGain(block, rate);
    mPostGain = makeGain(block, rate);
}

MRVPublicDSP::~MRVPublicDSP() = default;

std::shared_ptr<MRVAbstractDSP> MRVPublicDSP::buildChain(bool hq) const
{
    // The option is 0 for the host-rate chain and the oversampling factor for the HQ one.
    const unsigned option = hq ? mOversamplingFactor : 0u;
    std::shared_ptr<MRVAbstractDSP> chain =
        mChainBuilder ? mChainBuilder(mConfig, option) : std::make_shared<MRV0417DSP>(mConfig, option);
    chain->reset();
    return chain;
}

unsigned MRVPublicDSP::latencyOf(const MRVAbstractDSP& chain) const
{
    double latency = double(std::max(chain.getLatencySamples(), 0));
    // Truncated once, after the sum: with a factor of 2, a chain latency of 101 and 30.5 for the
    // converters, 50.5 + 30.5 gives 81, where truncating each part would give 80.
    if (chain.runsAtInnerRate())
        latency = std::trunc(latency / double(mOversamplingFactor) + mConverterLatency);
    return unsigned(latency);
}

unsigned MRVPublicDSP::getReportedLatency() const
{
    // A ready, pending chain's latency is reported before the swap itself happens.
    return mSwapPending.load() && mUpcomingReady.load() ? mUpcomingLatency.load() : mActiveLatency.load();
}

void MRVPublicDSP::handleParameterLink(KelMetaParameter& follower, KelMetaParameter& leader)
{
    mActive->handleParameterLink(follower, leader);
}

void MRVPublicDSP::setPlaying(bool playing) { mActive->setPlaying(playing); }

void MRVPublicDSP::setNonRealtime(bool nonRealtime)
{
    mNonRealtime = nonRealtime;
    mActive->setNonRealtime(nonRealtime);
}

float MRVPublicDSP::slotValue(unsigned index, float value) const
{
    // Any layout but stereo in and stereo out forces this parameter to 0. setParameter() and
    // designAhead() both come through here, so a design made ahead uses the value the chain will
    // later be given.
    if (index == ParameterIndex::processingMode && !(mConfig.numInputChannels == 2 && mConfig.numOutputChannels == 2))
        return 0.0f;
    return value;
}

void MRVPublicDSP::designAhead(const std::vector<float>& values)
{
    std::vector<float> slots(mActive->parameterSlots().size());
    // Surplus values are ignored and slots without a value stay 0.
    for (unsigned i = 0; i < std::min(values.size(), slots.size()); ++i)
        slots[i] = slotValue(i, values[i]);
    mActive->designAhead(slots.data());
    // Skipped when both pointers name one chain, which would be asked twice, and until the
    // upcoming chain is flagged ready.
    if (mUpcoming && mUpcoming != mActive && mUpcomingReady.load())
        mUpcoming->designAhead(slots.data());
}

void MRVPublicDSP::setParameter(unsigned index, float value, bool snap)
{
    value = slotValue(index, value);
    mActive->setParameter(index, value, snap);
    if (index == ParameterIndex::hqMode)
        decideHQ();
}

void MRVPublicDSP::resetConverters(bool hqOnly)
{
    // With hqOnly set, the converters keep their state unless HQ is requested.
    if (hqOnly && !mHQRequested.load())
        return;
    mInputConverter.clearState();
    if (mConfig.numAuxInputChannels > 0)
        mAuxConverter.clearState();
    mOutputConverter.clearState();
}

void MRVPublicDSP::reset()
{
    // The worker must be idle before the state below is touched.
    mWorker.waitUntilIdle();
    mAudioStarted = false;
    resetConverters(false);
    swapInUpcomingDSP(false, true);
    mBypass->reset();
    mPreGain->mJumpNext = true;
    mPostGain->mJumpNext = true;
    // Last, so it reaches the chain that the swap call left active.
    mActive->reset();
}

void MRVPublicDSP::processBlock(const MRVChannelBuffer<float>& input, MRVChannelBuffer<float>& output,
                                unsigned numSamples)
{
    const unsigned block = std::max(count(mConfig.maxBlockSize), 1u);
    const unsigned inputs = mMainInput.getNumChannels();
    const unsigned hostInputs = input.getNumChannels();
    const unsigned outputs = std::min(mOutput.getNumChannels(), output.getNumChannels());
    for (unsigned offset = 0; offset < numSamples; offset += block)
    {
        // With a maximum of 512, 1200 samples run as 512, 512 and 176.
        const unsigned n = std::min(block, numSamples - offset);
        if (hostInputs == 1)
        {
            // A mono input feeds every main channel. Each piece is copied before any output of it
            // is written, so host input and output may share memory.
            for (unsigned c = 0; c < inputs; ++c)
                std::copy_n(input.getChannel(0) + offset, n, mMainInput.getChannel(c));
        }
        else
        {
            for (unsigned c = 0; c < std::min(inputs, hostInputs); ++c)
                std::copy_n(input.getChannel(c) + offset, n, mMainInput.getChannel(c));
        }
        for (unsigned c = 0; c < outputs; ++c)
            mOutput.mChannels[c] = output.getChannel(c) + offset;
        mOutput.mStride = mOutput.mNumSamples = n;
        process(n);
    }
}

void MRVPublicDSP::updateGainsAndBypass()
{
    const std::vector<MRVAbstractDSP::ParameterSlot>& s = mActive->parameterSlots();
    const float power = s[ParameterIndex::masterOnOff].value;
    if (s[ParameterIndex::masterOnOff].changed)
    {
        mBypass->requestState(power != 0.0f);
        // Multiplying the decibel value by power makes the target 0 dB, unity gain, when the power
        // is 0. A change of either parameter therefore has to set the target again.
        mPreGain->setTarget(power * s[ParameterIndex::preprocessInputGain].value, 0.25f);
    }
    else if (s[ParameterIndex::preprocessInputGain].changed)
    {
        mPreGain->setTarget(power * s[ParameterIndex::preprocessInputGain].value, 0.25f);
    }
    if (s[ParameterIndex::postprocessOutputGain].changed || s[ParameterIndex::masterOnOff].changed)
        mPostGain->setTarget(s[ParameterIndex::postprocessOutputGain].value * power, 0.25f);
}

void MRVPublicDSP::process(unsigned n)
{
    const vMRV_dazftzSentry denormals;
    if (mNonRealtime)
        finishSwapNow();
    followAfterSwap();
    updateGainsAndBypass();
    mAudioStarted = true;
    // Must precede the fade and pre-gain, which overwrite mMainInput in place.
    mBypass->processInput(mMainInput, n);
    swapInUpcomingDSP(true, true);
    mActive->beginBlock();
    // Advanced once per piece, after any swap; the input and output fades then use the same
    // values.
    mSwapFade->advance(n);
    if (mHQActive.load())
        processConverted(n);
    else
        processHostRate(n);
    mActive->endBlock();
}

void MRVPublicDSP::processHostRate(unsigned n)
{
    // Fades main and aux together through the shared buffer, whereas the pre-gain below touches
    // the main channels only.
    if (fadeInEffect(*mSwapFade))
        applyEasing(*mSwapFade, mInput, n);
    mPreGain->advance(n);
    applyEasing(*mPreGain, mMainInput, n);
    float* const* aux = mAuxInput.getNumChannels() > 0 ? mAuxInput.getChannels() : nullptr;
    mActive->process(mMainInput.getChannels(), mOutput.getChannels(), aux, n, false);
    mActive->postProcess(mOutput.getChannels(), n);
    mPostGain->advance(n);
    applyEasing(*mPostGain, mOutput, n);
    mBypass->processOutput(mOutput, n, mActiveLatency.load());
    // After the bypass mixer, so the fade covers the bypassed signal too.
    if (fadeInEffect(*mSwapFade))
        applyEasing(*mSwapFade, mOutput, n);
}

void MRVPublicDSP::processConverted(unsigned n)
{
    if (fadeInEffect(*mSwapFade))
        applyEasing(*mSwapFade, mInput, n);
    mPreGain->advance(n);
    applyEasing(*mPreGain, mMainInput, n);

    unsigned produced = 0;
    // If setup failed or n exceeds the converter's capacity, nothing is converted and this step
    // leaves produced at 0.
    if (mInputConverter.mSetupSuccess && mInputConverter.mMaxSourceLength >= n)
        mInputConverter.processSrc(mMainInput, n, mInnerMainInput, &produced);
    // Writes its count over the main converter's; both were set up with the same block and rates.
    if (mConfig.numAuxInputChannels > 0 && mAuxConverter.mSetupSuccess && mAuxConverter.mMaxSourceLength >= n)
        mAuxConverter.processSrc(mAuxInput, n, mInnerAuxInput, &produced);
    float* const* aux = mInnerAuxInput.getNumChannels() > 0 ? mInnerAuxInput.getChannels() : nullptr;
    mActive->process(mInnerMainInput.getChannels(), mInnerOutput.getChannels(), aux, produced, false);
    unsigned delivered = produced;
    if (mOutputConverter.mSetupSuccess && mOutputConverter.mMaxSourceLength >= produced)
        mOutputConverter.processSrc(mInnerOutput, produced, mOutput, &delivered);
    // Runs on the converted output, so it works at the host rate as in processHostRate().
    mActive->postProcess(mOutput.getChannels(), delivered);

    mPostGain->advance(n);
    applyEasing(*mPostGain, mOutput, n);
    mBypass->processOutput(mOutput, n, mActiveLatency.load());
    if (fadeInEffect(*mSwapFade))
        applyEasing(*mSwapFade, mOutput, std::min(delivered, n));
}
