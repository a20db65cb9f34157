/*
 * Convolves blocks of audio with a kernel by sliding a window along a per-channel history. Each
 * call first appends its input behind the L retained samples at mStart, then computes outputs from
 * that history, and last advances mStart; the three steps depend on this order. Because input is
 * copied before output is written, a call can work in place. Public methods clamp n to the size
 * given at construction, which guarantees the room that append() needs.
 */
#include "MRVDirectConvolver.h"

#include "Accelerate.h"
#include "FusedConvolution.h"
#include "MRVZeroChannels.h"

#include <algorithm>

namespace
{
// Calls of the largest size the history holds before its kept samples move back.
constexpr unsigned kCallsPerMove = 8;
} // namespace

// With 64 taps and calls of 32 the history holds 320 samples: eight calls fit, and the ninth, at
// mStart = 256, first moves the retained samples back.
MRVDirectConvolver::MRVDirectConvolver(unsigned numChannels, unsigned maxSamplesPerCall, unsigned kernelLength)
    : mKernel(kernelLength),
      mHistory(numChannels, kernelLength + kCallsPerMove * maxSamplesPerCall),
      mMaxSamplesPerCall(maxSamplesPerCall),
      mStereo(kernelLength)
{
}

void MRVDirectConvolver::append(const double* const* in, unsigned numInChannels, unsigned offset, unsigned n)
{
    const unsigned length = mKernel.mLength;
    const unsigned numHistory = mHistory.getNumChannels();
    if (mStart + length + n > mHistory.getNumSamples())
    {
        for (unsigned c = 0; c < numHistory; ++c)
        {
            double* h = mHistory.getChannel(c);
            // The destination lies before the source, so the forward copy is correct even when the
            // ranges overlap. mStart is cleared after the loop because every channel still reads
            // from it.
            std::copy_n(h + mStart, length, h);
        }
        mStart = 0;
    }
    for (unsigned c = 0; c < numHistory; ++c)
    {
        // A mono input feeds every history channel. Otherwise the source index rises with c, so
        // the first one out of range ends the loop.
        const unsigned source = numInChannels == 1 ? 0 : c;
        if (source >= numInChannels)
            break;
        std::copy_n(in[source] + offset, n, mHistory.getChannel(c) + mStart + length);
    }
}

// Moving by n makes the newest L samples the retained ones. It must follow the convolution, which
// locates its window from the old mStart.
void MRVDirectConvolver::retainLast(unsigned n) { mStart += n; }

void MRVDirectConvolver::appendHistory(const double* const* in, unsigned numChannels, unsigned offset, unsigned n)
{
    n = std::min(n, mMaxSamplesPerCall);
    append(in, numChannels, offset, n);
    retainLast(n);
}

void MRVDirectConvolver::convolve(double* const* out, unsigned numOutChannels, unsigned offset, unsigned n)
{
    // Correlation with the kernel read backwards is the convolution; output m
    // uses the L history samples ending at the new sample m. Fused where the
    // instruction-set ceiling allows FMA: the head is the hot loop of small blocks.
    const unsigned length = mKernel.mLength;
    // For three taps, output m is a[m] * h[2] + a[m + 1] * h[1] + a[m + 2] * h[0], where a starts
    // one past mStart and a[m + 2] is new sample m.
    const double* lastTap = mKernel.mCoefficients.data() + (length - 1);
    const unsigned numOut = std::min(numOutChannels, mHistory.getNumChannels());
    unsigned done = 0;
    if (numOut == 2)
        done = mStereo.process(mHistory.getChannel(0) + mStart + 1, mHistory.getChannel(1) + mStart + 1,
                               mKernel.mCoefficients.data(), length, out[0] + offset, out[1] + offset, n);
    // Completes the outputs from done on, which is all of them unless there are two channels.
    for (unsigned c = 0; c < numOut; ++c)
        vDSP_convD_fused(mHistory.getChannel(c) + mStart + 1 + done, lastTap, out[c] + offset + done, n - done, length);
}

void MRVDirectConvolver::convolveRange(double* const* out, unsigned numOutChannels, unsigned offset, unsigned n,
                                       unsigned from, unsigned to)
{
    const unsigned length = mKernel.mLength;
    const double* h = mKernel.mCoefficients.data();
    const unsigned numOut = std::min(numOutChannels, mHistory.getNumChannels());
    unsigned done = 0;
    if (numOut == 2)
        done = mStereo.process(mHistory.getChannel(0) + mStart + 1, mHistory.getChannel(1) + mStart + 1, h, length,
                               out[0] + offset, out[1] + offset, n, from, to);
    // The rest (a call's last few outputs, other channel counts) tap by tap.
    for (unsigned c = 0; c < numOut; ++c)
    {
        const double* a = mHistory.getChannel(c) + mStart + 1;
        for (unsigned k = done; k < n; ++k)
        {
            // Input index i is k + p, so the bounds on i shift down by k, held at 0 because
            // unsigned subtraction would wrap. With L = 4 and from = 1, output 0 skips tap
            // position 0 and output 1 uses all four.
            const unsigned first = from > k ? from - k : 0;
            const unsigned end = std::min(length, to > k ? to - k : 0u);
            double sum = 0.0;
            for (unsigned p = first; p < end; ++p)
                sum += a[k + p] * h[length - 1 - p];
            // Assigned rather than added, so an empty range writes 0 and old contents do not
            // matter.
            out[c][offset + k] = sum;
        }
    }
}

void MRVDirectConvolver::processSplit(const double* const* in, double* const* out, double* const* earlier,
                                      unsigned numChannels, unsigned offset, unsigned n, unsigned since)
{
    n = std::min(n, mMaxSamplesPerCall);
    append(in, numChannels, offset, n);
    // New sample 0 has index L - 1, so this is the index of the input `since` samples before it. L
    // = 4 and since = 2 give 1: a[0] goes to earlier, a[1] onwards to out, and the two add up to
    // the full convolution.
    const unsigned split = mKernel.mLength - 1 - since;
    convolveRange(out, numChannels, offset, n, split, ~0u);
    // earlier is filled from its index 0, not from offset.
    if (earlier != nullptr)
        convolveRange(earlier, numChannels, 0, n, 0, split);
    retainLast(n);
}

void MRVDirectConvolver::process(const double* const* in, double* const* out, unsigned numChannels, unsigned offset,
                                 unsigned n)
{
    n = std::min(n, mMaxSamplesPerCall);
    append(in, numChannels, offset, n);
    convolve(out, numChannels, offset, n);
    retainLast(n);
}

void MRVDirectConvolver::process(const MRVChannelBuffer<double>& in, MRVChannelBuffer<double>& out, unsigned n)
{
    n = std::min(n, mMaxSamplesPerCall);
    append(in.getChannels(), in.getNumChannels(), 0, n);
    convolve(out.getChannels(), std::min(in.getNumChannels(), out.getNumChannels()), 0, n);
    retainLast(n);
}

void MRVDirectConvolver::reset()
{
    zeroChannels(mHistory, mHistory.getNumSamples());
    mStart = 0;
}
