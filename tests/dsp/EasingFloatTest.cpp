/*
 * Checks a ramping value that turns setTarget and setNow calls into a buffer of samples through
 * advance. The tests share a helper that opens up the value's state, steps it block by block and
 * compares the samples with formulas worked out independently. Ramp length, retargeting, limits,
 * caching and transforms run for float and double; the crossfade tests then use the same buffer as
 * a per-sample position. The order matters throughout: a target or value is set first, advance
 * renders it, and only then are the buffer or a crossfade meaningful.
 */
#include "MRVEasingFloat.h"
#include "RealtimeSanitizer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr unsigned blockSize = 512;

template <class T>
struct Easing : MRVEasingFloat<T>
{
    // The registry is optional because just one test triggers a reset; the others run with a null
    // one. It is moved into the context, so a caller that wants to reset later keeps its own
    // shared pointer.
    explicit Easing(std::shared_ptr<MRVResetter> registry = nullptr)
        : MRVEasingFloat<T>(MRVAudioContext{blockSize, sampleRate, std::move(registry), 1})
    {
    }

    // Advances block by block and collects every rendered sample.
    std::vector<T> render(unsigned total, unsigned block = blockSize)
    {
        std::vector<T> out;
        while (total > 0)
        {
            const unsigned n = std::min(total, block);
            this->advance(n);
            out.insert(out.end(), this->mBuffer.data(), this->mBuffer.data() + n);
            total -= n;
        }
        return out;
    }

    // Samples until the ramp is reported finished (it ends one advance after
    // the target is reached).
    unsigned rampLengthInSamples()
    {
        unsigned samples = 0;
        // The cap keeps a ramp that never finishes from hanging the test; the result then fails
        // the comparison instead.
        while (this->isRamping() && samples < 1000000)
        {
            this->advance(1);
            ++samples;
        }
        // The extra advance that turns isRamping off is not part of the ramp, so a 1200-sample
        // ramp counts 1201 steps here and returns 1200.
        return samples - 1;
    }
};

template <class T>
struct EasingFloatTyped : ::testing::Test
{
};
using SampleTypes = ::testing::Types<float, double>;
// Each TYPED_TEST below is instantiated once per sample type, which is why literals are wrapped in
// T or TypeParam.
TYPED_TEST_SUITE(EasingFloatTyped, SampleTypes);
} // namespace

TYPED_TEST(EasingFloatTyped, StartsAtRestAtZero)
{
    Easing<TypeParam> e;
    EXPECT_EQ(e.mOutput, 0);
    EXPECT_EQ(e.mBuffer[0], 0);
    EXPECT_FALSE(e.isRamping());
    EXPECT_EQ(e.mRange, 1);
    // These two defaults set the time scale for the lengths expected below: a distance of 1 at 10
    // / 48000 per sample takes 4800 samples.
    EXPECT_EQ(e.mMaxStep, TypeParam(10.0 / sampleRate));
}

TYPED_TEST(EasingFloatTyped, RampLengthIsTheLongerOfMinimumTimeAndSpeedLimit)
{
    struct Case
    {
        double from, to;
        unsigned samples;
    };
    // Range 1 at 10 / 48000 per sample: the full range takes 0.1 s (4800
    // samples), a quarter of that is the minimum (1200).
    for (const Case c : {Case{0, 1, 4800}, Case{0, 0.01, 1200}, Case{1, 0, 4800}, Case{0, 0.5, 2400}, Case{0, 0.2, 1200}})
    {
        Easing<TypeParam> e;
        e.setNow(TypeParam(c.from));
        e.setTarget(TypeParam(c.to), TypeParam(0.25));
        EXPECT_EQ(e.mRampLength, c.samples) << c.from << " -> " << c.to;
        EXPECT_EQ(e.rampLengthInSamples(), c.samples) << c.from << " -> " << c.to;
        EXPECT_EQ(e.mCurrent, TypeParam(c.to));
    }
}

