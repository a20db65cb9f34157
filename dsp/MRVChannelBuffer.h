#pragma once
// A multichannel block of samples in one aligned allocation, one pointer per
// channel. Every channel starts on the active back-end's alignment, so vector
// kernels can use aligned loads on whole channels. A buffer can also be a view
// that borrows channels of another buffer (no storage of its own).
//
// Allocates only in the constructor, setSize and assignment.

#include "MRVArray.h"

#include <vector>

template <class T>
class MRVChannelBuffer
{
public:
    MRVChannelBuffer() = default;
    // A buffer with channel pointers still null, to be made a view or sized later.
    explicit MRVChannelBuffer(unsigned numChannels);
    MRVChannelBuffer(unsigned numChannels, unsigned numSamples);
    MRVChannelBuffer(const MRVChannelBuffer& other);
    MRVChannelBuffer& operator=(const MRVChannelBuffer& other);

    // Reallocates every channel for numSamples zeroed samples. Throws
    // std::out_of_range "MRVArray::at() : index is out of range" for 0 samples
    // with channels present; the channel pointers are then null.
    void setSize(unsigned numSamples);

    // This buffer becomes a view on the channels [firstChannel, endChannel) of
    // source, valid while source keeps its storage.
    void makeView(const MRVChannelBuffer& source, unsigned firstChannel, unsigned endChannel);

    // Copies numSamples samples per channel with channel adaption: equal counts
    // channel by channel, a mono source into every channel, otherwise the
    // first min(counts) channels (the others stay unchanged).
    void copyFrom(const MRVChannelBuffer& source, unsigned numSamples);

    T* getChannel(unsigned channel) const { return mChannels[channel]; }
    T* const* getChannels() const { return mChannels.data(); }
    unsigned getNumChannels() const { return mNumChannels; }
    unsigned getNumSamples() const { return mNumSamples; }
    unsigned getStride() const { return mStride; }
    bool isView() const { return mStorage.empty(); }

    // The stride setSize gives numSamples samples of T at alignment bytes.
    static unsigned strideFor(unsigned numSamples, unsigned alignment);

    unsigned mNumSamples = 0;
    unsigned mStride = 0;
    unsigned mNumChannels = 0;
    std::vector<T*> mChannels;
    MRVArray<T> mStorage;

private:
    void pointChannelsIntoStorage();
};

extern template class MRVChannelBuffer<float>;
extern template class MRVChannelBuffer<double>;
