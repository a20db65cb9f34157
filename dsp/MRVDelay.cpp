/*
 * The line keeps no positions of its own: each read works out where the newest block starts from
 * the ring's read and last write positions, then steps back by the delay plus mOffset. All ring
 * reads pass through readChannelInto and the virtual copyDelayed, so overriding copyDelayed
 * changes every one of them. readModulated stands apart, indexing a source given by the caller and
 * using only mScratch.
 */
#include "MRVDelay.h"

#include "MRVBackend.h"
#include "MRVPlatformOps.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <new>

template <class T>
void MRVDelay<T>::setup(unsigned numChannels, unsigned blockSize, unsigned latency)
{
    // Room for the newest block plus the latency before it: after a full block is written, a delay
    // of up to latency samples still finds its whole span in the ring.
    const uint64_t capacity = uint64_t(latency) + blockSize;
    if (capacity > std::numeric_limits<unsigned>::max())
        throw std::bad_alloc();
    mScratch = MRVArray<T>(blockSize, true);
    mRing = std::make_unique<MRVCircularBuffer<T>>(numChannels, unsigned(capacity), true);
    mReady = true;
}

template <class T>
void MRVDelay<T>::clear()
{
    if (mRing)
        mRing->reset();
}

template <class T>
void MRVDelay<T>::fill(T value)
{
    // Writing exactly the capacity drops every older sample, so no delay can reach past the fill.
    if (mRing)
        mRing->writeValue(mRing->mCapacity, value);
}

template <class T>
void MRVDelay<T>::write(const MRVChannelBuffer<T>& buffer, unsigned numSamples)
{
    if (mRing && buffer.getNumChannels() >= mRing->mNumChannels)
        mRing->write(buffer.getChannels(), 0, numSamples);
}

template <class T>
void MRVDelay<T>::writeChannel(const T* samples, unsigned numSamples)
{
    // The address of the pointer serves as a channel array with one entry, which is why the line
    // must have exactly one channel.
    if (mRing && mRing->mNumChannels == 1)
        mRing->write(&samples, 0, numSamples);
}

template <class T>
void MRVDelay<T>::copyDelayed(const T* data, unsigned length, unsigned delay, T* output, unsigned numSamples)
{
    // A delay beyond what the line holds reads its oldest samples instead of
    // memory before it.
    const unsigned back = delay + mOffset;
    // With latency 100 and a block of 64, length is 100 after a write; a delay of 30 with no
    // offset starts at 70 and ends at 134, 30 short of the window's end at 164. While numSamples
    // is no larger than the last write, the span stays inside the window.
    const unsigned start = back < length ? length - back : 0;
    std::copy_n(data + start, numSamples, output);
}

template <class T>
void MRVDelay<T>::readChannelInto(unsigned channel, unsigned delay, T* output, unsigned numSamples)
{
    const MRVCircularBuffer<T>& ring = *mRing;
    numSamples = std::min(numSamples, ring.mCapacity);
    const unsigned read = ring.mReadPosition;
    const unsigned lastWrite = ring.mLastWritePosition;
    // The newest block starts this far after the read position; a block that
    // starts right at it (a write of the whole capacity) is at distance 0.
    const unsigned length = lastWrite >= read ? lastWrite - read : lastWrite + ring.mCapacity - read;
    copyDelayed(ring.channelData(channel) + read, length, delay, output, numSamples);
}

template <class T>
void MRVDelay<T>::read(unsigned delay, MRVChannelBuffer<T>& output, unsigned numSamples)
{
    if (!mRing)
        return;
    const unsigned channels = std::min(output.getNumChannels(), mRing->mNumChannels);
    for (unsigned c = 0; c < channels; ++c)
        readChannelInto(c, delay, output.getChannel(c), numSamples);
}

template <class T>
void MRVDelay<T>::readPerChannel(const unsigned* delays, MRVChannelBuffer<T>& output, unsigned numSamples)
{
    if (!mRing)
        return;
    const unsigned channels = std::min(output.getNumChannels(), mRing->mNumChannels);
    for (unsigned c = 0; c < channels; ++c)
        readChannelInto(c, delays[c], output.getChannel(c), numSamples);
}

template <class T>
void MRVDelay<T>::readChannel(unsigned delay, MRVArray<T>& output, unsigned numSamples)
{
    // Limited to the array's size here, because readChannelTo gets a bare pointer and can't check
    // it.
    readChannelTo(delay, output.data(), std::min(numSamples, output.size()));
}

template <class T>
void MRVDelay<T>::readChannelTo(unsigned delay, T* output, unsigned numSamples)
{
    if (mRing && mRing->mNumChannels > 0)
        readChannelInto(0, delay, output, numSamples);
}

template <class T>
void MRVDelay<T>::readModulated(const T* source, const T* delays, T* output, unsigned numSamples, T base)
{
    numSamples = std::min(numSamples, mScratch.size());
    T* positions = mScratch.data();
    mrv::dspops::ramp(T(0), T(1), positions, numSamples);
    // For k = 10, a delay of 3.5, base 100 and no offset, the position is 106.5, and vDSP_vindex
    // drops the fraction and takes source[106].
    vMRV_simd->vSub(positions, delays, positions, numSamples);
    vMRV_simd->vsAdd(positions, base - T(mOffset), positions, numSamples);
    vDSP_vindex(source, positions, 1, output, 1, numSamples);
}

template class MRVDelay<float>;
