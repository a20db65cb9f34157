/*
 * Converts blocks of float audio from one sample rate to another by FIR filtering in the precision
 * of T. A single successful setup designs the filter and sizes the buffers; after that processSrc
 * copies each block into T, appends it to a ring buffer and takes one path by the rate plan:
 * polyphase branches for fractional ratios, FFT convolution of zero-stuffed input for integer
 * upsampling, direct decimation for integer downsampling. With equal modes the block is merely
 * copied. Samples that later outputs still need stay in the ring between calls, so the number of
 * outputs depends on the ring's fill.
 */
#include "MRVSRC.h"

#include "MRVBackend.h"
#include "MRVZeroChannels.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace
{
// Copies n samples between channel sets of any element types: equal counts
// channel by channel, a single source channel into every destination channel,
// otherwise the first min(counts) channels.
template <typename From, typename To>
void copyAdapted(const MRVChannelBuffer<From>& from, MRVChannelBuffer<To>& to, unsigned n)
{
    const unsigned sources = from.getNumChannels();
    const unsigned dests = to.getNumChannels();
    const unsigned count = sources == 1 ? dests : std::min(sources, dests);
    for (unsigned c = 0; c < count; ++c)
    {
        const From* in = from.getChannel(sources == 1 ? 0 : c);
        std::copy(in, in + n, to.getChannel(c));
    }
}

unsigned roundUpToUnsigned(double v) { return static_cast<unsigned>(std::ceil(v)); }
} // namespace

template <typename T>
uint16_t MRVSRC<T>::setup(const unsigned* maxSourceLength, const unsigned* maxDestLength, unsigned numChannels,
                          unsigned quality, unsigned minimumPhase, double sourceRate, double destRate)
{
    mNumChannels = numChannels;
    mConsumed = mProduced = 0;
    if (mSetupSuccess)
        throw std::runtime_error("MRVSRC: can't call setup twice");
    const MRVSRCRatePlan plan = planSampleRates(sourceRate, destRate);

    if (plan.mode == MRVSRCRatePlan::kPassThrough)
    {
        MRVSRCSizes sizes;
        // A nonzero result leaves mSetupSuccess false, so processSrc goes on throwing and setup
        // may be called again.
        if (planSrcSizes(plan, 0, maxSourceLength, maxDestLength, sizes) != 0)
            return 1;
        // This mode returns before the ring, the filter and the work buffers exist, which is why
        // clearState and processSrc must test for it before touching them.
        mPlan = plan;
        mMaxSourceLength = sizes.maxSourceLength;
        mMaxDestLength = sizes.maxDestLength;
        mDestCapacity = sizes.destCapacity;
        mSetupSuccess = true;
        return 0;
    }

    const MRVSRCFilterSpec filter = srcFilterSpec(plan, quality, minimumPhase == 1);
    std::vector<double> h = srcPrototypeFilter(filter);
    if (minimumPhase == 1)
        h = srcMinimumPhase(h);
    const std::vector<T> taps = srcStoredTaps<T>(h, srcFilterGainMultiplier<T>(plan));

    MRVSRCSizes sizes;
    if (planSrcSizes(plan, filter.length, maxSourceLength, maxDestLength, sizes) != 0)
        return 1;

    const unsigned ceilRatio = roundUpToUnsigned(plan.ratio);
    MRVArray<T> coefficients(filter.length, true);
    std::copy(taps.begin(), taps.end(), coefficients.data());
    mSourceBuffer = MRVChannelBuffer<T>(numChannels, sizes.maxSourceLength);
    mSourceCirc = std::make_unique<MRVCircularBuffer<T>>(
        numChannels, sizes.perPhaseLength + sizes.maxSourceLength + ceilRatio, false);
    mOutputBuffer = MRVChannelBuffer<T>(numChannels, sizes.destCapacity);
    mPhaseCoefficients = MRVArray<T>(filter.length, true);
    if (plan.isIntegerUp())
    {
        mUpConvolver = std::make_unique<MRVFFTConvolver<T>>(filter.length);
        mUpConvolver->setKernel(coefficients.data(), filter.length, true);
        // A filter of filter.length taps needs n + filter.length - 1 inputs for n outputs, and n
        // is at most destCapacity.
        mZeroStuffed = MRVArray<T>(sizes.destCapacity + filter.length - 1, true);
    }

    mPlan = plan;
    mFilter = filter;
    mMinimumPhase = minimumPhase;
    mCoefficients = coefficients;
    mMaxSourceLength = sizes.maxSourceLength;
    mMaxDestLength = sizes.maxDestLength;
    mDestCapacity = sizes.destCapacity;
    mPerPhaseLength = sizes.perPhaseLength;
    // Primes the filter history with zeros, so integer upsampling delivers from the first call: at
    // ratio 4, 64 new samples give 256 outputs. clearState must prime the same amount.
    mSourceCirc->writeValue(mPerPhaseLength, T(0));
    mSetupSuccess = true;
    return 0;
}

