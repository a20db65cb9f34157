#pragma once
// The output meter's payload: one audio block. Built by the reader with the
// channel count and the longest block it expects; the producer copies blocks
// into it in place.

#include "MRVChannelBuffer.h"
#include "MeterData.h"

#include <algorithm>

namespace SharedMeterTypes
{
template <class T>
class MRVAudioBufferMeter : public MeterData
{
public:
    MRVAudioBufferMeter(unsigned numChannels, unsigned blockLength) : buffer(numChannels, blockLength) {}
    MRVAudioBufferMeter(const MRVAudioBufferMeter& other) : MeterData(other), buffer(other.buffer), numSamples(other.numSamples) {}
    MRVAudioBufferMeter& operator=(const MRVAudioBufferMeter&) = delete;

    // Copies as many samples as the buffer holds, with channel adaption.
    void copyFrom(const MRVChannelBuffer<T>& source, unsigned count)
    {
        numSamples = std::min(count, buffer.getNumSamples());
        buffer.copyFrom(source, numSamples);
    }
    void copyFrom(const MRVAudioBufferMeter& other) { copyFrom(other.buffer, other.numSamples); }

    MRVChannelBuffer<T> buffer;
    unsigned numSamples = 0;
};
} // namespace SharedMeterTypes
