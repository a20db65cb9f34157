/*
 * Allocates the kernel, history and scratch; with 512 taps and blocks of 64, each history channel
 * holds 576 samples.
 */
#include "MRVDirectFIR.h"

MRVDirectFIR::MRVDirectFIR(unsigned numChannels, unsigned blockSize, unsigned kernelLength)
    : mKernel(std::make_unique<MRVFIRKernel>(kernelLength)),
      mNumChannels(numChannels),
      mBlockSize(static_cast<int>(blockSize)),
      mHistory(std::make_unique<MRVChannelBuffer<double>>(numChannels, kernelLength + blockSize)),
      mScratch(kernelLength + blockSize, true)
{
}
