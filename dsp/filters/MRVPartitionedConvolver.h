#pragma once
// Zero-latency convolution of a multichannel signal with a long kernel, for
// any call size. The kernel is split into partitions of 128 taps, transformed
// to 256 points. Partition 0 is computed in the call that delivers the input:
// by FFT when the call is exactly one aligned block, else directly. The rest
// of an output block (the tail) is summed as a spectrum, partitions 2 and up
// during the block before and partition 1 when that block is complete. When
// calls are aligned blocks the tail waits as a spectrum and joins partition
// 0's, so each block costs one inverse transform; otherwise it is transformed
// back at once into an output queue. Several whole blocks in one call sum
// their tails jointly, reading each input spectrum from memory once for all
// of them, and one-block calls sum two blocks' early partitions jointly.
// In a stereo flow of calls shorter than a block, the direct head sums only
// the inputs of its own block: when such a call completes a block, the next
// block's tail takes partition 0 times the completed block's spectrum shifted
// by a block, whose transform leaves the older block's share in the next
// block's samples and the completed block's own head in the overlap, where it
// is taken out again. That halves the head's direct work.
// Partitions whose taps are negligible cost nothing. Spectra stay in FFTW's
// own layout (bins 0 … 128 as interleaved pairs), the kernel's carrying the
// inverse's 1/256, so no transform repacks or scales.

#include "MRVArray.h"
#include "MRVChannelBuffer.h"
#include "MRVCircularBuffer.h"
#include "MRVDirectConvolver.h"
#include "MRVFFT.h"
#include "MRVSpectralSum.h"

#include <memory>
#include <utility>
#include <vector>

class MRVPartitionedConvolver
{
public:
    // kernelLength >= 256. Allocates everything (so never on an audio thread);
    // the convolver starts bypassed.
    MRVPartitionedConvolver(unsigned numChannels, unsigned kernelLength);

    // Clears all signal state; the kernel stays.
    void reset();

    // Loads numPartitions x 128 taps (missing taps count as zeros); partitions
    // whose absolute sum does not exceed 10^(thresholdDb/20) x the kernel's
    // largest tap are skipped. Clears the bypass flag.
    void setKernel(const double* kernel, unsigned length, double thresholdDb);

    // The same in steps of a few partitions, for an owner that spreads the
    // load over blocks: kernel stays in place, and the convolver filters
    // nothing, until isLoading() is false. Nominal costs in ns (MRVNominalCost).
    void beginKernel(const double* kernel, unsigned length, double thresholdDb);
    bool isLoading() const { return mLoadKernel != nullptr; }
    double nextLoadCost() const;
    void loadStep();
    double resetCost() const;

    // Filters samples [offset, offset + n) of the first numChannels channels;
    // in and out may be the same buffer. A call crosses at most one 128-sample
    // block boundary of the stream (n <= 128 always does). Allocates nothing.
    void process(const MRVChannelBuffer<double>& in, MRVChannelBuffer<double>& out, unsigned n, unsigned offset);

    // Filters count whole 128-sample blocks from offset, the stream being at a
    // block boundary: as count calls of process() of one block each, but once
    // the aligned flow is steady, the spectra of up to
    // MRVSpectralSum::kMaxJointBlocks blocks are summed jointly where the
    // processor runs that (the same sums, rounded in another order).
    // Allocates nothing.
    void processBlocks(const MRVChannelBuffer<double>& in, MRVChannelBuffer<double>& out, unsigned count,
                       unsigned offset);

    // The owner skips the convolver while this is set (before the first kernel).
    bool isBypassed() const { return mBypass; }
    unsigned getNumPartitions() const { return mNumPartitions; }
    // Whether kernel partition i (taps 128 i ..) takes part.
    bool isPartitionUsed(unsigned i) const { return mPartitions[mNumPartitions - 1 - i].nonZero; }

    static constexpr unsigned kFFTSize = 256;
    static constexpr unsigned kBlockSize = 128;

private:
    // Bins 0 … 128 of a 256-point spectrum as (re, im) pairs, padded with
    // zero bins to whole vectors of any back-end.
    static constexpr unsigned kBins = 132;
    static constexpr unsigned kSpectrumSize = 2 * kBins;

    struct PartitionSpectrum
    {
        MRVArray<double> bins; // times 1/256
        bool nonZero = false;
    };

    void loadPartition(unsigned i);
    void transformInput();
    // Partitions 2 and up of the tail of the block after the one being filled,
    // once per block: they need no input of the block being filled. Where the
    // processor runs joint sums and the kernel has enough of them, every
    // other block sums them jointly with partitions 3 and up of the tail
    // after, which the next block completes with partition 2, so each input
    // and kernel spectrum comes from memory once for two blocks.
    void sumEarlyTail();
    // The joint half: the pending tail's early partitions and the next's.
    void sumEarlyTails();
    // Drops the next tail's early sum (a flow that sums that tail itself).
    void dropAheadTail();
    // The range of stored partitions the early sums pair over, for this kernel.
    std::pair<unsigned, unsigned> pairedTerms() const;
    // A complete tail spectrum back to samples, into the output queue.
    void invertTail(unsigned set);
    // A held tail whose block is not aligned goes to the output queue after all.
    void releaseHeldTail();
    // The output of one aligned block; heldTail: its tail is the held spectrum.
    void computeAlignedHead(double* const* out, unsigned offset, bool heldTail);

