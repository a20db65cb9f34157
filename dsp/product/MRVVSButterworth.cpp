/*
 * Runs each signal through two filter banks of neighbouring whole orders and blends their outputs
 * by a smoothed weight. design sets the banks and the weight's target; the process methods then
 * advance the weight once per block, filter double-precision copies and write the blend back as
 * float. Stereo blocks with settled banks take a pass over four lanes, and two cuts in series can
 * share a single pass. The public methods advance the weight and the Advanced ones do not, so an
 * Advanced method may only run after its weight has moved for the block.
 */
#include "MRVVSButterworth.h"

#include "Accelerate.h"
#include "MRVBackend.h"
#include "MRVBiquadLanes.h"
#include "MRVCutCascade.h"

#include <algorithm>
#include <iterator>
#include <cmath>

MRVAudioContext MRVVSButterworth::ownContext(const MRVAudioContext& context)
{
    // The order mix and both banks keep the caller's block size, rate and channel count but take
    // the registry from ownRegistry() instead of the caller's.
    return {context.blockSize, context.sampleRate, ownRegistry(), context.numChannels};
}

MRVVSButterworth::MRVVSButterworth(const MRVAudioContext& context, unsigned type)
    : MRVAudioBaseM(context),
      mType(type),
      mWorkA(context.blockSize, true),
      mWorkB(context.blockSize, true),
      mWorkA1(context.blockSize, true),
      mWorkB1(context.blockSize, true),
      mOrderMix(ownContext(context)),
      mBankA(ownContext(context)),
      mBankB(ownContext(context))
{
    mOrderMix.mRange = 1.0;
    mOrderMix.mMaxStep = 6.666666666666667 / context.sampleRate; // 150 ms full swing
    mOrderMix.mJumpNext = true;
}

void MRVVSButterworth::design(double frequency, double order)
{
    // m stops at 7 so that m + 1 never exceeds order 8: an order of 8 or more gives m = 7 and a
    // fraction of 1, which is all of the order 8 bank.
    const unsigned m = order < double(mMaxOrder) ? unsigned(std::max(order, 0.0)) : mMaxOrder - 1;
    const double fraction = std::min(order - double(m), 1.0);

    // Bank A holds the even order of the pair, so each bank keeps its order
    // when the slope crosses the whole order it carries.
    unsigned orderA = m, orderB = m + 1;
    double target = 1.0 - fraction;
    // The weight stays continuous across a whole order: 3.9 gives A = 4, B = 3 and a weight of 0.9
    // for A, while 4.1 gives A = 4, B = 5 and again 0.9.
    if (m % 2 == 1)
    {
        orderA = m + 1;
        orderB = m;
        target = fraction;
    }
    mBankA.design(mType, frequency, orderA);
    mBankB.design(mType, frequency, orderB);
    mOrderMix.setTarget(target, 0.25);
}

void MRVVSButterworth::process(float* samples, unsigned channel, unsigned n)
{
    // The ramp in mOrderMix covers the whole block, so later channels read the one channel 0
    // produced; advancing per channel would give them different weights.
    if (channel == 0)
        mOrderMix.advance(n);
    processAdvanced(samples, channel, n);
}

void MRVVSButterworth::processAdvanced(float* samples, unsigned channel, unsigned n)
{
    double* a = mWorkA.data();
    double* b = mWorkB.data();
    vDSP_vspdp(samples, 1, a, 1, n);
    std::copy_n(a, n, b);

    // Both banks always run so a bank fading in starts from current state.
    mBankA.channel(channel).process(a, n);
    mBankB.channel(channel).process(b, n);

    mixBanks(a, b, samples, n);
}

bool MRVVSButterworth::banksRunActiveOnly(unsigned numChannels) const
{
    // The size test comes first because the loop below indexes mFilters directly. One filter that
    // does not run active only rules out the lane path for the whole block.
    for (const MRVBiquadM* bank : {&mBankA, &mBankB})
    {
        if (bank->mFilters.size() < numChannels)
            return false;
        for (unsigned c = 0; c < numChannels; ++c)
            if (!bank->mFilters[c]->runsActiveOnly())
                return false;
    }
    return true;
}

void MRVVSButterworth::fillLanes(MRVBiquadLane (&lanes)[4], double* const (&samples)[4])
{
    // This order, A and B of channel 0 and then A and B of channel 1, has to match the order of
    // the sample pointers the callers pass.
    MRVBiquad<double>* filters[4] = {&mBankA.channel(0), &mBankB.channel(0), &mBankA.channel(1), &mBankB.channel(1)};
    for (unsigned l = 0; l < 4; ++l)
    {
        vMRV_biquad::Vectorized<double>& active = filters[l]->mActive;
        // A lane points at the filter's own coefficients and delays rather than copies, so the
        // filter's state carries over between lane passes and ordinary ones.
        lanes[l] = {samples[l], active.mCoefficients.data(), active.mDelays.data(), active.mNumSections};
    }
}

