#pragma once

#include "MRVBackend.h"
#include "MRVChannelBuffer.h"

// Zeroes the first numSamples samples of every channel of buffer.
template <typename T>
void zeroChannels(const MRVChannelBuffer<T>& buffer, unsigned numSamples)
{
    for (unsigned c = 0; c < buffer.getNumChannels(); ++c)
        vMRV_simd->vClr(buffer.getChannel(c), numSamples);
}
