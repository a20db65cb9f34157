#pragma once
// Plain time-domain multichannel convolution with a kernel record: keeps the
// last L input samples of every channel so that blocks join seamlessly. The
// kept samples slide along a history several calls long and move back to its
// start only when a call would run past its end, so most calls copy only
// their own input. Audio thread once constructed; allocates nothing after.

#include "MRVChannelBuffer.h"
#include "MRVFIRKernel.h"
#include "MRVStereoHead.h"

class MRVDirectConvolver
{
public:
    // Up to maxSamplesPerCall samples per call; a unit-impulse kernel of kernelLength taps.
    MRVDirectConvolver(unsigned numChannels, unsigned maxSamplesPerCall, unsigned kernelLength);

    // out[c][m] = sum over k < L of h[k] x[m - k], x running over the history and
    // the n new samples. Channel adaption on the input: equal counts channel by
    // channel, a mono input into every history channel, otherwise the first
    // min(counts). in and out may be the same buffer. Allocates nothing.
    void process(const MRVChannelBuffer<double>& in, MRVChannelBuffer<double>& out, unsigned n);

    // The same on samples [offset, offset + n) of numChannels channels of each
    // side (the partitioned convolver's head).
    void process(const double* const* in, double* const* out, unsigned numChannels, unsigned offset, unsigned n);

    // The same, the sums split between the inputs from `since` samples before
    // the call's first on (into out) and the older ones (into earlier, unless
    // null): a partitioned convolver's head whose older block comes from its
    // transforms. since < the kernel length; numChannels at most the history's.
    void processSplit(const double* const* in, double* const* out, double* const* earlier, unsigned numChannels,
                      unsigned offset, unsigned n, unsigned since);

    // Appends samples [offset, offset + n) to the history without producing output.
    void appendHistory(const double* const* in, unsigned numChannels, unsigned offset, unsigned n);

    // Zeroes the history.
    void reset();

    MRVFIRKernel mKernel;
    // Per channel: from mStart, the L retained samples, then room for a call.
    MRVChannelBuffer<double> mHistory;

private:
    void append(const double* const* in, unsigned numInChannels, unsigned offset, unsigned n);
    void convolve(double* const* out, unsigned numOutChannels, unsigned offset, unsigned n);
    // Outputs from the inputs a[i] with from <= i < to alone, a[k + L − 1] being new sample k.
    void convolveRange(double* const* out, unsigned numOutChannels, unsigned offset, unsigned n, unsigned from,
                       unsigned to);
    void retainLast(unsigned n);

    unsigned mMaxSamplesPerCall;
    unsigned mStart = 0;
    MRVStereoHead mStereo; // two channels at once
};