TYPED_TEST(EasingFloatTyped, RampFromRestFollowsTheSmoothStepAndEndsExactly)
{
    using T = TypeParam;
    Easing<T> e;
    e.setNow(T(-3));
    e.setTarget(T(5), T(0.25)); // 8 away at 10 / 48000: 38400 samples
    const unsigned L = e.mRampLength;
    ASSERT_EQ(L, 38400u);
    // Blocks of 500 do not divide 38400, so the target falls in the block covering samples 38000
    // to 38499. The extra 600 samples finish that block and add one at rest.
    const auto samples = e.render(L + 600, 500); // the target is reached inside a block
    const double tolerance = std::is_same_v<T, float> ? 2e-5 : 1e-12;
    for (unsigned k = 0; k < L; k += 97)
    {
        // Sample k is the curve after k + 1 steps: the first sample has already moved off the
        // start value, and sample L - 1 lands on t = 1.
        const double t = double(k + 1) / L;
        EXPECT_NEAR(samples[k], -3.0 + 8.0 * (3 * t * t - 2 * t * t * t), tolerance * 8) << k;
    }
    // The sample at t = 1 comes from evaluating the cubic and may carry rounding error, so it is
    // compared loosely; exact equality is required from the end of this block onwards.
    EXPECT_NEAR(samples[L - 1], T(5), tolerance * 8);
    EXPECT_EQ(samples[38499], T(5)) << "the last sample of the block that reaches the target is exact";
    for (unsigned k = 38500; k < samples.size(); ++k)
        ASSERT_EQ(samples[k], T(5));
    EXPECT_EQ(e.mOutput, T(5));
    EXPECT_FALSE(e.isRamping());
}

TYPED_TEST(EasingFloatTyped, StillReportedRampingInTheBlockThatReachesTheTarget)
{
    using T = TypeParam;
    Easing<T> e;
    e.setTarget(T(0.01), T(0.25)); // 1200 samples
    e.advance(512);
    e.advance(512);
    e.advance(512); // reaches the target at sample 1200
    EXPECT_TRUE(e.isRamping());
    // The third block starts at sample 1024, so the 1200th sample sits at index 175. The rest of
    // the block holds the target.
    EXPECT_NEAR(e.mBuffer[1200 - 1024 - 1], T(0.01), 1e-7);
    EXPECT_EQ(e.mBuffer[511], T(0.01));
    e.advance(512);
    EXPECT_FALSE(e.isRamping());
}

// A reset opens a jump window: the next setTarget takes effect at once instead of ramping, and
// advance closes the window again. The reset happens in the middle of a ramp so that the leftover
// motion towards 0.7 must be dropped too.
TYPED_TEST(EasingFloatTyped, TargetAfterResetJumps)
{
    using T = TypeParam;
    auto registry = std::make_shared<MRVResetter>();
    Easing<T> e(registry);
    e.setTarget(T(0.7), T(0.25));
    e.advance(100);
    registry->resetAll();
    e.setTarget(T(0.3), T(0.25));
    EXPECT_FALSE(e.isRamping());
    EXPECT_EQ(e.mCurrent, T(0.3));
    EXPECT_EQ(e.mTarget, T(0.3));
    EXPECT_EQ(e.mOutput, T(0.3));
    e.advance(64);
    EXPECT_EQ(e.mBuffer[0], T(0.3));
    EXPECT_FALSE(e.mJumpNext) << "advance ends the jump window";
    // With the window closed, the same kind of call ramps again.
    e.setTarget(T(0.9), T(0.25));
    EXPECT_TRUE(e.isRamping());
}

TYPED_TEST(EasingFloatTyped, InfiniteMaximumStepJumps)
{
    using T = TypeParam;
    Easing<T> e;
    // With no speed limit both the distance and the minimum time come to zero samples, so there is
    // nothing to ramp over and the output changes before any advance.
    e.mMaxStep = std::numeric_limits<T>::infinity();
    e.setTarget(T(4), T(0.25));
    EXPECT_FALSE(e.isRamping());
    EXPECT_EQ(e.mOutput, T(4));
}

