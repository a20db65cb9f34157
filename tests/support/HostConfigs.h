#pragma once
// The host set-up a test or benchmark hands to a DSP chain or the DSP host:
// block size, sample rate and channels; everything else at its defaults.

#include "MRVAbstractDSP.h"

namespace mrvtest
{
inline MRVAbstractDSP::HostConfig hostConfig(unsigned maxBlockSize, double sampleRate, int channels = 2)
{
    MRVAbstractDSP::HostConfig config;
    config.maxBlockSize = int(maxBlockSize);
    config.sampleRate = sampleRate;
    config.numInputChannels = config.numOutputChannels = channels;
    return config;
}
} // namespace mrvtest