    // count (2 … kMaxJointBlocks) aligned blocks of a steady flow: every
    // input transformed first, the blocks' spectra summed jointly.
    void processJointBlocks(const double* const* input, double* const* output, unsigned count, unsigned offset);
    // A channel's input spectrum age blocks before the newest.
    const double* aged(unsigned channel, unsigned age) const;
    // The output of one aligned block from its complete spectrum, overlaps joined.
    template <class Accumulator>
    void invertJoinedBlock(Accumulator acc, double* const* out, unsigned offset);
    double* accumulator(unsigned set, unsigned channel) { return mAccumulators[set].data() + channel * kSpectrumSize; }
    // Every channel's accumulator in set += Σ kernel partition p x the input
    // p − lag blocks before the newest, over the used stored indices
    // first .. last (partition p at P − 1 − p), two channels at a time.
    void accumulate(unsigned set, unsigned first, unsigned last, int lag);
    // Every channel's accumulator in set += (partition 1 + partition 0 shifted
    // by a block) x the newest input: the tail after a block completed by a
    // call shorter than a block.
    void accumulateShifted(unsigned set);
    // A stereo call's outputs [offset, offset + n) that lie in one block, from
    // its position in it: the head over this block's inputs (kept for the
    // overlap's correction), plus the older block's unless the tail brings it.
    void splitHead(const double* const* in, double* const* out, unsigned offset, unsigned n, unsigned position);
    // Inverse transform of a channel's accumulator into mIfftWork; leaves the accumulator zero.
    void inverseTransform(double* bins);

    unsigned mNumChannels;
    unsigned mNumPartitions;
    MRVDirectConvolver mHead;
    MRVArray<double> mInputWork; // one block, then zeros
    std::vector<PartitionSpectrum> mPartitions; // kernel partition i at index P - 1 - i
    // Per channel, a ring of input spectra: P + 1 slots, and one more per
    // jointly summed block past three; mNewestSlot is the newest's place.
    unsigned mRingSize;
    std::vector<MRVArray<double>> mInputSpectra;
    unsigned mNewestSlot = 0;
    // Two sets of per-channel spectra: mTailSet takes the next tail; the other
    // holds a held tail, and takes the head's products on top of it.
    MRVArray<double> mAccumulators[2];
    unsigned mTailSet = 0;
    bool mTailHeld = false;
    // Tail overlap; also partition 0's when mOverlapMerged (after a joint transform).
    MRVChannelBuffer<double> mTailOverlap;
    bool mOverlapMerged = false;
    MRVChannelBuffer<double> mHeadOverlap;
    bool mHeadStale = false;
    MRVChannelBuffer<double> mBlockOut;
    bool mTailPending = false; // sumEarlyTail has work
    MRVArray<double> mIfftWork;
    std::vector<MRVSpectralSum::Term> mTerms; // one per partition, filled per sum
    // The tails of the third and later blocks of a joint run, per channel.
    MRVArray<double> mJointTails;
    std::vector<MRVSpectralSum::JointTerm> mJointTerms; // one per partition
    MRVArray<double> mZeroSpectrum; // the input a joint sum has not received yet
    // Per channel, partitions 3 and up of the tail after the pending one.
    MRVArray<double> mAheadTail;
    bool mAheadReady = false;
    // The stored partitions the paired early sums run over (first, end), or none.
    std::pair<unsigned, unsigned> mPairedTerms{0, 0};
    // Partition 1 plus partition 0 times (−1)^k, times 1/256.
    MRVArray<double> mShiftedHead;
    // The head's sums over the current block's own inputs, by position in it.
    MRVChannelBuffer<double> mOwnHead;
    MRVChannelBuffer<double> mOlderHead; // the older block's share, when computed directly
    // The block being output got the older block's partition 0 from its tail.
    bool mSplitBlock = false;
    // A kernel being loaded in steps: the next partition, and the skip threshold once known.
    const double* mLoadKernel = nullptr;
    unsigned mLoadLength = 0;
    double mLoadThresholdDb = 0.0;
    unsigned mLoadNext = 0;
    double mLoadThreshold = 0.0;
    std::unique_ptr<vMRV_FFT::FFTData<vMRV_FFT::Real, double>> mFFT;
    MRVCircularBuffer<double> mInputQueue;
    MRVCircularBuffer<double> mOutputQueue;
    bool mBypass = true;
};