// Restores the state setup left: an empty ring primed with zeros and both stream positions at 0.
// The filter and buffers stay as they are.
template <typename T>
void MRVSRC<T>::clearState()
{
    if (!mSetupSuccess || mPlan.mode == MRVSRCRatePlan::kPassThrough)
        return;
    mSourceCirc->reset();
    mSourceCirc->writeValue(mPerPhaseLength, T(0));
    mConsumed = mProduced = 0;
    mSilent = false;
    mSilentSamples = 0;
}

// Decides whether the integer paths may skip filtering. It reads mSourceBuffer and the ring's
// fill, so it must run after the block has been copied and written. The run of zero samples has to
// cover the whole fill, history included; otherwise the filter's ringing would be cut off. With a
// fill of 250 at each check and silent calls of 100, the third call (300) is the first to count as
// silent.
template <typename T>
void MRVSRC<T>::checkSilence(unsigned sourceLength)
{
    mSilent = false;
    if (!mSilenceDetection)
        return;
    for (unsigned c = 0; c < mNumChannels; ++c)
    {
        const T* x = mSourceBuffer.getChannel(c);
        // A NaN is not silence either.
        if (!std::all_of(x, x + sourceLength, [](T v) { return v == T(0); }))
        {
            mSilentSamples = 0;
            return;
        }
    }
    mSilentSamples += sourceLength;
    mSilent = mSilentSamples >= mSourceCirc->mFill;
    // The fill cannot exceed the capacity, so the clamp keeps the comparison true while stopping
    // the counter from overflowing in a long silence.
    if (mSilent)
        mSilentSamples = std::min(mSilentSamples, mSourceCirc->mCapacity);
}

template <typename T>
double MRVSRC<T>::getLatency() const
{
    return mSetupSuccess ? srcLatency(mPlan, mFilter.length, mMinimumPhase == 1) : 0.0;
}

template <typename T>
int MRVSRC<T>::processSrc(const MRVChannelBuffer<float>& source, unsigned sourceLength, MRVChannelBuffer<float>& dest,
                          unsigned* produced)
{
    if (!mSetupSuccess)
        throw std::runtime_error("MRVSRC: mSetupSuccess != true");
    if (sourceLength > mMaxSourceLength)
        throw std::runtime_error("MRVSRC: sourceLength is too big");
    if (mPlan.fractional && mPlan.mode == MRVSRCRatePlan::kPassThrough)
        throw std::runtime_error("MRVSRC: Fractional conversion but not up/down.");

    if (mPlan.mode == MRVSRCRatePlan::kPassThrough)
    {
        *produced = sourceLength;
        // Converting in place needs no copy here, as the samples are already where they belong.
        if (&source != &dest)
            copyAdapted(source, dest, sourceLength);
        return 0;
    }

    copyAdapted(source, mSourceBuffer, sourceLength);
    if (mPlan.fractional)
    {
        mSourceCirc->write(mSourceBuffer.getChannels(), 0, sourceLength);
        processFractional(produced);
        writeOutput(dest, *produced);
    }
    else if (mPlan.mode == MRVSRCRatePlan::kUp)
    {
        mSourceCirc->write(mSourceBuffer.getChannels(), 0, sourceLength);
        checkSilence(sourceLength);
        processIntegerUp(produced);
        const unsigned count = std::min(mNumChannels, dest.getNumChannels());
        for (unsigned c = 0; c < count; ++c)
            std::copy_n(mOutputBuffer.getChannel(c), *produced, dest.getChannel(c));
    }
    else
    {
        processIntegerDown(sourceLength, produced);
        writeOutput(dest, *produced);
    }
    return 0;
}

