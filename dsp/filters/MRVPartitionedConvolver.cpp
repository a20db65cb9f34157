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
      mHead(numChannels, B, 2 * B),
      mInputWork(N, true),
      mPartitions(mNumPartitions),
      mAccRe(numChannels, B),
      mAccIm(numChannels, B),
      mTailOverlap(numChannels, B),
      mHeadOverlap(numChannels, B),
      mBlockOut(numChannels, N),
      mIfftWork(N, true),
      mSpectrum(2, N),
      mForwardFFT(std::make_unique<vMRV_FFT::FFTData<vMRV_FFT::Real, double>>(N)),
      mInverseFFT(std::make_unique<vMRV_FFT::FFTData<vMRV_FFT::Real, double>>(N)),
      mInputQueue(numChannels, N, false),
      mOutputQueue(numChannels, N, false)
{
    for (PartitionSpectrum& p : mPartitions)
    {
        p.re = MRVArray<double>(B, true);
        p.im = MRVArray<double>(B, true);
    }
    mSpectraDelay.reserve(numChannels);
    for (unsigned c = 0; c < numChannels; ++c)
        mSpectraDelay.push_back(std::make_unique<MRVCircularBuffer<double>>(2, (mNumPartitions + 1) * B, true));
    mOutputQueue.writeValue(N, 0.0);
}

void MRVPartitionedConvolver::reset()
{
    for (auto& delay : mSpectraDelay)
        delay->reset();
    mHead.reset();
    mInputQueue.reset();
    mOutputQueue.reset();
    mOutputQueue.writeValue(N, 0.0);
    zeroChannels(mTailOverlap, B);
    zeroChannels(mHeadOverlap, B);
    clearAccumulators();
    mTailPending = false;
    mTailProgress = 0;
}

void MRVPartitionedConvolver::forwardTransform(const double* samples, double* re, double* im)
{
    // The platform's packed real transform gives twice the DFT; the halving
    // rides on its output pass.
    const DSPDoubleSplitComplex split{re, im};
    vDSP_fft_zropD_real(mForwardFFT->mSetup, samples, &split, kLog2N, 0.5);
}

void MRVPartitionedConvolver::inverseTransform(unsigned channel)
{
    const DSPDoubleSplitComplex spectrum{mAccRe.getChannel(channel), mAccIm.getChannel(channel)};
    vDSP_fft_zropD_inverse_real(mInverseFFT->mSetup, &spectrum, mIfftWork.data(), kLog2N, 1.0 / N);
}

void MRVPartitionedConvolver::clearAccumulators()
{
    zeroChannels(mAccRe, B);
    zeroChannels(mAccIm, B);
}

void MRVPartitionedConvolver::setKernel(const double* kernel, unsigned length, double thresholdDb)
{
    mBypass = false;
    mInputWork.clear();
    mIfftWork.clear();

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
            const unsigned headCount = std::min(2 * B, length);
            double* head = mHead.mKernel.mCoefficients.data();
            std::copy_n(kernel, headCount, head);
            std::fill(head + headCount, head + 2 * B, 0.0);
            mHead.mKernel.mIsIdentity = 0;
        }

        double* taps = mIfftWork.data();
        std::copy_n(kernel + first, count, taps);
        std::fill(taps + count, taps + B, 0.0);
        double absoluteSum = 0.0;
        for (unsigned k = 0; k < B; ++k)
            absoluteSum += std::abs(taps[k]);

        PartitionSpectrum& p = mPartitions[P - 1 - i];
        p.nonZero = absoluteSum > threshold;
        if (p.nonZero)
        {
            forwardTransform(taps, mSpectrum.getChannel(0), mSpectrum.getChannel(1));
            std::copy_n(mSpectrum.getChannel(0), B, p.re.data());
            std::copy_n(mSpectrum.getChannel(1), B, p.im.data());
        }
        else
        {
            p.re.clear();
            p.im.clear();
        }
    }
    mIfftWork.clear();
}

const double* MRVPartitionedConvolver::slotRe(unsigned channel, unsigned slot) const
{
    const MRVCircularBuffer<double>& d = *mSpectraDelay[channel];
    return d.channelData(0) + d.mReadPosition + slot * B;
}

const double* MRVPartitionedConvolver::slotIm(unsigned channel, unsigned slot) const
{
    const MRVCircularBuffer<double>& d = *mSpectraDelay[channel];
    return d.channelData(1) + d.mReadPosition + slot * B;
}

void MRVPartitionedConvolver::accumulate(unsigned storedIndex, unsigned slot)
{
    // Bin 0 packs two real values: DC times DC into re[0], Nyquist times Nyquist into im[0].
    const PartitionSpectrum& h = mPartitions[storedIndex];
    unsigned c = 0;
    for (; c + 1 < mNumChannels; c += 2)
    {
        double* a0r = mAccRe.getChannel(c);
        double* a0i = mAccIm.getChannel(c);
        double* a1r = mAccRe.getChannel(c + 1);
        double* a1i = mAccIm.getChannel(c + 1);
        const double* x0r = slotRe(c, slot);
        const double* x0i = slotIm(c, slot);
        const double* x1r = slotRe(c + 1, slot);
        const double* x1i = slotIm(c + 1, slot);
        const double dc0 = a0r[0] + h.re[0] * x0r[0], ny0 = a0i[0] + h.im[0] * x0i[0];
        const double dc1 = a1r[0] + h.re[0] * x1r[0], ny1 = a1i[0] + h.im[0] * x1i[0];
        vMRV_simd->zvMulAdd2(x0r, x0i, x1r, x1i, h.re.data(), h.im.data(), a0r, a0i, a1r, a1i, B);
        a0r[0] = dc0;
        a0i[0] = ny0;
        a1r[0] = dc1;
        a1i[0] = ny1;
    }
    if (c < mNumChannels)
    {
        double* ar = mAccRe.getChannel(c);
        double* ai = mAccIm.getChannel(c);
        const double* xr = slotRe(c, slot);
        const double* xi = slotIm(c, slot);
        const double dc = ar[0] + h.re[0] * xr[0], ny = ai[0] + h.im[0] * xi[0];
        vMRV_simd->zvMulAdd(xr, xi, h.re.data(), h.im.data(), ar, ai, B);
        ar[0] = dc;
        ai[0] = ny;
    }
}

