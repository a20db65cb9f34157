/*
 * Each block, an owner may call setTarget, then calls advance, and after that reads mBuffer and
 * mOutput or runs a crossfade. setTarget turns a change into a cubic over normalised time 0 to 1;
 * advance evaluates the next stretch of it, bounds it and hands it to render for the transforms.
 * mCurrent, mTarget and the limits stay in the untransformed domain, while mBuffer and mOutput
 * hold transformed values. When no ramp runs, the buffer is one constant, refilled only when
 * needed.
 */
#include "MRVEasingFloat.h"

#include "MRVBackend.h"
#include "MRVPlatformOps.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// A non-negative sample count from a computed length; NaN and negatives give
// 0, overlong lengths the largest count, never an undefined conversion.
unsigned toSampleCount(double x)
{
    // Negated because NaN fails every comparison: x < 0.0 would let it through to the cast.
    if (!(x >= 0.0))
        return 0;
    if (x >= double(std::numeric_limits<unsigned>::max()))
        return std::numeric_limits<unsigned>::max();
    return static_cast<unsigned>(x);
}

template <class T> constexpr T decibelsToGainFactor();
// ln(10) / 20, so that exp(x · factor) equals 10^(x / 20): −20 dB gives 0.1.
template <> constexpr float decibelsToGainFactor<float>() { return 0.115129255f; }
template <> constexpr double decibelsToGainFactor<double>() { return 0.11512925464970228; }
template <class T> constexpr T lnTwo();
template <> constexpr float lnTwo<float>() { return 0.6931472f; }
template <> constexpr double lnTwo<double>() { return 0.6931471805599453; }
template <class T> constexpr T oneThird();
template <> constexpr float oneThird<float>() { return 0.33333334f; }
template <> constexpr double oneThird<double>() { return 0.3333333333333333; }

constexpr float halfPi = 1.5707964f;
} // namespace

template <class T>
MRVEasingFloat<T>::MRVEasingFloat(const MRVAudioContext& context)
    : MRVAudioBase(context),
      mBufferSize(context.blockSize),
      // One sample at least, so that rendering a single value always has room.
      mBuffer(std::max(context.blockSize, 1u), true),
      mMaxStep(T(10.0 / context.sampleRate))
{
    // Gives the first buffer sample and mOutput a valid value before any advance.
    render(1);
}

template <class T>
void MRVEasingFloat<T>::reset()
{
    mJumpNext = true;
    MRVAudioBase::reset();
}

template <class T>
void MRVEasingFloat<T>::setTarget(T value, T minimumFraction)
{
    // mJumpNext is cleared by advance, not here, so several targets set before the first block
    // after a reset all jump.
    if (mJumpNext || !(mMaxStep < std::numeric_limits<T>::infinity()))
    {
        setNow(value);
        return;
    }

    mHasOvershootLow = mHasOvershootHigh = false;
    if (mRamping)
    {
        // A retarget keeps the running slope, which may carry the value past
        // both the old and the new target: bound it on that side.
        if (mCurrent > mTarget)
        {
            // Example: at 0.6 on the way down to 0.2, a new target of 0.9 first lets the value
            // keep sinking; the bound min(0.2, 0.9) = 0.2 stops it there. mTarget must still be
            // the old target here; startRamp replaces it.
            mOvershootLow = std::min(mTarget, value);
            mHasOvershootLow = true;
        }
        else if (mTarget > mCurrent)
        {
            mOvershootHigh = std::max(mTarget, value);
            mHasOvershootHigh = true;
        }
    }
    // Already there: the ramp is dropped, and startRamp is spared dividing a zero change by
    // itself.
    if (value == mCurrent)
    {
        mRamping = false;
        return;
    }
    // The shortest ramp allowed. With range 1, a step of 1/4800 and a fraction of 0.25 this is
    // about 1200 samples.
    startRamp(toSampleCount(std::ceil(double(mRange) / double(mMaxStep) * double(minimumFraction))), value);
}

