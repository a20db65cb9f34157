#pragma once
// A multichannel delay line over a sliding window of the most recent
// (latency + block size) samples. Reads return the samples that end D samples
// before the end of the most recent write; every span is contiguous thanks to
// the ring's mirrored layout. Allocates only in setup.

#include "MRVArray.h"
#include "MRVChannelBuffer.h"
#include "MRVCircularBuffer.h"

#include <memory>

template <class T>
class MRVDelay
{
public:
    MRVDelay() = default;
    MRVDelay(unsigned numChannels, unsigned blockSize, unsigned latency) { setup(numChannels, blockSize, latency); }
    virtual ~MRVDelay() = default;

    void setup(unsigned numChannels, unsigned blockSize, unsigned latency);

    // Empties the line; reads return silence until it is written again.
    virtual void clear();
    // Fills the whole line with value.
    virtual void fill(T value);
    // Appends numSamples samples of every channel (the buffer has at least as
    // many channels as the line).
    virtual void write(const MRVChannelBuffer<T>& buffer, unsigned numSamples);
    // Appends numSamples samples to a one-channel line.
    virtual void writeChannel(const T* samples, unsigned numSamples);
    // For every channel both have, the numSamples samples ending `delay`
    // samples before the end of the most recent write.
    virtual void read(unsigned delay, MRVChannelBuffer<T>& output, unsigned numSamples);
    virtual void readPerChannel(const unsigned* delays, MRVChannelBuffer<T>& output, unsigned numSamples);
    virtual void readChannel(unsigned delay, MRVArray<T>& output, unsigned numSamples);
    virtual void readChannelTo(unsigned delay, T* output, unsigned numSamples);
    // output[k] = source[trunc(k − delays[k] + base − offset)]; the caller keeps
    // every index inside source.
    virtual void readModulated(const T* source, const T* delays, T* output, unsigned numSamples, T base);
    // Copies numSamples samples starting at (length − delay − offset) of data,
    // where data starts at the read position and length reaches the start of
    // the most recent write.
    virtual void copyDelayed(const T* data, unsigned length, unsigned delay, T* output, unsigned numSamples);

    unsigned getCapacity() const { return mRing ? mRing->mCapacity : 0; }

    unsigned mOffset = 0;
    std::unique_ptr<MRVCircularBuffer<T>> mRing;
    MRVArray<T> mScratch;
    bool mReady = false;

private:
    void readChannelInto(unsigned channel, unsigned delay, T* output, unsigned numSamples);
};

extern template class MRVDelay<float>;
