/*
 * Turns decibel curves into FIR kernels and filters audio through two convolver slots, fading
 * between them when the kernel changes. A curve is first pending, then designed into mKernel, then
 * loaded into the idle slot by advanceWork and loadStep, and at last taken up by switchKernel,
 * which frees the ready and loaded flags for the next one. New kernel work doesn't start during a
 * crossfade, because both need the idle slot. processDouble drives all this per block: work first,
 * then the switch, then the filtering. init must come before curves or blocks, since it creates
 * the ramp, the slots and the design.
 */
#include "MRVFAMEQ.h"

#include "Accelerate.h"
#include "MRVBackend.h"
#include "MRVNominalCost.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// The kernel is a single 1.0: at index 0 for minimum phase, which passes the signal unchanged, or
// at mLength / 2 for linear phase, which delays it by the same latency as a designed kernel.
void makeIdentity(MRVFIRKernel& kernel, bool linearPhase)
{
    kernel.mCoefficients.clear();
    kernel.mCoefficients[linearPhase ? kernel.mLength / 2 : 0] = 1.0;
    kernel.mIsIdentity = 1;
}

// Channel adaption between two buffers of possibly different channel counts.
template <class From, class To, class Convert>
void adaptChannels(const MRVChannelBuffer<From>& from, MRVChannelBuffer<To>& to, unsigned n, Convert convert)
{
    // A mono source feeds every destination channel. Otherwise channels pair up by index and
    // destination channels beyond the source's count keep their old contents.
    const unsigned src = from.getNumChannels(), dst = to.getNumChannels();
    if (src == 1)
    {
        for (unsigned c = 0; c < dst; ++c)
            convert(from.getChannel(0), to.getChannel(c), n);
        return;
    }
    for (unsigned c = 0; c < std::min(src, dst); ++c)
        convert(from.getChannel(c), to.getChannel(c), n);
}
} // namespace

template <class S, class C>
void MRVFAMEQ<S, C>::init(const MRVAudioContext& context, unsigned fftSize, bool linearPhase, double windowScale)
{
    const unsigned block = std::max(context.blockSize, 1u);
    mFFTSize = fftSize;
    mNumBins = fftSize / 2;
    mLinearPhase = linearPhase;
    mNumChannels = context.numChannels;
    mSampleRate = context.sampleRate;
    mNewGain = MRVArray<double>(block, true);
    mOldGain = MRVArray<double>(block, true);
    mPointCurve = MRVArray<double>(fftSize, true);
    mCurveDb = MRVArray<double>(mNumBins, true);
    mConversion = MRVChannelBuffer<double>(mNumChannels, block);
    mOldPath = std::make_unique<MRVChannelBuffer<double>>(mNumChannels, block);

    // Not registered with the chain's registry: the owner resets it through reset().
    mRamp = std::make_unique<MRVEasingFloat<double>>(MRVAudioContext{block, mSampleRate, nullptr, 1});
    mRamp->mRange = 1.0;
    // The step per sample is 1 / (0.075 · sample rate); at 48 kHz that is 1/3600, so 0 to 1 takes
    // 3600 samples.
    mRamp->mMaxStep = 13.333333333333334 / mSampleRate; // 75 ms
    mRamp->mLowerLimit = 0.0;
    mRamp->mHasLowerLimit = true;
    mRamp->mUpperLimit = 1.0;
    mRamp->mHasUpperLimit = true;

    // Each slot gets only one of the two convolvers, so code that touches a slot must test
    // mDirectMode before it dereferences either pointer.
    mDirectMode = fftSize <= kDirectModeMaxSize;
    for (Slot* slot : {&mSlotA, &mSlotB})
    {
        slot->partitioned.reset();
        slot->direct.reset();
        slot->phase = 0;
        if (mDirectMode)
            slot->direct = std::make_unique<MRVDirectConvolver>(mNumChannels, block, fftSize);
        else
            slot->partitioned = std::make_unique<MRVPartitionedConvolver>(mNumChannels, fftSize);
    }

    mKernel = std::make_unique<MRVFIRKernel>(fftSize);
    makeIdentity(*mKernel, linearPhase);

    mDesign = std::make_unique<MRVCurveKernelDesign>(mSampleRate, fftSize, linearPhase, windowScale);

    mRampDelay.reset();
    if (linearPhase)
    {
        // The numBins zeros written ahead keep the read position numBins samples behind the write
        // position, which equals the linear-phase kernel's delay.
        mRampDelay = std::make_unique<MRVCircularBuffer<double>>(1, block + fftSize, false);
        mRampDelay->writeValue(mNumBins, 0.0);
    }

    mWork = Work::none;
    mKernelPending = false;
    // The identity kernel counts as designed but not loaded, so the first advanceWork puts it into
    // the idle slot like any other kernel, unless a curve has arrived to replace it.
    mKernelReady = true;
    mKernelLoaded = false;
    mCrossfading = false;
    mActiveIsA = true;
    mFirstBlock = true;
    mHeldForFirstBlock = false;
    mKernelIsIdentity = true;
    mSettleCount = 0;
}