template <class T>
void MRVEasingFloat<T>::startRamp(unsigned length, T value)
{
    const T y0 = mCurrent;
    const T y1 = value;
    mTarget = value;

    // Stays at 1.0 when no curve is under way or the old one has reached its end, where its slope
    // is zero.
    double progress = 1.0;
    if (mRamping && mRampLength != 0 && mRampPosition < mRampLength)
        progress = double(mRampPosition) / double(mRampLength);

    // Samples the change needs at the maximum step: at least 1.
    const T change = y1 - y0;
    const T limitedChange = std::clamp(change, -mMaxStep, mMaxStep);
    // A change of 0.5 at a step of 1/4800 needs about 2400 samples, which beats a minimum of 1200;
    // a change smaller than one step gives a ratio of 1. The step limits the average change per
    // sample over the ramp, not the steepest part of the curve.
    const unsigned needed = toSampleCount(std::ceil(double(change / limitedChange)));
    const bool wasRamping = mRamping;
    mRampLength = std::max(length, needed);
    mRampPosition = 0;

    // The old curve's slope in its own normalised time carries over unscaled.
    double slope = 0.0;
    // Derivative of the old cubic at the point reached. It has to be taken before the coefficients
    // are overwritten below.
    if (wasRamping && progress != 1.0)
        slope = (3.0 * double(mCoefficients[0]) * progress + 2.0 * double(mCoefficients[1])) * progress
                + double(mCoefficients[2]);

    const double d0 = y0, d1 = y1;
    // Highest power first. The cubic starts at d0 with the given slope and reaches d1 at time 1
    // with slope 0. From 0 to 1 with no initial slope it is −2t³ + 3t², which passes 0.5 at t =
    // 0.5.
    mCoefficients[0] = T(2.0 * (d0 - d1) + slope);
    mCoefficients[1] = T(3.0 * (d1 - d0) - 2.0 * slope);
    mCoefficients[2] = T(slope);
    mCoefficients[3] = T(d0);
    mRamping = true;
}

template <class T>
T MRVEasingFloat<T>::bounded(T value) const
{
    // A fixed limit replaces the overshoot bound on its side; the overshoot bound counts only
    // where no fixed limit is set. boundBuffer follows the same precedence and has to be changed
    // together with this, or mCurrent and the rendered samples would disagree.
    if (mHasLowerLimit && mHasUpperLimit)
        return std::min(std::max(value, mLowerLimit), mUpperLimit);
    if (mHasLowerLimit || mHasOvershootLow)
    {
        const T lower = mHasLowerLimit ? mLowerLimit : mOvershootLow;
        value = value >= lower ? value : lower;
    }
    if (mHasUpperLimit || mHasOvershootHigh)
    {
        const T upper = mHasUpperLimit ? mUpperLimit : mOvershootHigh;
        value = value > upper ? upper : value;
    }
    return value;
}

template <class T>
void MRVEasingFloat<T>::boundBuffer(unsigned n)
{
    T* buffer = mBuffer.data();
    if (mHasLowerLimit && mHasUpperLimit)
    {
        mrv::dspops::clip(buffer, mLowerLimit, mUpperLimit, buffer, n);
        return;
    }
    if (mHasLowerLimit || mHasOvershootLow)
        mrv::dspops::threshold(buffer, mHasLowerLimit ? mLowerLimit : mOvershootLow, buffer, n);
    if (mHasUpperLimit || mHasOvershootHigh)
        mrv::dspops::clip(buffer, -std::numeric_limits<T>::infinity(),
                          mHasUpperLimit ? mUpperLimit : mOvershootHigh, buffer, n);
}

