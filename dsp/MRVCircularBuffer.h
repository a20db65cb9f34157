#pragma once
// A multichannel ring in which every sample is stored twice (at p and p + K),
// so that any run of up to the capacity K is one contiguous span.
//
// Queue mode: a write that does not fit whole is refused. Sliding mode: the
// ring starts full of zeros and each write first drops as many of the oldest
// samples as it brings, so it always keeps the most recent K samples.
//
// Readers take spans directly at mReadPosition (the oldest unread sample) and
// mLastWritePosition (the most recent block) and account for what they consume
// with consume(). Allocates only in the constructor.

#include "MRVArray.h"

#include <vector>

template <class T>
class MRVCircularBuffer
{
public:
    MRVCircularBuffer(unsigned numChannels, unsigned capacity, bool sliding);

    // Writes numSamples samples of each channel from source[channel] + sourceOffset.
    bool write(const T* const* source, unsigned sourceOffset, unsigned numSamples);
    // The same, every written sample equal to value.
    bool writeValue(unsigned numSamples, T value);

    // Marks min(fill, numSamples) of the oldest samples as read.
    void consume(unsigned numSamples);

    // Positions and fill back to 0; a sliding ring is zeroed and full again.
    void reset();

    // The contiguous 2K-sample storage of a channel.
    T* channelData(unsigned channel) { return mData[channel].data(); }
    const T* channelData(unsigned channel) const { return mData[channel].data(); }

    unsigned mNumChannels;
    unsigned mCapacity;
    bool mSliding;
    unsigned mReadPosition = 0;
    unsigned mLastWritePosition = 0;
    unsigned mWritePosition = 0;
    unsigned mFill = 0;
    std::vector<MRVArray<T>> mData;

private:
    template <class WriteSpan>
    bool writeWith(unsigned numSamples, WriteSpan&& writeSpan);
};

extern template class MRVCircularBuffer<float>;
extern template class MRVCircularBuffer<double>;