// Needs init first, for the ramp and the sample rate, and a later init restores 75 ms. For
// example, 20 ms at 48 kHz gives a step of 1000 / 20 / 48000 = 1/960. Zero is handled apart and
// gives an infinite step, so the ramp isn't slowed at all.
template <class S, class C>
void MRVFAMEQ<S, C>::setCrossfadeTime(double milliseconds)
{
    mRamp->mRange = 1.0;
    mRamp->mMaxStep = milliseconds == 0.0 ? std::numeric_limits<double>::infinity()
                                          : 1000.0 / milliseconds / mSampleRate;
}

template <class S, class C>
void MRVFAMEQ<S, C>::fillBinFrequencies(double* out) const
{
    // Before init the size is zero and the step below would divide by it.
    if (mFFTSize == 0)
        return;
    const double start = 0.0, step = mSampleRate / double(mFFTSize);
    vDSP_vrampD(&start, &step, out, 1, mNumBins);
}

template <class S, class C>
void MRVFAMEQ<S, C>::setMagnitudeDb(const double* db)
{
    if (db)
        std::copy_n(db, mNumBins, mCurveDb.data());
    else
        mCurveDb.clear();
    // Only the newest curve is kept: one that arrives while another is pending overwrites it. With
    // a budget nothing more happens here, and the next processDouble takes it up.
    mKernelPending = true;
    if (!mBudget)
        advanceWork(mAtOnce); // designs at once unless a crossfade runs
}

template <class S, class C>
void MRVFAMEQ<S, C>::setMagnitudeDbPoints(double* frequencies, const double* db, unsigned count)
{
    if (count == 0 || mNumBins == 0)
        return;
    // The lower limit of 1 Hz keeps the logarithms below finite; bin 0 is raised to 1 Hz for the
    // same reason.
    const double low = 1.0, high = mSampleRate * 0.5;
    vDSP_vclipD(frequencies, 1, &low, &high, frequencies, 1, count);

    double* values = mPointCurve.data();
    const double binScale = mNumBins > 1 ? high / double(mNumBins - 1) : 0.0;
    // j is not set back between bins, because the bin frequencies never fall; one pass over the
    // points serves the whole curve.
    unsigned j = 0;
    for (unsigned i = 0; i < mNumBins; ++i)
    {
        const double f = std::max(1.0, double(i) * binScale);
        if (f <= frequencies[0])
        {
            values[i] = db[0];
            continue;
        }
        if (f > frequencies[count - 1])
        {
            values[i] = db[count - 1];
            continue;
        }
        // The two tests above guarantee frequencies[0] < f <= frequencies[count - 1], so the loop
        // stops inside the array with j at least 1. The point at j - 1 lies strictly below f, so
        // equal neighbouring frequencies can't make the divisor zero.
        while (frequencies[j] < f)
            ++j;
        const double lower = std::log(frequencies[j - 1]);
        // With points at 100 Hz, 0 dB and 10 kHz, 6 dB, a bin at 1 kHz lies halfway on the log
        // axis: v = 0.5 and the value is 3 dB.
        const double v = (std::log(f) - lower) / (std::log(frequencies[j]) - lower);
        values[i] = v * db[j] + (1.0 - v) * db[j - 1];
    }
    setMagnitudeDb(values);
}