template <typename T>
void MRVSRC<T>::writeOutput(MRVChannelBuffer<float>& dest, unsigned count) const
{
    if (count > 0)
        copyAdapted(mOutputBuffer, dest, count);
}

// Output k lies at input time k M / L, counted on the same scale as mConsumed, the stream index of
// the ring's read position. Outputs sharing a phase are computed together, so each branch of taps
// is gathered once for all channels.
template <typename T>
void MRVSRC<T>::processFractional(unsigned* produced)
{
    const uint64_t L = mPlan.L;
    const uint64_t M = mPlan.M;
    const unsigned taps = mFilter.length;
    const unsigned used = mSourceCirc->mFill;
    const uint64_t c = mConsumed;
    const uint64_t p = mProduced;

    // Counts the outputs k from p on with k M + taps < L (c + used), whose windows are fully
    // stored. With L = 3, M = 2, 12 taps, 10 samples and c = p = 0 that is ceil(18 / 2) = 9.
    const double d = std::ceil((double(L) * double(c + used) - double(taps) - double(M) * double(p)) / double(M));
    if (d < 1.0)
    {
        *produced = 0;
        return;
    }
    // Outputs beyond the capacity are not lost: their input stays in the ring for the next call.
    const auto count = static_cast<unsigned>(std::min(d, double(mDestCapacity)));
    *produced = count;

    // Outputs of one phase class (k - p) mod L share one polyphase branch.
    const T* coefficients = mCoefficients.data();
    T* branch = mPhaseCoefficients.data();
    for (uint64_t i = 0; i < std::min<uint64_t>(L, count); ++i)
    {
        const uint64_t k0 = p + i;
        // First input at or after the output's time, and its distance in steps of 1/L. For L = 3,
        // M = 2 and k0 = 1, u0 is 1 and phase is 1, so the branch takes taps 1, 4, 7 and so on.
        const uint64_t u0 = (k0 * M + L - 1) / L;
        const uint64_t phase = L * u0 - k0 * M;
        const auto numTaps = static_cast<unsigned>((taps - phase) / L);
        for (unsigned t = 0; t < numTaps; ++t)
            branch[t] = coefficients[phase + t * L];

        for (unsigned ch = 0; ch < mNumChannels; ++ch)
        {
            const T* src = mSourceCirc->channelData(ch) + mSourceCirc->mReadPosition;
            T* out = mOutputBuffer.getChannel(ch);
            // Stepping k by L moves u by exactly M and leaves the phase unchanged, so the branch
            // stays valid.
            for (uint64_t k = k0; k < p + count; k += L)
            {
                const uint64_t u = (k * M + L - 1) / L;
                vMRV_simd->dotProduct(src + (u - c), branch, out + (k - p), numTaps);
            }
        }
    }

    mProduced = p + count;
    // Frees the inputs before the first one the next output needs. In the example above, 9 outputs
    // give 9 x 2 / 3 = 6 samples released.
    const uint64_t release = (mProduced * M + L - 1) / L - c;
    mSourceCirc->consume(static_cast<unsigned>(std::min<uint64_t>(release, used)));
    mConsumed = c + release;
    // Keeps the positions small, since large products would lose precision in the double
    // arithmetic above. destRate outputs span sourceRate inputs, so the phase survives: from 44100
    // to 48000, 48010 produced and 44110 consumed become 10 and 10.
    if (double(mProduced) > mPlan.destRate)
    {
        mConsumed %= static_cast<uint64_t>(mPlan.sourceRate);
        mProduced %= static_cast<uint64_t>(mPlan.destRate);
    }
}

