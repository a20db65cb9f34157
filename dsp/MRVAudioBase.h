#pragma once
// Resettable bases that carry a building block's block size and sample rate,
// and for multichannel blocks its channel count.

#include "MRVAudioContext.h"
#include "MRVResetter.h"

class MRVAudioBase : public MRVResettable
{
public:
    explicit MRVAudioBase(const MRVAudioContext& context)
        : MRVResettable(context.resetter), mBlockSize(context.blockSize), mSampleRate(context.sampleRate)
    {
    }

    unsigned mBlockSize;
    double mSampleRate;
};

class MRVAudioBaseM : public MRVAudioBase
{
public:
    explicit MRVAudioBaseM(const MRVAudioContext& context)
        : MRVAudioBase(context), mNumChannels(context.numChannels)
    {
    }

    unsigned mNumChannels;
};