template <class S, class C>
bool MRVFAMEQ<S, C>::hasDesignWork() const
{
    return mWork != Work::none || (!mCrossfading && (mKernelPending || (mKernelReady && !mKernelLoaded)));
}

template <class S, class C>
void MRVFAMEQ<S, C>::designAhead()
{
    advanceWork(mAtOnce);
    mHeldForFirstBlock = mKernelReady && mKernelLoaded;
}

// A state machine that resumes where it stopped. Each cost is taken from the budget before its
// step changes anything, so a refusal leaves the state intact and the next call asks for the same
// step again.
template <class S, class C>
void MRVFAMEQ<S, C>::advanceWork(MRVWorkBudget& budget)
{
    for (;;)
    {
        switch (mWork)
        {
        case Work::design:
            if (mDesign->isDesigning())
            {
                if (!budget.take(mDesign->nextStepCost()))
                    return;
                mDesign->step();
                continue;
            }
            // Straight on to the load: a newer curve waits for this one.
            mKernel->mIsIdentity = mDesign->isIdentity() ? 1 : 0;
            mKernelReady = true;
            mWork = Work::reset;
            continue;
        case Work::reset:
        case Work::load:
            if (!loadStep(budget))
                return;
            if (mKernelLoaded)
                return; // it switches in before anything newer is designed
            continue;
        case Work::none:
            break;
        }
        // Nothing runs: the newest curve (replacing a kernel that waits for its
        // switch), else a designed kernel into the idle slot, which is free
        // only while no crossfade runs.
        if (mCrossfading)
            return;
        // Clearing ready and loaded before the design starts keeps switchKernel from taking up
        // mKernel while its coefficients are being rewritten.
        if (mKernelPending)
        {
            if (!budget.take(mDesign->beginCost()))
                return;
            // A kernel designed before but not switched in is dropped.
            mHeldForFirstBlock = false;
            mDesign->begin(mCurveDb.data(), mKernel->mCoefficients.data());
            mKernelPending = false;
            mKernelReady = false;
            mKernelLoaded = false;
            mWork = Work::design;
            continue;
        }
        if (!mKernelReady || mKernelLoaded)
            return;
        mWork = Work::reset;
    }
}

template <class S, class C>
bool MRVFAMEQ<S, C>::loadStep(MRVWorkBudget& budget)
{
    // The idle slot carries no signal now, since advanceWork starts a load only outside a
    // crossfade and nothing can switch until mKernelLoaded is set.
    Slot& slot = idleSlot();
    // Direct mode loads in one step, so Work::load occurs only with the partitioned convolver.
    if (mDirectMode)
    {
        if (!budget.take(MRVNominalCost::kPass * 4.0 * mFFTSize))
            return false;
        slot.direct->reset();
        std::copy_n(mKernel->mCoefficients.data(), mFFTSize, slot.direct->mKernel.mCoefficients.data());
        slot.direct->mKernel.mIsIdentity = mKernel->mIsIdentity;
        mKernelLoaded = true;
        mWork = Work::none;
        return true;
    }
    MRVPartitionedConvolver& convolver = *slot.partitioned;
    if (mWork == Work::reset)
    {
        if (!budget.take(convolver.resetCost()))
            return false;
        convolver.reset();
        slot.phase = 0;
        // A minimum-phase identity passes the signal as it is: the slot is skipped.
        slot.bypass = mKernel->mIsIdentity && !mLinearPhase;
        if (slot.bypass)
        {
            mKernelLoaded = true;
            mWork = Work::none;
            return true;
        }
        convolver.beginKernel(mKernel->mCoefficients.data(), mFFTSize, kPartitionThresholdDb);
        mWork = Work::load;
        return true;
    }
    if (!budget.take(convolver.nextLoadCost()))
        return false;
    convolver.loadStep();
    if (!convolver.isLoading())
    {
        mKernelLoaded = true;
        mWork = Work::none;
    }
    return true;
}