void MRVPartitionedConvolver::transformInput()
{
    double* re = mSpectrum.getChannel(0);
    double* im = mSpectrum.getChannel(1);
    const double* const spectrum[2] = {re, im};
    for (unsigned c = 0; c < mNumChannels; ++c)
    {
        std::copy_n(mInputQueue.channelData(c) + mInputQueue.mReadPosition, B, mInputWork.data());
        forwardTransform(mInputWork.data(), re, im);
        mSpectraDelay[c]->write(spectrum, 0, B);
    }
    mInputQueue.consume(B);
}

void MRVPartitionedConvolver::computeTail()
{
    if (!mTailPending)
        return;
    const unsigned newInput = mInputQueue.mFill;

    // Stored index i is kernel partition P - 1 - i >= 2; slot i + 3 is the input
    // block P - 3 - i blocks before the newest: together the tail of the output
    // block that starts two blocks after the newest transformed one.
    const unsigned P = mNumPartitions;
    for (unsigned i = mTailProgress; i + 3 <= P; ++i)
        if (mPartitions[i].nonZero)
            accumulate(i, i + 3);
    mTailProgress = P - 2;

    // The inverse transform waits until more than half a block of new input has
    // arrived, which spreads the work over the calls of a block.
    if (2.0 * newInput / B > 1.0)
    {
        mTailPending = false;
        for (unsigned c = 0; c < mNumChannels; ++c)
        {
            inverseTransform(c);
            double* out = mBlockOut.getChannel(c);
            double* overlap = mTailOverlap.getChannel(c);
            vMRV_simd->vAdd(mIfftWork.data(), overlap, out, B);
            std::copy_n(mIfftWork.data() + B, B, overlap);
        }
        mOutputQueue.write(mBlockOut.getChannels(), 0, B);
        clearAccumulators();
    }
}

void MRVPartitionedConvolver::computeAlignedHead(const double* const* in, unsigned offset)
{
    const unsigned P = mNumPartitions;
    // Kernel partitions 1 and 0 are stored at P - 2 and P - 1.
    const auto headSpectrum = [&](unsigned olderSlot, unsigned newerSlot) {
        clearAccumulators();
        if (mPartitions[P - 2].nonZero)
            accumulate(P - 2, olderSlot);
        if (mPartitions[P - 1].nonZero)
            accumulate(P - 1, newerSlot);
    };

    if (mHeadStale)
    {
        // The previous block's head ran directly: rebuild the overlap it leaves.
        headSpectrum(P - 2, P - 1);
        for (unsigned c = 0; c < mNumChannels; ++c)
        {
            inverseTransform(c);
            std::copy_n(mIfftWork.data() + B, B, mHeadOverlap.getChannel(c));
        }
    }

    headSpectrum(P - 1, P);
    for (unsigned c = 0; c < mNumChannels; ++c)
    {
        inverseTransform(c);
        double* overlap = mHeadOverlap.getChannel(c);
        vMRV_simd->vAdd(mIfftWork.data(), overlap, mBlockOut.getChannel(c), B);
        std::copy_n(mIfftWork.data() + B, B, overlap);
    }
    clearAccumulators();
    mHeadStale = false;

    // Keep the direct head's history continuous for later unaligned calls.
    mHead.appendHistory(in, mNumChannels, offset, B);
}

void MRVPartitionedConvolver::process(const MRVChannelBuffer<double>& in, MRVChannelBuffer<double>& out, unsigned n,
                                      unsigned offset)
{
    const double* const* input = in.getChannels();
    double* const* output = out.getChannels();

    mInputQueue.write(input, offset, n);
    const unsigned queued = mInputQueue.mFill;
    computeTail();

    if (mInputQueue.mFill >= B)
    {
        transformInput();
        mTailPending = true;
        mTailProgress = 0;
    }

    if (queued == B && n == B)
    {
        computeAlignedHead(input, offset);
        for (unsigned c = 0; c < mNumChannels; ++c)
            vMRV_simd->vAdd(mBlockOut.getChannel(c), mOutputQueue.channelData(c) + mOutputQueue.mReadPosition,
                            output[c] + offset, B);
    }
    else
    {
        mHeadStale = true;
        mHead.process(input, output, mNumChannels, offset, n);
        for (unsigned c = 0; c < mNumChannels; ++c)
            vMRV_simd->vAdd(mOutputQueue.channelData(c) + mOutputQueue.mReadPosition, output[c] + offset, n);
    }
    mOutputQueue.consume(n);
}
