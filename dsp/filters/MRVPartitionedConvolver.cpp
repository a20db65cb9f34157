#include "MRVPartitionedConvolver.h"

#include "Accelerate.h"
#include "MRVBackend.h"
#include "MRVZeroChannels.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr unsigned N = MRVPartitionedConvolver::kFFTSize;
constexpr unsigned B = MRVPartitionedConvolver::kBlockSize;
constexpr unsigned kLog2N = 8;
} // namespace

MRVPartitionedConvolver::MRVPartitionedConvolver(unsigned numChannels, unsigned kernelLength)
    : mNumChannels(numChannels),
      mNumPartitions((std::max(kernelLength, 2 * B) + B - 1) / B),
      mHead(numChannels, B, B),
      mInputWork(N, true),
      mPartitions(mNumPartitions),
      mTailOverlap(numChannels, B),
      mHeadOverlap(numChannels, B),
      mBlockOut(numChannels, B),
      mIfftWork(N, true),
      mTerms(mNumPartitions),
      mFFT(std::make_unique<vMRV_FFT::FFTData<vMRV_FFT::Real, double>>(N)),
      mInputQueue(numChannels, N, false),
      mOutputQueue(numChannels, N, false)
{
    for (PartitionSpectrum& p : mPartitions)
        p.bins = MRVArray<double>(kSpectrumSize, true);
    mInputSpectra.reserve(numChannels);
    for (unsigned c = 0; c < numChannels; ++c)
        mInputSpectra.emplace_back((mNumPartitions + 1) * kSpectrumSize, true);
    for (MRVArray<double>& set : mAccumulators)
        set = MRVArray<double>(numChannels * kSpectrumSize, true);
    mOutputQueue.writeValue(B, 0.0);
}

void MRVPartitionedConvolver::reset()
{
    for (MRVArray<double>& spectra : mInputSpectra)
        spectra.clear();
    for (MRVArray<double>& set : mAccumulators)
        set.clear();
    mHead.reset();
    mInputQueue.reset();
    mOutputQueue.reset();
    mOutputQueue.writeValue(B, 0.0);
    zeroChannels(mTailOverlap, B);
    zeroChannels(mHeadOverlap, B);
    mTailHeld = false;
    mOverlapMerged = false;
    mTailPending = false;
    mHeadStale = false;
}

void MRVPartitionedConvolver::inverseTransform(unsigned set, unsigned channel)
{
    double* bins = accumulator(set, channel);
    vDSP_fft_zropD_inverse_bins(mFFT->mSetup, reinterpret_cast<DSPDoubleComplex*>(bins), mIfftWork.data(), kLog2N);
    std::fill_n(bins, kSpectrumSize, 0.0); // the transform left its input undefined
}

void MRVPartitionedConvolver::setKernel(const double* kernel, unsigned length, double thresholdDb)
{
    mBypass = false;
    mInputWork.clear();

    double peak = 0.0;
    if (length > 0)
        vDSP_maxvD(kernel, 1, &peak, length);
    const double threshold = std::pow(10.0, thresholdDb / 20.0) * peak;

    const unsigned P = mNumPartitions;
    for (unsigned i = 0; i < P; ++i)
    {
        const unsigned first = std::min(i * B, length);
        const unsigned count = std::min(B, length - first);
        if (i == 0)
        {
            double* head = mHead.mKernel.mCoefficients.data();
            std::copy_n(kernel, count, head);
            std::fill(head + count, head + B, 0.0);
            mHead.mKernel.mIsIdentity = 0;
        }

        double* taps = mIfftWork.data();
        std::copy_n(kernel + first, count, taps);
        std::fill(taps + count, taps + N, 0.0);
        double absoluteSum = 0.0;
        for (unsigned k = 0; k < B; ++k)
            absoluteSum += std::abs(taps[k]);

        PartitionSpectrum& p = mPartitions[P - 1 - i];
        p.nonZero = absoluteSum > threshold;
        p.bins.clear();
        if (p.nonZero)
        {
            // The inverse transform's 1/N rides on the kernel: a power of two, so exact.
            double* bins = p.bins.data();
            vDSP_fft_zropD_bins(mFFT->mSetup, taps, reinterpret_cast<DSPDoubleComplex*>(bins), kLog2N);
            vMRV_simd->vsMul(bins, 1.0 / N, bins, kSpectrumSize);
        }
    }
    mIfftWork.clear();
}

const double* MRVPartitionedConvolver::slot(unsigned channel, unsigned s) const
{
    const unsigned ring = mNumPartitions + 1;
    return mInputSpectra[channel].data() + (mNewestSlot + 1 + s) % ring * kSpectrumSize;
}

void MRVPartitionedConvolver::accumulate(unsigned set, unsigned first, unsigned last, unsigned slotOffset)
{
    // DC and Nyquist are bins like the others: their zero imaginary parts add nothing.
    for (unsigned c = 0; c < mNumChannels; c += 2)
    {
        const unsigned channels = std::min(2u, mNumChannels - c);
        unsigned count = 0;
        for (unsigned i = first; i <= last; ++i)
            if (mPartitions[i].nonZero)
                mTerms[count++] = {mPartitions[i].bins.data(),
                                   {slot(c, i + slotOffset), slot(c + channels - 1, i + slotOffset)}};
        double* const acc[2] = {accumulator(set, c), accumulator(set, c + channels - 1)};
        if (count > 0)
            MRVSpectralSum::accumulate(acc, channels, mTerms.data(), count, kBins);
    }
}

