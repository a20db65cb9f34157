#include "MRVPartitionedConvolver.h"

#include "Accelerate.h"
#include "MRVBackend.h"
#include "MRVNominalCost.h"
#include "MRVZeroChannels.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr unsigned N = MRVPartitionedConvolver::kFFTSize;
constexpr unsigned B = MRVPartitionedConvolver::kBlockSize;
constexpr unsigned kLog2N = 8;
constexpr unsigned kMaxJoint = MRVSpectralSum::kMaxJointBlocks;
// Partitions per step of a load spread over blocks.
constexpr unsigned kLoadRun = 8;
} // namespace

MRVPartitionedConvolver::MRVPartitionedConvolver(unsigned numChannels, unsigned kernelLength)
    : mNumChannels(numChannels),
      mNumPartitions((std::max(kernelLength, 2 * B) + B - 1) / B),
      mHead(numChannels, B, B),
      mInputWork(N, true),
      mPartitions(mNumPartitions),
      mRingSize(mNumPartitions + kMaxJoint - 2),
      mTailOverlap(numChannels, B),
      mHeadOverlap(numChannels, B),
      mBlockOut(numChannels, B),
      mIfftWork(N, true),
      mTerms(mNumPartitions),
      mJointTails((kMaxJoint - 1) * numChannels * kSpectrumSize, true),
      mJointTerms(mNumPartitions),
      mZeroSpectrum(kSpectrumSize, true),
      mAheadTail(numChannels * kSpectrumSize, true),
      mShiftedHead(kSpectrumSize, true),
      mOwnHead(numChannels, B),
      mOlderHead(numChannels, B),
      mFFT(std::make_unique<vMRV_FFT::FFTData<vMRV_FFT::Real, double>>(N)),
      mInputQueue(numChannels, N, false),
      mOutputQueue(numChannels, N, false)
{
    for (PartitionSpectrum& p : mPartitions)
        p.bins = MRVArray<double>(kSpectrumSize, true);
    mInputSpectra.reserve(numChannels);
    for (unsigned c = 0; c < numChannels; ++c)
        mInputSpectra.emplace_back(mRingSize * kSpectrumSize, true);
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
    mJointTails.clear();
    dropAheadTail();
    mHead.reset();
    mInputQueue.reset();
    mOutputQueue.reset();
    mOutputQueue.writeValue(B, 0.0);
    zeroChannels(mTailOverlap, B);
    zeroChannels(mHeadOverlap, B);
    zeroChannels(mOwnHead, B);
    mTailHeld = false;
    mOverlapMerged = false;
    mTailPending = false;
    mHeadStale = false;
    mSplitBlock = false;
}

void MRVPartitionedConvolver::inverseTransform(double* bins)
{
    vDSP_fft_zropD_inverse_bins(mFFT->mSetup, reinterpret_cast<DSPDoubleComplex*>(bins), mIfftWork.data(), kLog2N);
    std::fill_n(bins, kSpectrumSize, 0.0); // the transform left its input undefined
}

void MRVPartitionedConvolver::setKernel(const double* kernel, unsigned length, double thresholdDb)
{
    beginKernel(kernel, length, thresholdDb);
    while (isLoading())
        loadStep();
}

void MRVPartitionedConvolver::beginKernel(const double* kernel, unsigned length, double thresholdDb)
{
    mBypass = false;
    mInputWork.clear();
    dropAheadTail(); // summed with the previous kernel
    mLoadKernel = kernel;
    mLoadLength = length;
    mLoadThresholdDb = thresholdDb;
    mLoadNext = 0;
}

double MRVPartitionedConvolver::nextLoadCost() const
{
    using namespace MRVNominalCost;
    const unsigned count = std::min(kLoadRun, mNumPartitions - mLoadNext);
    return kPartition * count + (mLoadNext == 0 ? kPass * mLoadLength : 0.0);
}

double MRVPartitionedConvolver::resetCost() const
{
    const double cleared = double(mNumChannels) * kSpectrumSize * (mRingSize + 2 + kMaxJoint) + 6.0 * mNumChannels * B;
    return MRVNominalCost::kClear * cleared;
}