// Closes the block on all four filters; it has to follow each pass over lanes that fillLanes set
// up.
void MRVVSButterworth::endLanes()
{
    for (MRVBiquadM* bank : {&mBankA, &mBankB})
        for (unsigned c = 0; c < 2; ++c)
            bank->channel(c).endActiveOnlyBlock();
}

void MRVVSButterworth::processChannels(float* const* channels, unsigned numChannels, unsigned n)
{
    mOrderMix.advance(n);
    processChannelsAdvanced(channels, numChannels, n);
}

void MRVVSButterworth::processChannelsAdvanced(float* const* channels, unsigned numChannels, unsigned n)
{
    if (numChannels != 2 || !banksRunActiveOnly(2))
    {
        for (unsigned c = 0; c < numChannels; ++c)
            processAdvanced(channels[c], c, n);
        return;
    }

    // The four lanes run at the same time, so each channel needs its own pair of buffers here,
    // where the channel by channel path can share one pair.
    double* a[2] = {mWorkA.data(), mWorkA1.data()};
    double* b[2] = {mWorkB.data(), mWorkB1.data()};
    for (unsigned c = 0; c < 2; ++c)
    {
        vDSP_vspdp(channels[c], 1, a[c], 1, n);
        std::copy_n(a[c], n, b[c]);
    }
    MRVBiquadLane lanes[4];
    fillLanes(lanes, {a[0], b[0], a[1], b[1]});
    MRVBiquadLanes::process(lanes, n, MRVBiquadLanes::backendFuses());
    endLanes();

    for (unsigned c = 0; c < 2; ++c)
        mixBanks(a[c], b[c], channels[c], n);
}

void MRVVSButterworth::processCascade(MRVVSButterworth& next, float* const* channels, unsigned numChannels, unsigned n)
{
    mOrderMix.advance(n);
    next.mOrderMix.advance(n);
    MRVCutCascadeStage stages[2];
    // A single weight per cut is passed to the joint pass, so both order mixes must hold still.
    // The pointer stays null otherwise, and flavour() may return null as well.
    const MRVCutCascade::Flavour onePass = numChannels == 2 && banksRunActiveOnly(2) && next.banksRunActiveOnly(2)
                                                   && !mOrderMix.isRamping() && !next.mOrderMix.isRamping()
                                               ? MRVCutCascade::flavour()
                                               : nullptr;
    bool oneVector = onePass != nullptr;
    if (oneVector)
    {
        // The sample pointers are null because the joint pass takes the channels directly; the
        // lanes only supply coefficients, delays and section counts. Each cut must have at least
        // one lane with sections to go on.
        fillLanes(stages[0].lanes, {nullptr, nullptr, nullptr, nullptr});
        next.fillLanes(stages[1].lanes, {nullptr, nullptr, nullptr, nullptr});
        for (const MRVCutCascadeStage& stage : stages)
            oneVector = oneVector && std::any_of(std::begin(stage.lanes), std::end(stage.lanes),
                                                 [](const MRVBiquadLane& lane) { return lane.sections > 0; });
    }
    if (!oneVector)
    {
        // Both weights have already advanced above, so the fallback calls the Advanced methods;
        // processChannels would move them a second time in the same block.
        processChannelsAdvanced(channels, numChannels, n);
        next.processChannelsAdvanced(channels, numChannels, n);
        return;
    }

    stages[0].weightA = mOrderMix.mCurrent;
    stages[1].weightA = next.mOrderMix.mCurrent;
    onePass(stages[0], stages[1], channels, n);
    endLanes();
    next.endLanes();
}

void MRVVSButterworth::mixBanks(double* a, const double* b, float* samples, unsigned n)
{
    if (mOrderMix.isRamping())
    {
        vMRV_simd->vCrossfade(a, b, mOrderMix.mBuffer.data(), a, n);
    }
    else
    {
        const double w = mOrderMix.mCurrent;
        // At a settled weight of 0 the result is bank B alone, and at 1 it is already in a, so
        // nothing is done. In between, w = 0.75 with a = 1 and b = 2 gives 1 + 0.25 · 1 = 1.25.
        if (w == 0.0)
            std::copy_n(b, n, a);
        else if (w != 1.0)
        {
            const double bWeight = 1.0 - w; // a + (1 − w)(b − a) = w·a + (1 − w)·b
            vDSP_vintbD(a, 1, b, 1, &bWeight, a, 1, n);
        }
    }
    vDSP_vdpsp(a, 1, samples, 1, n);
}