template <class T>
void MRVEasingFloat<T>::advance(unsigned numSamples)
{
    // Never past the buffer, and an empty block changes nothing.
    const unsigned n = std::min(numSamples, mBuffer.size());
    if (n == 0)
        return;

    T* buffer = mBuffer.data();
    if (mRamping)
    {
        if (mRampPosition < mRampLength)
        {
            const unsigned length = mRampLength;
            const unsigned position = mRampPosition;
            mBufferIsConstant = false;

            const T step = T(1) / T(length);
            // Position + 1, so the block's first sample has already moved and the last sample of
            // the ramp falls exactly on time 1. A 1200-sample ramp in blocks of 512 ends in the
            // third block: 176 samples of curve, then 336 held at time 1.
            const T start = T(position + 1) / T(length);
            if (length > n + position)
            {
                mrv::dspops::ramp(start, step, buffer, n);
                mRampPosition = position + n;
            }
            else
            {
                const unsigned remaining = length - position;
                mrv::dspops::ramp(start, step, buffer, remaining);
                vMRV_simd->vFill(buffer + remaining, T(1), n - remaining);
                mRampPosition = length;
            }
            vMRV_simd->vPoly(buffer, mCoefficients, 4, buffer, n);
            // Bounding comes before the transforms, so limits are given in target units, for
            // example decibels rather than gain.
            boundBuffer(n);

            mPreviousSample = mCurrent;
            if (mRampPosition == length)
            {
                // Replaces the computed end by the exact target, so rounding in the cubic can't
                // leave a residue. mRamping stays true for this block because its samples still
                // vary; the next advance clears it, so isRamping() turns false one block later.
                mCurrent = bounded(mTarget);
                buffer[n - 1] = mCurrent;
            }
            else
            {
                mCurrent = buffer[n - 1];
            }
            // A one-sample block has no earlier sample of its own, so the value from the end of
            // the previous block stands.
            if (n > 1)
                mPreviousSample = buffer[n - 2];
            mPreviousSample = bounded(mPreviousSample);
        }
        else
        {
            mRamping = false;
            mPreviousSample = mCurrent;
        }
    }
    else
    {
        mPreviousSample = mCurrent;
    }

    // Back to the untransformed value, since render transforms mOutput in place; without this the
    // chain would be applied again on each constant block.
    mOutput = mCurrent;
    render(n);
    mJumpNext = false;
}

template <class T>
void MRVEasingFloat<T>::setNow(T value)
{
    mPreviousSample = mCurrent = mTarget = mOutput = value;
    mRamping = false;
    render(1);
    mHasOvershootLow = mHasOvershootHigh = false;
}

template <class T>
void MRVEasingFloat<T>::render(unsigned n)
{
    if (!mRamping)
    {
        mOutput = transformed(mOutput);
        // After setNow only one sample is filled, so an advance of 512 fills again; later blocks
        // of up to 512 with the same value return here. Whatever else writes to mBuffer must clear
        // mBufferIsConstant, or stale samples would be kept.
        if (mBufferIsConstant && mLastFillValue == mOutput && mLastFillCount >= n)
            return;
        vMRV_simd->vFill(mBuffer.data(), mOutput, n);
        mLastFillValue = mOutput;
        mLastFillCount = n;
        mBufferIsConstant = true;
        return;
    }
    transformBuffer(n);
    mOutput = mBuffer[n - 1];
}

template <class T>
T MRVEasingFloat<T>::transformed(T x) const
{
    // Order matters: absoluteValue then oneMinus turns −0.25 into 0.75, the reverse order into
    // 1.25. transformBuffer has to give the same result for each code, or the output would step
    // when a ramp ends.
    for (const int code : mTransforms)
    {
        switch (code)
        {
            case decibelsToGain: x = std::exp(x * decibelsToGainFactor<T>()); break;
            case exponential: x = std::exp(x); break;
            case powerOfTwo: x = std::exp(x * lnTwo<T>()); break;
            case absoluteValue: x = std::abs(x); break;
            case square: x = x * x; break;
            case squareRoot: x = std::sqrt(x); break;
            // Through the logarithm, so the input must not be negative: 8 gives 2, 0 gives exp(−∞)
            // = 0, and a negative value gives NaN.
            case cubeRoot: x = std::exp(std::log(x) * oneThird<T>()); break;
            case fourthRoot: x = std::exp(std::log(x) * T(0.25)); break;
            case oneMinus: x = T(1) - x; break;
            case naturalLog: x = std::log(x); break;
            default: break;
        }
    }
    return x;
}

template <class T>
void MRVEasingFloat<T>::transformBuffer(unsigned n)
{
    if (mTransforms.empty())
        return;
    T* x = mBuffer.data();
    for (const int code : mTransforms)
    {
        switch (code)
        {
            case decibelsToGain:
                vMRV_simd->vsMul(x, decibelsToGainFactor<T>(), x, n);
                mrv::dspops::exp(x, n);
                break;
            case exponential: mrv::dspops::exp(x, n); break;
            case powerOfTwo:
                vMRV_simd->vsMul(x, lnTwo<T>(), x, n);
                mrv::dspops::exp(x, n);
                break;
            case absoluteValue: mrv::dspops::absolute(x, x, n); break;
            case square: vMRV_simd->vSq(x, n); break;
            case squareRoot: mrv::dspops::sqrt(x, n); break;
            case cubeRoot:
            case fourthRoot:
                mrv::dspops::log(x, n);
                vMRV_simd->vsMul(x, code == cubeRoot ? oneThird<T>() : T(0.25), x, n);
                mrv::dspops::exp(x, n);
                break;
            case oneMinus: mrv::dspops::mulAdd(x, T(-1), T(1), x, n); break;
            case naturalLog: mrv::dspops::log(x, n); break;
            default: break;
        }
    }
    mBufferIsConstant = false;
}

