/*
 * Manages channels either as slices of one owned storage block, mStride samples apart, or as
 * borrowed pointers into another buffer. When copying, empty storage is what tells a view from an
 * owner. setSize and assignment null the channel pointers before they touch the storage, so a
 * failed allocation leaves none dangling. A view is usable only as long as the memory it points
 * into.
 */
#include "MRVChannelBuffer.h"

#include "MRVBackend.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <new>
#include <numeric>
#include <stdexcept>

template <class T>
MRVChannelBuffer<T>::MRVChannelBuffer(unsigned numChannels)
    : mNumChannels(numChannels), mChannels(numChannels, nullptr)
{
}

template <class T>
MRVChannelBuffer<T>::MRVChannelBuffer(unsigned numChannels, unsigned numSamples)
    : MRVChannelBuffer(numChannels)
{
    setSize(numSamples);
}

template <class T>
MRVChannelBuffer<T>::MRVChannelBuffer(const MRVChannelBuffer& other)
{
    *this = other;
}

template <class T>
unsigned MRVChannelBuffer<T>::strideFor(unsigned numSamples, unsigned alignment)
{
    // The unit is the smallest count of whole samples that fills a multiple of the alignment. With
    // 32-byte alignment and float it is 8, so 100 samples get a stride of 104. An alignment of 0
    // counts as 1, or the next line would divide by zero.
    const unsigned unit = std::lcm(std::max(alignment, 1u), unsigned(sizeof(T))) / unsigned(sizeof(T));
    const uint64_t stride = (uint64_t(numSamples) + unit - 1) / unit * unit;
    if (stride > std::numeric_limits<unsigned>::max())
        throw std::bad_alloc();
    return unsigned(stride);
}

template <class T>
void MRVChannelBuffer<T>::setSize(unsigned numSamples)
{
    mNumSamples = mStride = 0;
    // The old storage goes away below; no pointer into it may survive a failure.
    std::fill(mChannels.begin(), mChannels.end(), nullptr);

    const unsigned stride = strideFor(numSamples, vMRV_alignment());
    // Multiplied in 64 bits so that a product too large for unsigned is caught instead of
    // wrapping.
    const uint64_t total = uint64_t(mNumChannels) * stride;
    if (total > std::numeric_limits<unsigned>::max())
        throw std::bad_alloc();
    mStorage.allocateArray(unsigned(total));
    mStorage.clear();
    mStride = stride;
    pointChannelsIntoStorage();
    mNumSamples = numSamples;
}

template <class T>
void MRVChannelBuffer<T>::pointChannelsIntoStorage()
{
    mChannels.assign(mNumChannels, nullptr);
    for (unsigned i = 0; i < mNumChannels; ++i)
    {
        const uint64_t start = uint64_t(i) * mStride;
        if (start >= mStorage.size())
        {
            std::fill(mChannels.begin(), mChannels.end(), nullptr);
            throw std::out_of_range("MRVArray::at() : index is out of range");
        }
        mChannels[i] = mStorage.data() + start;
    }
}

template <class T>
MRVChannelBuffer<T>& MRVChannelBuffer<T>::operator=(const MRVChannelBuffer& other)
{
    // Without this check, assigning a view to itself would lose its pointers.
    if (this == &other)
        return *this;
    // Copying the storage may release ours and then fail to allocate.
    std::fill(mChannels.begin(), mChannels.end(), nullptr);
    mNumSamples = mStride = 0;
    mStorage = other.mStorage;
    mNumSamples = other.mNumSamples;
    mStride = other.mStride;
    mNumChannels = other.mNumChannels;
    // An owner's copy rebuilds its pointers, because the other's would aim at the other's storage.
    if (!mStorage.empty())
        pointChannelsIntoStorage();
    else
        mChannels = other.mChannels; // the other is a view (or empty): so is this
    return *this;
}

template <class T>
void MRVChannelBuffer<T>::makeView(const MRVChannelBuffer& source, unsigned firstChannel, unsigned endChannel)
{
    if (firstChannel > endChannel || endChannel > source.mNumChannels)
        throw std::out_of_range("MRVChannelBuffer::makeView: channel range outside the source");
    // Built before any member changes, so a failed allocation leaves this buffer as it was. The
    // end is exclusive: 2 to 4 gives two channels.
    std::vector<T*> channels(source.mChannels.begin() + firstChannel, source.mChannels.begin() + endChannel);
    mStorage.freeArray();
    // A view records no length; callers pass the sample count themselves.
    mNumSamples = 0;
    mStride = source.mStride;
    mNumChannels = endChannel - firstChannel;
    mChannels = std::move(channels);
}

template <class T>
void MRVChannelBuffer<T>::copyFrom(const MRVChannelBuffer& source, unsigned numSamples)
{
    const auto copyChannel = [numSamples](const T* from, T* to) {
        if (from != to && numSamples > 0)
            std::copy_n(from, numSamples, to);
    };
    if (source.mNumChannels == 1)
    {
        for (unsigned i = 0; i < mNumChannels; ++i)
            copyChannel(source.mChannels[0], mChannels[i]);
        return;
    }
    // From 2 channels into 6, the first two are written and the other four keep their contents.
    const unsigned count = std::min(source.mNumChannels, mNumChannels);
    for (unsigned i = 0; i < count; ++i)
        copyChannel(source.mChannels[i], mChannels[i]);
}

// The member bodies live in this source file, so other sources can link only against the element
// types instantiated here.
template class MRVChannelBuffer<float>;
template class MRVChannelBuffer<double>;