TYPED_TEST(EasingFloatTyped, RetargetToTheCurrentValueStopsTheRamp)
{
    using T = TypeParam;
    Easing<T> e;
    e.setTarget(T(1), T(0.25));
    e.advance(1000);
    // The ramp is stopped in mid-flight, where its slope is not zero. A target equal to the
    // current value must discard that slope, or the value would drift away and come back.
    const T reached = e.mCurrent;
    e.setTarget(reached, T(0.25));
    EXPECT_FALSE(e.isRamping());
    e.advance(64);
    for (unsigned k = 0; k < 64; ++k)
        ASSERT_EQ(e.mBuffer[k], reached);
}

TYPED_TEST(EasingFloatTyped, RetargetKeepsTheSlopeAndNeverOvershootsBothTargets)
{
    using T = TypeParam;
    Easing<T> e;
    e.setNow(T(1));
    e.setTarget(T(0), T(0.25)); // falling over 4800 samples
    // Stops a third of the way through the 4800 samples, where the fall is steep, so the carried
    // slope is clearly visible in the next samples.
    const auto before = e.render(1600, 400);
    const T lastFalling = before[before.size() - 1] - before[before.size() - 2];
    ASSERT_LT(lastFalling, 0);

    e.setTarget(T(1), T(0.25)); // back up: the old slope carries on at first
    // Carrying the old slope makes the curve dip before it turns. The dip is bounded by the lower
    // of the two targets, here 0.
    EXPECT_TRUE(e.mHasOvershootLow);
    EXPECT_EQ(e.mOvershootLow, T(0));
    const auto after = e.render(e.mRampLength + 10, 400);
    EXPECT_LT(after[0], before.back()) << "the value keeps falling right after the retarget";
    EXPECT_LT(after[1] - after[0], 0);
    T lowest = after[0];
    for (const T v : after)
    {
        ASSERT_GE(v, T(0)) << "never below min(old target, new target)";
        lowest = std::min(lowest, v);
    }
    EXPECT_LT(lowest, after[0]);
    EXPECT_EQ(after.back(), T(1));

    // The curve is the cubic with the carried slope, rescaled to the new length.
    Easing<T> model;
    model.setNow(T(1));
    model.setTarget(T(0), T(0.25));
    model.render(1600, 400);
    const double p = 1600.0 / 4800.0;
    // Derivative of the cubic at p = 1/3, per unit of ramp position rather than per sample.
    // Falling from 1 to 0 has coefficients 2, -3 and 0, so the slope is (3 * 2 / 3 - 6) / 3 =
    // -4/3.
    const double slope = (3 * double(model.mCoefficients[0]) * p + 2 * double(model.mCoefficients[1])) * p
                         + double(model.mCoefficients[2]);
    const double y0 = double(before.back());
    const double L = e.mRampLength;
    for (unsigned k = 0; k < 50; ++k)
    {
        const double t = (k + 1) / L;
        // These coefficients make the cubic start at y0 with the given slope and reach 1 at t = 1
        // with slope 0. The slope enters in units of ramp position, unchanged.
        const double a = 2 * (y0 - 1) + slope, b = 3 * (1 - y0) - 2 * slope;
        EXPECT_NEAR(after[k], ((a * t + b) * t + slope) * t + y0, 1e-5) << k;
    }
}