template <class T>
void MRVEasingFloat<T>::crossfadeEqualPower(T* scratch, T* a, const T* b, T* out, unsigned n)
    requires std::is_same_v<T, float>
{
    n = std::min(n, mBuffer.size());
    const float* x = mBuffer.data();
    if (mRamping)
    {
        vMRV_simd->vsMul(x, halfPi, scratch, n);
        // The three branches differ in what may be overwritten. With a separate out, both weights
        // are held at once in out and scratch; when out is a or b, scratch holds one weight at a
        // time and the angle is computed again for the second.
        if (out != a && out != b)
        {
            mrv::dspops::sincos(out, scratch, scratch, n); // out = sin, scratch = cos
            vMRV_simd->vMulMulAdd(a, out, b, scratch, out, n);
        }
        else if (out == a)
        {
            // a is read (scaled in place) before the cosine term is added.
            mrv::dspops::sin(scratch, n);
            vMRV_simd->vMul(scratch, a, n);
            vMRV_simd->vsMul(x, halfPi, scratch, n);
            mrv::dspops::cos(scratch, n);
            vMRV_simd->vMulAdd(scratch, b, a, out, n);
        }
        else
        {
            // out is b: scale it by the cosine first, then add the sine term.
            mrv::dspops::cos(scratch, n);
            vMRV_simd->vMul(scratch, out, n);
            vMRV_simd->vsMul(x, halfPi, scratch, n);
            mrv::dspops::sin(scratch, n);
            vMRV_simd->vMulAdd(scratch, a, out, out, n);
        }
        return;
    }

    const float position = x[0];
    // Copies only when out isn't already the wanted input. At position 0 with out equal to b, the
    // general path below runs with weights 0 and 1.
    if (position == 0.0f && out != b)
        std::copy_n(b, n, out);
    else if (position == 1.0f && out != a)
        std::copy_n(a, n, out);
    else
        vMRV_simd->vsMulsMulAdd(a, std::sin(position * halfPi), b, std::cos(position * halfPi), out, n);
}

template <class T>
void MRVEasingFloat<T>::crossfadeTwoStage(T* scratch, T* a, const T* b, T* out, unsigned n)
    requires std::is_same_v<T, float>
{
    n = std::min(n, mBuffer.size());
    const float* x = mBuffer.data();
    if (mRamping)
    {
        // One scratch array is enough because a is scaled first and w is then reused for b's
        // weight. At x = 0.25, w is 0 and b gets 1 − 0.5 + 0 = 0.5; at x = 0.75, a gets 0.5 and b
        // gets 1 − 1.5 + 0.5 = 0.
        mrv::dspops::mulAdd(x, 2.0f, -1.0f, scratch, n); // 2x − 1
        mrv::dspops::threshold(scratch, 0.0f, scratch, n); // w = max(2x − 1, 0)
        vMRV_simd->vMul(scratch, a, n);                    // a · w
        vMRV_simd->vsMulAdd(x, -2.0f, scratch, scratch, n);
        vMRV_simd->vsAdd(scratch, 1.0f, scratch, n);       // 1 − 2x + w = max(1 − 2x, 0)
        vMRV_simd->vMulAdd(scratch, b, a, out, n);
        return;
    }

    const float position = mCurrent;
    if (position == 0.0f)
    {
        if (out != b)
            std::copy_n(b, n, out);
    }
    else if (position == 1.0f)
    {
        if (out != a)
            std::copy_n(a, n, out);
    }
    else
    {
        // The same two weights as in the ramping case, as constants for the block; here a is left
        // unscaled unless it is also out.
        vMRV_simd->vsMulsMulAdd(a, std::max(2.0f * position - 1.0f, 0.0f), b,
                                std::max(1.0f - 2.0f * position, 0.0f), out, n);
    }
}

template class MRVEasingFloat<float>;
template class MRVEasingFloat<double>;