template <class S, class C>
void MRVFAMEQ<S, C>::setRampNow(double value)
{
    mRamp->mJumpNext = false;
    mRamp->setNow(value);
}

template <class S, class C>
void MRVFAMEQ<S, C>::switchKernel(bool crossfade)
{
    // Cleared even when no kernel is switched, so every later block runs on the budget and
    // crossfades.
    mFirstBlock = false;
    if (!mKernelReady || !mKernelLoaded || mCrossfading)
        return;
    mHeldForFirstBlock = false;

    mKernelIsIdentity = mKernel->mIsIdentity != 0;
    // With a crossfade the slots keep their roles until processDouble sees the fade end; without
    // one they trade places here and the new kernel is heard at once.
    if (crossfade)
    {
        setRampNow(0.0);
        mRamp->setTarget(1.0, 0.25);
        mCrossfading = true;
    }
    else
    {
        setRampNow(1.0);
        mActiveIsA = !mActiveIsA;
    }
    if (mLinearPhase)
    {
        // Each fade starts with numBins zeros in the delay again, so the output gains begin fully
        // on the old slot.
        mRampDelay->reset();
        mRampDelay->writeValue(mNumBins, 0.0);
        mSettleCount = 0;
    }
    mKernelReady = false;
    mKernelLoaded = false;
}

template <class S, class C>
void MRVFAMEQ<S, C>::reset()
{
    // A design in steps completes, and so does a curve that waited for it.
    do
    {
        advanceWork(mAtOnce);
        // A kernel held by designAhead stays loaded, and skipping switchKernel also leaves
        // mFirstBlock set, so the first block still switches without a fade. During a crossfade,
        // neither call does anything and the loop ends after one pass.
        if (!mHeldForFirstBlock)
            switchKernel(false);
    } while (hasDesignWork());
    if (mDirectMode)
    {
        activeSlot().direct->reset();
        return;
    }
    for (Slot* slot : {&mSlotA, &mSlotB})
    {
        slot->partitioned->reset();
        slot->phase = 0;
    }
}

template <class S, class C>
void MRVFAMEQ<S, C>::filter(Slot& slot, MRVChannelBuffer<double>& block, unsigned n)
{
    if (mDirectMode)
    {
        slot.direct->process(block, block, n);
        return;
    }
    if (slot.bypass)
        return;
    // Pieces end on the convolver's 128-sample block boundaries; whole blocks
    // go together, so their tails can be summed jointly.
    constexpr unsigned kBlock = MRVPartitionedConvolver::kBlockSize;
    unsigned offset = 0;
    while (offset < n)
    {
        // With phase 100 and n = 512, a piece of 28 reaches the boundary, the 484 left give 3
        // whole blocks (384), and the last 100 go singly and leave phase at 100. Whole blocks
        // don't move the phase.
        if (slot.phase == 0 && n - offset >= 2 * kBlock)
        {
            const unsigned blocks = (n - offset) / kBlock;
            slot.partitioned->processBlocks(block, block, blocks, offset);
            offset += blocks * kBlock;
            continue;
        }
        const unsigned piece = std::min(n - offset, kBlock - slot.phase);
        slot.partitioned->process(block, block, piece, offset);
        slot.phase = (slot.phase + piece) % kBlock;
        offset += piece;
    }
}