template <typename T>
void MRVSRC<T>::processIntegerUp(unsigned* produced)
{
    const auto R = static_cast<unsigned>(mPlan.ratio);
    const unsigned taps = mFilter.length;
    const unsigned used = mSourceCirc->mFill;
    // Signed arithmetic, so a fill below the history length gives a negative count instead of
    // wrapping.
    const long long count = (static_cast<long long>(used) - mPerPhaseLength) * R;
    if (count <= 0)
    {
        *produced = 0;
        return;
    }
    if (count > mDestCapacity)
        throw std::runtime_error("MRVSRC: processSrc(), destLength too big");
    const auto n = static_cast<unsigned>(count);
    *produced = n;

    T* stuffed = mZeroStuffed.data();
    const unsigned numInputs = (n + taps - 1) / R;
    for (unsigned ch = 0; ch < mNumChannels; ++ch)
    {
        if (mSilent)
        {
            std::fill_n(mOutputBuffer.getChannel(ch), n, T(0));
            continue;
        }
        const T* src = mSourceCirc->channelData(ch) + mSourceCirc->mReadPosition;
        // Only multiples of R are written, and R is fixed after setup; the filter relies on the
        // slots between them staying zero.
        for (unsigned k = 0; k < numInputs; ++k)
            stuffed[k * R] = src[k];
        mUpConvolver->process(stuffed, mOutputBuffer.getChannel(ch), n);
    }
    // Exactly mPerPhaseLength samples remain as history for the next call, also after a silent
    // one.
    mSourceCirc->consume(n / R);
}

template <typename T>
void MRVSRC<T>::processIntegerDown(unsigned sourceLength, unsigned* produced)
{
    MRVCircularBuffer<T>& circ = *mSourceCirc;
    if (circ.mCapacity - circ.mFill < sourceLength)
        throw std::runtime_error("MRVSRC: processSrc(), mSourceCirc not enough free space");
    circ.write(mSourceBuffer.getChannels(), 0, sourceLength);
    checkSilence(sourceLength);

    const auto R = static_cast<int>(mPlan.ratio);
    const unsigned taps = mFilter.length;
    // With a fill of 101, 64 taps and R = 2 this gives 18 outputs; 36 samples are consumed and 65
    // remain, the odd one carrying over to the next call.
    const long long count = (static_cast<long long>(circ.mFill) - taps) / R;
    if (count <= 0)
    {
        *produced = 0;
        return;
    }
    const auto n = static_cast<unsigned>(count);
    *produced = n;

    // Output j filters the taps samples starting R j after the read position, so
    // every window lies inside the stored samples.
    if (mSilent)
    {
        zeroChannels(mOutputBuffer, n);
        // Silence consumes as much as filtering would, so the decimation grid does not shift when
        // sound returns.
        circ.consume(R * n);
        return;
    }
    const T* h = mCoefficients.data();
    unsigned ch = 0;
    // Channels are filtered in pairs; an odd last one is handled alone below.
    for (; ch + 1 < mNumChannels; ch += 2)
        vMRV_simd->vDownsample2(circ.channelData(ch) + circ.mReadPosition, circ.channelData(ch + 1) + circ.mReadPosition,
                                R, h, taps, mOutputBuffer.getChannel(ch), mOutputBuffer.getChannel(ch + 1), n);
    if (ch < mNumChannels)
        vMRV_simd->vDownsample(circ.channelData(ch) + circ.mReadPosition, R, h, taps, mOutputBuffer.getChannel(ch), n);
    circ.consume(R * n);
}

// The member templates are defined in this source file, so any other T would need its own
// instantiation here to link.
template class MRVSRC<float>;
template class MRVSRC<double>;