void MRVPartitionedConvolver::loadStep()
{
    const unsigned P = mNumPartitions;
    if (mLoadNext == 0)
    {
        double peak = 0.0;
        if (mLoadLength > 0)
            vDSP_maxvD(mLoadKernel, 1, &peak, mLoadLength);
        mLoadThreshold = std::pow(10.0, mLoadThresholdDb / 20.0) * peak;
    }
    const unsigned end = std::min(mNumPartitions, mLoadNext + kLoadRun);
    for (; mLoadNext < end; ++mLoadNext)
        loadPartition(mLoadNext);
    if (mLoadNext < mNumPartitions)
        return;
    mIfftWork.clear();
    // A shift by half the transform is the sign of every odd bin.
    const double* h0 = mPartitions[P - 1].bins.data();
    const double* h1 = mPartitions[P - 2].bins.data();
    double* shifted = mShiftedHead.data();
    for (unsigned k = 0; k < kSpectrumSize; ++k)
        shifted[k] = (k / 2) % 2 == 0 ? h1[k] + h0[k] : h1[k] - h0[k];
    mPairedTerms = pairedTerms();
    mLoadKernel = nullptr;
}

void MRVPartitionedConvolver::loadPartition(unsigned i)
{
    const unsigned P = mNumPartitions;
    const unsigned first = std::min(i * B, mLoadLength);
    const unsigned count = std::min(B, mLoadLength - first);
    const double* kernel = mLoadKernel;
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
    p.nonZero = absoluteSum > mLoadThreshold;
    p.bins.clear();
    if (p.nonZero)
    {
        // The inverse transform's 1/N rides on the kernel: a power of two, so exact.
        double* bins = p.bins.data();
        vDSP_fft_zropD_bins(mFFT->mSetup, taps, reinterpret_cast<DSPDoubleComplex*>(bins), kLog2N);
        vMRV_simd->vsMul(bins, 1.0 / N, bins, kSpectrumSize);
    }
}

std::pair<unsigned, unsigned> MRVPartitionedConvolver::pairedTerms() const
{
    // Negligible partitions at either end of the kernel cost nothing (but the
    // one whose input the next tail pairs with the last used kernel); one
    // between used ones is summed as the zero spectrum it holds. Too few terms
    // for the pairing to pay for moving the next tail's sum: none.
    constexpr unsigned kFewest = 4;
    const unsigned P = mNumPartitions;
    if (P < 4 || !MRVSpectralSum::hasJoint())
        return {0, 0};
    unsigned first = 0, endUsed = P - 2; // stored indices of p >= 2
    while (first < endUsed && !mPartitions[first].nonZero)
        ++first;
    while (endUsed > first && !mPartitions[endUsed - 1].nonZero)
        --endUsed;
    const unsigned end = std::min(endUsed + 1, P - 2);
    return endUsed - first >= kFewest ? std::pair{first, end} : std::pair{0u, 0u};
}

const double* MRVPartitionedConvolver::aged(unsigned channel, unsigned age) const
{
    return mInputSpectra[channel].data() + (mNewestSlot + mRingSize - age) % mRingSize * kSpectrumSize;
}

void MRVPartitionedConvolver::accumulate(unsigned set, unsigned first, unsigned last, int lag)
{
    const int P = int(mNumPartitions);
    // DC and Nyquist are bins like the others: their zero imaginary parts add nothing.
    for (unsigned c = 0; c < mNumChannels; c += 2)
    {
        const unsigned channels = std::min(2u, mNumChannels - c);
        unsigned count = 0;
        for (unsigned i = first; i <= last; ++i)
            if (mPartitions[i].nonZero)
            {
                const unsigned age = unsigned(P - 1 - int(i) - lag);
                mTerms[count++] = {mPartitions[i].bins.data(), {aged(c, age), aged(c + channels - 1, age)}};
            }
        double* const acc[2] = {accumulator(set, c), accumulator(set, c + channels - 1)};
        if (count > 0)
            MRVSpectralSum::accumulate(acc, channels, mTerms.data(), count, kBins);
    }
}