void MRVPartitionedConvolver::transformInput()
{
    mNewestSlot = (mNewestSlot + 1) % (mNumPartitions + 1);
    for (unsigned c = 0; c < mNumChannels; ++c)
    {
        std::copy_n(mInputQueue.channelData(c) + mInputQueue.mReadPosition, B, mInputWork.data());
        double* bins = mInputSpectra[c].data() + mNewestSlot * kSpectrumSize;
        vDSP_fft_zropD_bins(mFFT->mSetup, mInputWork.data(), reinterpret_cast<DSPDoubleComplex*>(bins), kLog2N);
    }
    mInputQueue.consume(B);
}

void MRVPartitionedConvolver::sumEarlyTail()
{
    if (!mTailPending)
        return;
    // Stored index i is kernel partition P - 1 - i >= 2; slot i + 3 is the input
    // block P - 3 - i blocks before the newest: together the part of the tail
    // of the output block two after the newest transformed one that needs no
    // newer input.
    const unsigned P = mNumPartitions;
    if (P >= 3)
        accumulate(mTailSet, 0, P - 3, 3);
    mTailPending = false;
}

void MRVPartitionedConvolver::invertTail(unsigned set)
{
    for (unsigned c = 0; c < mNumChannels; ++c)
    {
        inverseTransform(set, c);
        double* overlap = mTailOverlap.getChannel(c);
        vMRV_simd->vAdd(mIfftWork.data(), overlap, mBlockOut.getChannel(c), B);
        std::copy_n(mIfftWork.data() + B, B, overlap);
    }
    mOutputQueue.write(mBlockOut.getChannels(), 0, B);
}

void MRVPartitionedConvolver::releaseHeldTail()
{
    const unsigned held = 1 - mTailSet;
    const unsigned P = mNumPartitions;
    if (mOverlapMerged)
    {
        // The last joint transform's overlap also holds partition 0's, which
        // the direct head now computes itself: take out the previous block's.
        accumulate(mTailSet, P - 1, P - 1, 1);
        for (unsigned c = 0; c < mNumChannels; ++c)
        {
            inverseTransform(mTailSet, c);
            double* overlap = mTailOverlap.getChannel(c);
            vMRV_simd->vSub(overlap, mIfftWork.data() + B, overlap, B);
        }
        mOverlapMerged = false;
    }
    invertTail(held);
    mTailHeld = false;
}

void MRVPartitionedConvolver::computeAlignedHead(double* const* out, unsigned offset, bool heldTail)
{
    const unsigned P = mNumPartitions;
    const unsigned set = 1 - mTailSet; // the held tail's, or free
    // Partition 0 (stored at P - 1) times the newest block.
    accumulate(set, P - 1, P - 1, 1);
    if (heldTail)
    {
        // One transform for tail and head; their overlaps join.
        for (unsigned c = 0; c < mNumChannels; ++c)
        {
            inverseTransform(set, c);
            double* overlap = mTailOverlap.getChannel(c);
            vMRV_simd->vAdd(mIfftWork.data(), overlap, out[c] + offset, B);
            if (!mOverlapMerged)
                vMRV_simd->vAdd(mHeadOverlap.getChannel(c), out[c] + offset, B);
            std::copy_n(mIfftWork.data() + B, B, overlap);
        }
        mOverlapMerged = true;
        return;
    }

    for (unsigned c = 0; c < mNumChannels; ++c)
    {
        inverseTransform(set, c);
        double* overlap = mHeadOverlap.getChannel(c);
        double* o = out[c] + offset;
        vMRV_simd->vAdd(mIfftWork.data(), overlap, o, B);
        vMRV_simd->vAdd(mOutputQueue.channelData(c) + mOutputQueue.mReadPosition, o, B);
        std::copy_n(mIfftWork.data() + B, B, overlap);
    }
    mOutputQueue.consume(B);
}

void MRVPartitionedConvolver::process(const MRVChannelBuffer<double>& in, MRVChannelBuffer<double>& out, unsigned n,
                                      unsigned offset)
{
    const double* const* input = in.getChannels();
    double* const* output = out.getChannels();
    const unsigned P = mNumPartitions;

    const bool aligned = mInputQueue.mFill == 0 && n == B;
    const bool heldTail = mTailHeld;
    if (heldTail && !aligned)
        releaseHeldTail();
    if (aligned && !heldTail && mHeadStale)
    {
        // The previous block's partition 0 ran directly: rebuild the overlap it
        // leaves, from the block before the one about to be transformed.
        accumulate(1 - mTailSet, P - 1, P - 1, 1);
        for (unsigned c = 0; c < mNumChannels; ++c)
        {
            inverseTransform(1 - mTailSet, c);
            std::copy_n(mIfftWork.data() + B, B, mHeadOverlap.getChannel(c));
        }
    }

    mInputQueue.write(input, offset, n);
    sumEarlyTail();
    bool holdTail = false;
    if (mInputQueue.mFill >= B)
    {
        transformInput();
        // The next block's tail is complete with partition 1 (stored at P - 2)
        // times the block just transformed.
        accumulate(mTailSet, P - 2, P - 2, 2);
        if (aligned)
            holdTail = true;
        else
            invertTail(mTailSet);
        mTailPending = true;
    }

    if (aligned)
    {
        // Keep the direct head's history continuous for later unaligned calls;
        // read before the output may overwrite the input.
        mHead.appendHistory(input, mNumChannels, offset, B);
        computeAlignedHead(output, offset, heldTail);
        mHeadStale = false;
        if (holdTail)
        {
            mTailSet = 1 - mTailSet;
            mTailHeld = true;
        }
        return;
    }

    mHeadStale = true;
    mHead.process(input, output, mNumChannels, offset, n);
    for (unsigned c = 0; c < mNumChannels; ++c)
        vMRV_simd->vAdd(mOutputQueue.channelData(c) + mOutputQueue.mReadPosition, output[c] + offset, n);
    mOutputQueue.consume(n);
}