TYPED_TEST(EasingFloatTyped, FixedLimitsBoundEveryRenderedSample)
{
    using T = TypeParam;
    Easing<T> e;
    e.mLowerLimit = 0;
    e.mHasLowerLimit = true;
    e.mUpperLimit = 1;
    e.mHasUpperLimit = true;
    e.setTarget(T(3), T(0.25));
    // At 4800 samples per unit, even the unlimited distance of 3 takes 14400 samples, so both
    // renders are long enough to settle at the limit.
    for (const T v : e.render(20000))
        ASSERT_TRUE(v >= 0 && v <= 1) << v;
    EXPECT_EQ(e.mCurrent, T(1));
    e.setTarget(T(-2), T(0.25));
    for (const T v : e.render(50000))
        ASSERT_TRUE(v >= 0 && v <= 1) << v;
    EXPECT_EQ(e.mCurrent, T(0));
}

TYPED_TEST(EasingFloatTyped, ConstantValueIsWrittenOnlyWhenValueOrLengthChange)
{
    using T = TypeParam;
    Easing<T> e;
    e.setNow(T(0.5));
    e.advance(256);
    // Writing into the buffer directly goes unnoticed by the cache, which makes the marker a
    // probe: it survives exactly as long as advance skips the fill.
    e.mBuffer[100] = T(42); // a marker the cache must leave alone
    e.advance(256);
    EXPECT_EQ(e.mBuffer[100], T(42)) << "the same constant and length are not written again";
    e.advance(128);
    EXPECT_EQ(e.mBuffer[100], T(42)) << "a shorter block is already filled";
    e.advance(512);
    EXPECT_EQ(e.mBuffer[100], T(0.5)) << "a longer block is filled again";
    e.setNow(T(0.25));
    e.advance(512);
    EXPECT_EQ(e.mBuffer[100], T(0.25));
}

TYPED_TEST(EasingFloatTyped, PreviousSampleIsTheSecondToLastOfTheBlock)
{
    using T = TypeParam;
    Easing<T> e;
    e.setTarget(T(1), T(0.25));
    e.advance(300);
    EXPECT_EQ(e.mPreviousSample, e.mBuffer[298]);
    EXPECT_EQ(e.mCurrent, e.mBuffer[299]);
    const T current = e.mCurrent;
    e.advance(1);
    // A single-sample block has no second-to-last entry, so the value must come from where the
    // previous block ended.
    EXPECT_EQ(e.mPreviousSample, current) << "a one-sample block: the previous block's end";
}

TYPED_TEST(EasingFloatTyped, TransformsMatchTheirFormulasInScalarAndVectorForm)
{
    using T = TypeParam;
    struct Case
    {
        int code;
        double (*formula)(double);
    };
    // Inputs stay positive (2.5, and a ramp starting at 0.5) so that the roots and the logarithm
    // are defined. Code 42 has no transform and must leave the value unchanged.
    const Case cases[] = {
        {0, [](double x) { return std::pow(10.0, x / 20.0); }},
        {1, [](double x) { return std::exp(x); }},
        {2, [](double x) { return std::exp2(x); }},
        {3, [](double x) { return std::abs(x); }},
        {4, [](double x) { return x * x; }},
        {5, [](double x) { return std::sqrt(x); }},
        {6, [](double x) { return std::cbrt(x); }},
        {7, [](double x) { return std::pow(x, 0.25); }},
        {8, [](double x) { return 1.0 - x; }},
        {9, [](double x) { return std::log(x); }},
        {42, [](double x) { return x; }},
    };
    const double tolerance = std::is_same_v<T, float> ? 2e-6 : 1e-13;
    for (const Case& c : cases)
    {
        Easing<T> e;
        e.addTransform(c.code);
        e.setNow(T(2.5));
        EXPECT_NEAR(e.mOutput, c.formula(2.5), tolerance * std::abs(c.formula(2.5))) << c.code;

        // While ramping the transform runs over the buffer.
        Easing<T> plain;
        plain.setNow(T(0.5));
        e.setNow(T(0.5));
        plain.setTarget(T(3), T(0.25));
        e.setTarget(T(3), T(0.25));
        plain.advance(blockSize);
        e.advance(blockSize);
        for (unsigned k = 0; k < blockSize; k += 31)
        {
            const double expected = c.formula(double(plain.mBuffer[k]));
            // The tolerance is relative for large results and absolute below 1, where a relative
            // bound would become too tight near zero.
            EXPECT_NEAR(e.mBuffer[k], expected, tolerance * std::max(1.0, std::abs(expected))) << c.code << " @" << k;
        }
        EXPECT_EQ(e.mOutput, e.mBuffer[blockSize - 1]);
    }
}

