#pragma once
// Zero-latency convolution of a multichannel signal with a long kernel, for
// any call size. The kernel is split into partitions of 128 taps. The head
// (taps 0 .. 255) is computed in the call that delivers the input: by 256-point
// FFTs when the call is exactly one aligned block, else directly. The tail is
// computed by FFTs one block ahead and waits in an output queue, so FFT work
// never delays a sample. Partitions whose taps are negligible cost nothing.

#include "MRVArray.h"
#include "MRVChannelBuffer.h"
#include "MRVCircularBuffer.h"
#include "MRVDirectConvolver.h"
#include "MRVFFT.h"

#include <memory>
#include <vector>

class MRVPartitionedConvolver
{
public:
    // kernelLength >= 256. Allocates everything; the convolver starts bypassed.
    MRVPartitionedConvolver(unsigned numChannels, unsigned kernelLength);

    // Clears all signal state; the kernel stays.
    void reset();

    // Loads numPartitions x 128 taps (missing taps count as zeros); partitions
    // whose absolute sum does not exceed 10^(thresholdDb/20) x the kernel's
    // largest tap are skipped. Clears the bypass flag.
    void setKernel(const double* kernel, unsigned length, double thresholdDb);

    // Filters samples [offset, offset + n) of the first numChannels channels;
    // in and out may be the same buffer. A call crosses at most one 128-sample
    // block boundary of the stream (n <= 128 always does). Allocates nothing.
    void process(const MRVChannelBuffer<double>& in, MRVChannelBuffer<double>& out, unsigned n, unsigned offset);

    // The owner skips the convolver while this is set (before the first kernel).
    bool isBypassed() const { return mBypass; }
    unsigned getNumPartitions() const { return mNumPartitions; }
    // Whether kernel partition i (taps 128 i ..) takes part.
    bool isPartitionUsed(unsigned i) const { return mPartitions[mNumPartitions - 1 - i].nonZero; }

    static constexpr unsigned kFFTSize = 256;
    static constexpr unsigned kBlockSize = 128;

private:
    struct PartitionSpectrum
    {
        MRVArray<double> re, im;
        bool nonZero = false;
    };

    void computeTail();
    void transformInput();
    void computeAlignedHead(const double* const* in, unsigned offset);

    // Spectrum slot s (0 oldest .. P newest) of a channel's input history.
    const double* slotRe(unsigned channel, unsigned slot) const;
    const double* slotIm(unsigned channel, unsigned slot) const;
    // acc[channel] += partition x slot, two channels at a time where possible.
    void accumulate(unsigned storedIndex, unsigned slot);
    // Inverse transform of acc[channel] into mIfftWork, scaled to the signal.
    void inverseTransform(unsigned channel);
    void forwardTransform(const double* samples, double* re, double* im);
    void clearAccumulators();

    unsigned mNumChannels;
    unsigned mFftSize = kFFTSize;
    unsigned mBlockSize = kBlockSize;
    unsigned mNumPartitions;
    MRVDirectConvolver mHead;
    MRVArray<double> mInputWork;
    std::vector<PartitionSpectrum> mPartitions; // kernel partition i at index P - 1 - i
    MRVChannelBuffer<double> mAccRe, mAccIm;
    MRVChannelBuffer<double> mTailOverlap;
    MRVChannelBuffer<double> mHeadOverlap;
    bool mHeadStale = false;
    MRVChannelBuffer<double> mBlockOut;
    bool mTailPending = false;
    unsigned mTailProgress = 0;
    MRVArray<double> mIfftWork;
    MRVChannelBuffer<double> mSpectrum;
    std::unique_ptr<vMRV_FFT::FFTData<vMRV_FFT::Real, double>> mForwardFFT;
    std::unique_ptr<vMRV_FFT::FFTData<vMRV_FFT::Real, double>> mInverseFFT;
    std::vector<std::unique_ptr<MRVCircularBuffer<double>>> mSpectraDelay;
    MRVCircularBuffer<double> mInputQueue;
    MRVCircularBuffer<double> mOutputQueue;
    bool mBypass = true;
};