void MRVPartitionedConvolver::accumulateShifted(unsigned set)
{
    for (unsigned c = 0; c < mNumChannels; c += 2)
    {
        const unsigned channels = std::min(2u, mNumChannels - c);
        const MRVSpectralSum::Term term{mShiftedHead.data(), {aged(c, 0), aged(c + channels - 1, 0)}};
        double* const acc[2] = {accumulator(set, c), accumulator(set, c + channels - 1)};
        MRVSpectralSum::accumulate(acc, channels, &term, 1, kBins);
    }
}

void MRVPartitionedConvolver::splitHead(const double* const* in, double* const* out, unsigned offset, unsigned n,
                                        unsigned position)
{
    double* const* older = mSplitBlock ? nullptr : mOlderHead.getChannels();
    mHead.processSplit(in, out, older, mNumChannels, offset, n, position);
    for (unsigned c = 0; c < mNumChannels; ++c)
    {
        std::copy_n(out[c] + offset, n, mOwnHead.getChannel(c) + position);
        if (older != nullptr)
            vMRV_simd->vAdd(older[c], out[c] + offset, n);
    }
}

void MRVPartitionedConvolver::transformInput()
{
    mNewestSlot = (mNewestSlot + 1) % mRingSize;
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
    mTailPending = false;
    // Partitions p >= 2 times the input p - 2 blocks before the newest: the
    // part of the tail of the output block two after the newest transformed
    // one that needs no newer input.
    const unsigned P = mNumPartitions;
    if (P < 3)
        return;
    if (mAheadReady)
    {
        // Summed with the tail before, all but partition 2, whose input is the newest block.
        for (unsigned c = 0; c < mNumChannels; ++c)
        {
            double* ahead = mAheadTail.data() + c * kSpectrumSize;
            vMRV_simd->vAdd(ahead, accumulator(mTailSet, c), kSpectrumSize);
            std::fill_n(ahead, kSpectrumSize, 0.0);
        }
        mAheadReady = false;
        accumulate(mTailSet, P - 3, P - 3, 2);
        return;
    }
    // Asked again per block: a test or benchmark may lower the instruction-set ceiling after setKernel().
    if (mPairedTerms.second > mPairedTerms.first && MRVSpectralSum::hasJoint())
    {
        sumEarlyTails();
        mAheadReady = true;
        return;
    }
    accumulate(mTailSet, 0, P - 3, 2);
}

void MRVPartitionedConvolver::sumEarlyTails()
{
    // Block 0, the pending tail: partition p >= 2 times the input p - 2 blocks
    // before the newest, bit for bit accumulate()'s sum. Block 1, the tail
    // after: partition p >= 3 times the input p - 3 before, which is block 0's
    // input of partition p - 1, so one pass reads each spectrum once for both;
    // its partition 2 waits for the next block.
    const unsigned P = mNumPartitions;
    const auto [first, end] = mPairedTerms;
    for (unsigned c = 0; c < mNumChannels; c += 2)
    {
        const unsigned last = std::min(c + 1, mNumChannels - 1);
        unsigned terms = 0;
        for (unsigned i = first; i < end; ++i)
        {
            const unsigned age = P - 3 - i;
            mTerms[terms++] = {mPartitions[i].bins.data(), {aged(c, age), aged(last, age)}};
        }
        double* const acc[kMaxJoint][2] = {
            {accumulator(mTailSet, c), accumulator(mTailSet, last)},
            {mAheadTail.data() + c * kSpectrumSize, mAheadTail.data() + last * kSpectrumSize}};
        MRVSpectralSum::accumulateLagged(acc, last - c + 1, mTerms.data(), terms, kBins);
    }
}

void MRVPartitionedConvolver::dropAheadTail()
{
    if (!mAheadReady)
        return;
    mAheadTail.clear();
    mAheadReady = false;
}