TEST(EasingFloat, DecibelsToGain)
{
    Easing<float> e;
    e.addTransform(0);
    e.setNow(-6.0f);
    EXPECT_NEAR(e.mOutput, 0.501187f, 1e-6f);
    e.setNow(0.0f);
    // 0 dB must give a gain of exactly 1, so unity gain leaves samples unaltered.
    EXPECT_EQ(e.mOutput, 1.0f);

    Easing<double> d;
    d.addTransform(0);
    d.setNow(-6.0);
    EXPECT_NEAR(d.mOutput, 0.5011872336272722, 1e-15);
}

namespace
{
struct CrossfadeFixture : ::testing::Test
{
    static constexpr unsigned n = 256;
    Easing<float> fade;
    std::vector<float> a = std::vector<float>(n), b = std::vector<float>(n), out = std::vector<float>(n),
                       scratch = std::vector<float>(n);

    void SetUp() override
    {
        for (unsigned k = 0; k < n; ++k)
        {
            a[k] = 1.0f + 0.01f * k;
            b[k] = -2.0f + 0.003f * k;
        }
    }
    // The advance after setNow is needed because the crossfades read the position from the
    // rendered buffer.
    void hold(float x)
    {
        fade.setNow(x);
        fade.advance(n);
    }
};
} // namespace

TEST_F(CrossfadeFixture, TwoStageHeldPositions)
{
    struct Case
    {
        float x, weightA, weightB;
    };
    // The weights are max(2x - 1, 0) for a and max(1 - 2x, 0) for b. At 0.25 b gets 0.5 and a
    // nothing; at 0.5 both are 0, so the midpoint is silent.
    for (const Case c : {Case{0, 0, 1}, Case{1, 1, 0}, Case{0.5f, 0, 0}, Case{0.25f, 0, 0.5f}, Case{0.75f, 0.5f, 0}})
    {
        hold(c.x);
        fade.crossfadeTwoStage(scratch.data(), a.data(), b.data(), out.data(), n);
        for (unsigned k = 0; k < n; ++k)
            ASSERT_FLOAT_EQ(out[k], a[k] * c.weightA + b[k] * c.weightB) << c.x << " @" << k;
    }
}

TEST_F(CrossfadeFixture, TwoStageWhileRampingMatchesTheScalarModel)
{
    fade.mMaxStep = 1.0f / 200; // a fast ramp so one block sweeps a good part of it
    fade.setTarget(1.0f, 0.25f);
    fade.advance(n);
    // The ramp takes about 200 samples and ends inside this 256-sample block, yet it still counts
    // as ramping, so the per-sample path is the one tested.
    ASSERT_TRUE(fade.isRamping());
    // The crossfade writes the weighted samples back into a, so the expectation needs the original
    // input.
    const std::vector<float> aIn = a;
    fade.crossfadeTwoStage(scratch.data(), a.data(), b.data(), out.data(), n);
    for (unsigned k = 0; k < n; ++k)
    {
        const float x = fade.mBuffer[k];
        const float expected = aIn[k] * std::max(2 * x - 1, 0.0f) + b[k] * std::max(1 - 2 * x, 0.0f);
        ASSERT_NEAR(out[k], expected, 1e-5f) << k;
        ASSERT_NEAR(a[k], aIn[k] * std::max(2 * x - 1, 0.0f), 1e-6f) << "a holds its weighted samples";
    }
}