template <class S, class C>
bool MRVFAMEQ<S, C>::processDouble(MRVChannelBuffer<double>& block, unsigned n)
{
    // The first block switches to its kernel at once, as it would without a budget.
    advanceWork(mBudget && !mFirstBlock ? *mBudget : mAtOnce);
    // The argument is read before switchKernel clears mFirstBlock, so the very first block
    // switches hard and later ones fade.
    switchKernel(!mFirstBlock);
    // Read after the switch, so it describes the kernel now in use. A linear-phase identity still
    // delays the signal and therefore counts as a change.
    const bool result = mKernelIsIdentity ? mLinearPhase : true;
    if (!mCrossfading)
    {
        filter(activeSlot(), block, n);
        return result;
    }

    mRamp->advance(n);
    const double* r = mRamp->mBuffer.data();
    if (mLinearPhase)
    {
        const double* rampChannels[] = {r};
        mRampDelay->write(rampChannels, 0, n);
    }
    double* oldGain = mOldGain.data();
    double* newGain = mNewGain.data();
    const double one = 1.0, minusOne = -1.0;
    const int count = int(n);
    // Gains are sqrt(1 - r) for the old path and sqrt(r) for the new. They are applied before and
    // again after the filter, so the paths weigh 1 - r and r overall: at r = 0.25 that is 0.75 and
    // 0.25, with sum 1.
    vDSP_vsmsaD(r, 1, &minusOne, &one, oldGain, 1, n);
    vvsqrt(oldGain, oldGain, &count);
    vvsqrt(newGain, r, &count);

    MRVChannelBuffer<double>& oldPath = *mOldPath;
    for (unsigned c = 0; c < mNumChannels; ++c)
    {
        // The old path must be taken first, because the next line overwrites the input in block.
        vMRV_simd->vMul(oldGain, block.getChannel(c), oldPath.getChannel(c), n);
        vMRV_simd->vMul(newGain, block.getChannel(c), block.getChannel(c), n);
    }
    // Until the fade ends, the idle slot holds the new kernel and the active slot the old one.
    filter(idleSlot(), block, n);
    filter(activeSlot(), oldPath, n);

    if (mLinearPhase)
    {
        // The gains at the output follow the kernels' delay of numBins samples.
        const double* delayed = mRampDelay->channelData(0) + mRampDelay->mReadPosition;
        vDSP_vsmsaD(delayed, 1, &minusOne, &one, oldGain, 1, n);
        vvsqrt(oldGain, oldGain, &count);
        vvsqrt(newGain, delayed, &count);
    }
    for (unsigned c = 0; c < mNumChannels; ++c)
    {
        vMRV_simd->vMul(oldGain, oldPath.getChannel(c), n);
        vMRV_simd->vMul(newGain, block.getChannel(c), n);
        vMRV_simd->vAdd(oldPath.getChannel(c), block.getChannel(c), n);
    }

    if (!mRamp->isRamping())
    {
        // The delayed gains reach their end numBins samples after the ramp does, and swapping
        // sooner would cut off the old path's tail. With 2048 bins and blocks of 512, the count
        // grows over four blocks that find the ramp finished, and the fifth swaps.
        if (!mLinearPhase || mSettleCount >= mNumBins)
        {
            mActiveIsA = !mActiveIsA;
            mCrossfading = false;
        }
        else
        {
            mSettleCount += n;
        }
    }
    // Consumed only after the delayed gains are used; taking out the n samples written above keeps
    // the lag at numBins.
    if (mLinearPhase)
        mRampDelay->consume(n);
    return true;
}

template <class S, class C>
bool MRVFAMEQ<S, C>::processFloat(MRVChannelBuffer<float>& block, unsigned n)
{
    adaptChannels(block, mConversion, n, [](const float* a, double* b, unsigned k) { vDSP_vspdp(a, 1, b, 1, k); });
    // On false the result lies only in mConversion, so the caller's float block really is
    // unchanged. n must not exceed the block size given to init, which sizes that buffer.
    if (!processDouble(mConversion, n))
        return false;
    adaptChannels(mConversion, block, n, [](const double* a, float* b, unsigned k) { vDSP_vdpsp(a, 1, b, 1, k); });
    return true;
}

// The member bodies are visible only in this source, so this instantiation supplies the code that
// the header's extern template declaration refers to.
template class MRVFAMEQ<double, double>;
