/*
 * Both public writes go through writeWith, which first makes room in sliding mode, then places
 * each span together with its copy K samples away, and last moves the write position and the fill.
 * Sliding writes and consume advance the read position by what they drop or take, so it stays on
 * the oldest unread sample. Both positions stay below K.
 */
#include "MRVCircularBuffer.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <new>

template <class T>
MRVCircularBuffer<T>::MRVCircularBuffer(unsigned numChannels, unsigned capacity, bool sliding)
    : mNumChannels(numChannels), mCapacity(capacity), mSliding(sliding), mFill(sliding ? capacity : 0)
{
    // Offsets run up to 2K, so the doubled size has to fit in unsigned: a capacity of 2^31 throws,
    // 2^31 − 1 passes. The 64-bit product keeps the test itself from wrapping.
    if (uint64_t(capacity) * 2 > std::numeric_limits<unsigned>::max())
        throw std::bad_alloc();
    mData.reserve(numChannels);
    for (unsigned i = 0; i < numChannels; ++i)
        mData.emplace_back(2 * capacity, true);
}

template <class T>
template <class WriteSpan>
bool MRVCircularBuffer<T>::writeWith(unsigned n, WriteSpan&& writeSpan)
{
    const unsigned K = mCapacity;
    if (K == 0)
        return n == 0;

    if (mSliding)
    {
        const unsigned drop = std::min(mFill, n);
        mReadPosition = unsigned((uint64_t(mReadPosition) + drop) % K);
        mFill -= drop;
    }
    if (K - mFill < n)
        return false;

    const unsigned w = mWritePosition;
    const uint64_t e = uint64_t(w) + n;
    for (unsigned c = 0; c < mNumChannels; ++c)
    {
        T* data = mData[c].data();
        if (e < K)
        {
            writeSpan(c, 0, n, data + w);
            writeSpan(c, 0, n, data + w + K);
        }
        else
        {
            // With K = 8, w = 6 and n = 5, head is 2 and tail is 3: the head goes to 6 and 14, the
            // tail to 8 and 0. The block is then contiguous from 6 to 10, and the next write
            // starts at 3.
            const unsigned head = K - w;     // up to the end of the ring
            const unsigned tail = n - head;  // wraps to the start
            writeSpan(c, 0, head, data + w);
            writeSpan(c, 0, head, data + w + K);
            writeSpan(c, head, tail, data + K);
            writeSpan(c, head, tail, data);
        }
    }
    mLastWritePosition = w % K;
    mWritePosition = e < K ? unsigned(e) : unsigned(e - K);
    mFill += n;
    return true;
}

template <class T>
bool MRVCircularBuffer<T>::write(const T* const* source, unsigned sourceOffset, unsigned numSamples)
{
    return writeWith(numSamples, [&](unsigned channel, unsigned from, unsigned count, T* to) {
        std::copy_n(source[channel] + sourceOffset + from, count, to);
    });
}

template <class T>
bool MRVCircularBuffer<T>::writeValue(unsigned numSamples, T value)
{
    return writeWith(numSamples, [value](unsigned, unsigned, unsigned count, T* to) { std::fill_n(to, count, value); });
}

template <class T>
void MRVCircularBuffer<T>::consume(unsigned numSamples)
{
    if (mCapacity == 0)
        return;
    const unsigned taken = std::min(mFill, numSamples);
    mReadPosition = unsigned((uint64_t(mReadPosition) + taken) % mCapacity);
    mFill -= taken;
}

template <class T>
void MRVCircularBuffer<T>::reset()
{
    mReadPosition = mLastWritePosition = mWritePosition = 0;
    mFill = 0;
    if (mSliding)
    {
        // A sliding ring counts as full right after a reset, so old samples would be readable at
        // once; in queue mode the zero fill already hides them.
        for (auto& channel : mData)
            channel.clear();
        mFill = mCapacity;
    }
}

template class MRVCircularBuffer<float>;
template class MRVCircularBuffer<double>;
