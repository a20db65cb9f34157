#pragma once
// A kernel record together with per-channel history for direct convolution;
// its owner (the equaliser) fills the kernel and runs the convolution.

#include "MRVArray.h"
#include "MRVChannelBuffer.h"
#include "MRVFIRKernel.h"

#include <memory>

class MRVDirectFIR
{
public:
    // numChannels channels of blockSize + kernelLength history samples. Throws std::bad_alloc.
    MRVDirectFIR(unsigned numChannels, unsigned blockSize, unsigned kernelLength);

    std::unique_ptr<MRVFIRKernel> mKernel;
    unsigned mNumChannels;
    int mBlockSize;
    std::unique_ptr<MRVChannelBuffer<double>> mHistory;
    MRVArray<double> mScratch;
};
