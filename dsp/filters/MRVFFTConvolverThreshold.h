#pragma once
// The direct/FFT switch point of the block convolver: calls producing fewer
// outputs than this use the direct form. It is computed once per kernel from a
// cost model of both forms; a negative value (as a signed number) means the
// direct form always wins, because the comparison is made unsigned.

#include <cstdint>

// halfFrame: B, new input samples per FFT frame; kernelLength: K taps.
int32_t fftConvolverThresholdDouble(unsigned halfFrame, unsigned kernelLength);
int32_t fftConvolverThresholdFloat(unsigned halfFrame, unsigned kernelLength);

template <typename T>
int32_t fftConvolverThreshold(unsigned halfFrame, unsigned kernelLength)
{
    if constexpr (sizeof(T) == sizeof(float))
        return fftConvolverThresholdFloat(halfFrame, kernelLength);
    else
        return fftConvolverThresholdDouble(halfFrame, kernelLength);
}

// The decision itself: one unsigned comparison.
inline bool fftConvolverUsesDirect(unsigned numOutputs, int32_t threshold)
{
    return numOutputs < static_cast<uint32_t>(threshold);
}