TEST_F(CrossfadeFixture, EqualPowerHeldPositions)
{
    for (const float x : {0.0f, 1.0f, 0.5f, 0.3f})
    {
        hold(x);
        fade.crossfadeEqualPower(scratch.data(), a.data(), b.data(), out.data(), n);
        const double s = std::sin(x * M_PI / 2), c = std::cos(x * M_PI / 2);
        for (unsigned k = 0; k < n; ++k)
            ASSERT_NEAR(out[k], a[k] * s + b[k] * c, 1e-5) << x << " @" << k;
    }
    // The ends are checked for equality as well: a computed cos(pi / 2) is not exactly zero in
    // floating point, so the tolerance above would not show that the other input is fully gone.
    hold(0);
    fade.crossfadeEqualPower(scratch.data(), a.data(), b.data(), out.data(), n);
    EXPECT_EQ(out, b) << "position 0 is b exactly";
    hold(1);
    fade.crossfadeEqualPower(scratch.data(), a.data(), b.data(), out.data(), n);
    EXPECT_EQ(out, a) << "position 1 is a exactly";
}

TEST_F(CrossfadeFixture, EqualPowerWhileRampingAlsoInPlace)
{
    fade.mMaxStep = 1.0f / 200;
    fade.setTarget(1.0f, 0.25f);
    fade.advance(n);
    ASSERT_TRUE(fade.isRamping());
    std::vector<float> expected(n);
    for (unsigned k = 0; k < n; ++k)
    {
        const double angle = fade.mBuffer[k] * M_PI / 2;
        expected[k] = float(a[k] * std::sin(angle) + b[k] * std::cos(angle));
    }
    fade.crossfadeEqualPower(scratch.data(), a.data(), b.data(), out.data(), n);
    for (unsigned k = 0; k < n; ++k)
        ASSERT_NEAR(out[k], expected[k], 1e-5) << "separate output @" << k;

    // Each in-place call works on a copy, so a and b stay intact for the call that follows.
    std::vector<float> intoA = a;
    fade.crossfadeEqualPower(scratch.data(), intoA.data(), b.data(), intoA.data(), n);
    std::vector<float> intoB = b;
    fade.crossfadeEqualPower(scratch.data(), a.data(), intoB.data(), intoB.data(), n);
    for (unsigned k = 0; k < n; ++k)
    {
        ASSERT_NEAR(intoA[k], expected[k], 1e-5) << "out is a @" << k;
        ASSERT_NEAR(intoB[k], expected[k], 1e-5) << "out is b @" << k;
    }
}

TEST(EasingFloatRealtime, BlockOperationsNeitherAllocateNorLock)
{
    if (!mrvtest::RealtimeScope::active())
        GTEST_SKIP() << "real-time sanitizer runtime not linked in this build";
    Easing<float> gain;
    gain.addTransform(0);
    Easing<double> smooth;
    Easing<float> fade;
    // Everything that allocates is built before the scope opens; inside it just the block
    // operations run.
    std::vector<float> a(blockSize, 1.0f), b(blockSize, 0.5f), out(blockSize), scratch(blockSize);
    {
        mrvtest::RealtimeScope realtime;
        for (int block = 0; block < 40; ++block)
        {
            // Changing targets on successive blocks covers retargeting in mid-ramp, and the setNow
            // at the end of each pass covers the jump.
            gain.setTarget(block % 2 ? -12.0f : 3.0f, 0.25f);
            gain.advance(blockSize);
            smooth.setTarget(block * 0.1, 0.25);
            smooth.advance(blockSize);
            fade.setTarget(block % 3 ? 1.0f : 0.0f, 0.25f);
            fade.advance(blockSize);
            fade.crossfadeEqualPower(scratch.data(), a.data(), b.data(), out.data(), blockSize);
            fade.crossfadeTwoStage(scratch.data(), a.data(), b.data(), out.data(), blockSize);
            gain.setNow(0.0f);
        }
    }
    SUCCEED();
}
