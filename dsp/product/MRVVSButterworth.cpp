#include "MRVVSButterworth.h"

#include "Accelerate.h"
#include "MRVBackend.h"

#include <algorithm>
#include <cmath>

MRVAudioContext MRVVSButterworth::ownContext(const MRVAudioContext& context)
{
    return {context.blockSize, context.sampleRate, ownRegistry(), context.numChannels};
}

MRVVSButterworth::MRVVSButterworth(const MRVAudioContext& context, unsigned type)
    : MRVAudioBaseM(context),
      mType(type),
      mWorkA(context.blockSize, true),
      mWorkB(context.blockSize, true),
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
    const unsigned m = order < double(mMaxOrder) ? unsigned(std::max(order, 0.0)) : mMaxOrder - 1;
    const double fraction = std::min(order - double(m), 1.0);

    // Bank A holds the even order of the pair, so each bank keeps its order
    // when the slope crosses the whole order it carries.
    unsigned orderA = m, orderB = m + 1;
    double target = 1.0 - fraction;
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
    if (channel == 0)
        mOrderMix.advance(n);

    double* a = mWorkA.data();
    double* b = mWorkB.data();
    vDSP_vspdp(samples, 1, a, 1, n);
    std::copy_n(a, n, b);

    // Both banks always run so a bank fading in starts from current state.
    mBankA.channel(channel).process(a, n);
    mBankB.channel(channel).process(b, n);

    if (mOrderMix.isRamping())
    {
        vMRV_simd->vCrossfade(a, b, mOrderMix.mBuffer.data(), a, n);
    }
    else
    {
        const double w = mOrderMix.mCurrent;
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