void MRVPartitionedConvolver::invertTail(unsigned set)
{
    for (unsigned c = 0; c < mNumChannels; ++c)
    {
        inverseTransform(accumulator(set, c));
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
        accumulate(mTailSet, P - 1, P - 1, 0);
        for (unsigned c = 0; c < mNumChannels; ++c)
        {
            inverseTransform(accumulator(mTailSet, c));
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
    accumulate(set, P - 1, P - 1, 0);
    if (heldTail)
    {
        invertJoinedBlock([this, set](unsigned c) { return accumulator(set, c); }, out, offset);
        return;
    }

    for (unsigned c = 0; c < mNumChannels; ++c)
    {
        inverseTransform(accumulator(set, c));
        double* overlap = mHeadOverlap.getChannel(c);
        double* o = out[c] + offset;
        vMRV_simd->vAdd(mIfftWork.data(), overlap, o, B);
        vMRV_simd->vAdd(mOutputQueue.channelData(c) + mOutputQueue.mReadPosition, o, B);
        std::copy_n(mIfftWork.data() + B, B, overlap);
    }
    mOutputQueue.consume(B);
}

template <class Accumulator>
void MRVPartitionedConvolver::invertJoinedBlock(Accumulator acc, double* const* out, unsigned offset)
{
    // One transform for tail and head; their overlaps join.
    for (unsigned c = 0; c < mNumChannels; ++c)
    {
        inverseTransform(acc(c));
        double* overlap = mTailOverlap.getChannel(c);
        vMRV_simd->vAdd(mIfftWork.data(), overlap, out[c] + offset, B);
        if (!mOverlapMerged)
            vMRV_simd->vAdd(mHeadOverlap.getChannel(c), out[c] + offset, B);
        std::copy_n(mIfftWork.data() + B, B, overlap);
    }
    mOverlapMerged = true;
}

void MRVPartitionedConvolver::processJointBlocks(const double* const* input, double* const* output, unsigned count,
                                                 unsigned offset)
{
    const unsigned P = mNumPartitions;
    dropAheadTail(); // the joint sums take the pending tail and the next whole
    // Every input is read before any output is written: in and out may be one buffer.
    for (unsigned j = 0; j < count; ++j)
    {
        mInputQueue.write(input, offset + j * B, B);
        mHead.appendHistory(input, mNumChannels, offset + j * B, B);
        transformInput();
    }
    // The spectrum of the output block j blocks after the first here: the
    // held tail, the pending one, then the joint ones.
    const auto tail = [this](unsigned j, unsigned c) {
        if (j < 2)
            return accumulator(j == 0 ? 1 - mTailSet : mTailSet, c);
        return mJointTails.data() + ((j - 2) * mNumChannels + c) * kSpectrumSize;
    };

    // Blocks 1 … count − 1 sum their whole spectra here, the last block all
    // but partition 0 (its input comes with the next block: a zero spectrum
    // stands in). Partition p of block j's spectrum takes the input
    // count − 1 − j + p blocks older than the newest.
    for (unsigned c = 0; c < mNumChannels; c += 2)
    {
        const unsigned last = std::min(c + 1, mNumChannels - 1);
        unsigned terms = 0;
        for (unsigned i = 0; i < P; ++i)
        {
            if (!mPartitions[i].nonZero)
                continue;
            const unsigned p = P - 1 - i;
            MRVSpectralSum::JointTerm& term = mJointTerms[terms++];
            term.h = mPartitions[i].bins.data();
            for (unsigned j = 1; j <= count; ++j)
            {
                const bool future = j == count && p == 0;
                term.x[j - 1][0] = future ? mZeroSpectrum.data() : aged(c, count - 1 - j + p);
                term.x[j - 1][1] = future ? mZeroSpectrum.data() : aged(last, count - 1 - j + p);
            }
        }
        double* acc[kMaxJoint][2];
        for (unsigned j = 1; j <= count; ++j)
        {
            acc[j - 1][0] = tail(j, c);
            acc[j - 1][1] = tail(j, last);
        }
        if (terms > 0)
            MRVSpectralSum::accumulateJoint(acc, count, last - c + 1, mJointTerms.data(), terms, kBins);
    }

    // The held tail completes with partition 0 times the first block, count − 1 before the newest.
    accumulate(1 - mTailSet, P - 1, P - 1, 1 - int(count));
    for (unsigned j = 0; j < count; ++j)
        invertJoinedBlock([&](unsigned c) { return tail(j, c); }, output, offset + j * B);

    // The last block's tail becomes the held one, in the set the pending tail
    // used (its transform left it zero); the next tail's partitions 2 and up wait.
    for (unsigned c = 0; c < mNumChannels; ++c)
    {
        double* joint = tail(count, c);
        std::copy_n(joint, kSpectrumSize, accumulator(mTailSet, c));
        std::fill_n(joint, kSpectrumSize, 0.0);
    }
    mTailSet = 1 - mTailSet;
    mTailHeld = true;
    mTailPending = true;
    mHeadStale = false;
    mSplitBlock = false;
}

void MRVPartitionedConvolver::processBlocks(const MRVChannelBuffer<double>& in, MRVChannelBuffer<double>& out,
                                            unsigned count, unsigned offset)
{
    const double* const* input = in.getChannels();
    double* const* output = out.getChannels();
    while (count > 0)
    {
        // Steady: a held tail, the next one's early partitions pending, no partial block queued.
        const bool steady = mTailHeld && mTailPending && mInputQueue.mFill == 0;
        const unsigned joint = std::min(count, kMaxJoint);
        if (joint >= 2 && steady && MRVSpectralSum::hasJoint())
        {
            processJointBlocks(input, output, joint, offset);
            count -= joint;
            offset += joint * B;
            continue;
        }
        process(in, out, B, offset);
        --count;
        offset += B;
    }
}

void MRVPartitionedConvolver::process(const MRVChannelBuffer<double>& in, MRVChannelBuffer<double>& out, unsigned n,
                                      unsigned offset)
{
    const double* const* input = in.getChannels();
    double* const* output = out.getChannels();
    const unsigned P = mNumPartitions;

    const unsigned position = mInputQueue.mFill; // of the call's first sample in its block
    const bool aligned = position == 0 && n == B;
    const bool split = mNumChannels == 2; // the stereo head sums the two blocks apart
    const bool heldTail = mTailHeld;
    if (heldTail && !aligned)
        releaseHeldTail();
    if (aligned && !heldTail && mHeadStale && mSplitBlock)
        zeroChannels(mHeadOverlap, B); // the tail brought the older block's partition 0
    else if (aligned && !heldTail && mHeadStale)
    {
        // The previous block's partition 0 ran directly: rebuild the overlap it
        // leaves, from the block before the one about to be transformed.
        accumulate(1 - mTailSet, P - 1, P - 1, 0);
        for (unsigned c = 0; c < mNumChannels; ++c)
        {
            inverseTransform(accumulator(1 - mTailSet, c));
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
        // times the block just transformed, and with a split head partition 0's
        // share of the next block too.
        if (split && !aligned)
            accumulateShifted(mTailSet);
        else
            accumulate(mTailSet, P - 2, P - 2, 1);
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
        mSplitBlock = false;
        if (holdTail)
        {
            mTailSet = 1 - mTailSet;
            mTailHeld = true;
        }
        return;
    }

    mHeadStale = true;
    if (!split)
        mHead.process(input, output, mNumChannels, offset, n);
    else
    {
        const unsigned own = std::min(n, B - position);
        splitHead(input, output, offset, own, position);
        if (position + n >= B)
        {
            // The completed block's own head came back in the overlap: out with it.
            for (unsigned c = 0; c < mNumChannels; ++c)
                vMRV_simd->vSub(mTailOverlap.getChannel(c), mOwnHead.getChannel(c), mTailOverlap.getChannel(c), B);
            mSplitBlock = true;
            if (own < n)
                splitHead(input, output, offset + own, n - own, 0);
        }
    }
    for (unsigned c = 0; c < mNumChannels; ++c)
        vMRV_simd->vAdd(mOutputQueue.channelData(c) + mOutputQueue.mReadPosition, output[c] + offset, n);
    mOutputQueue.consume(n);
}
