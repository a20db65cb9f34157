// The building blocks on every SIMD back-end this processor runs, against
// plain scalar models.
#include "BackendFixtures.h"
#include "MRVBypassMixer.h"
#include "MRVChannelBuffer.h"
#include "MRVEasingFloat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace
{
using DspOnBackend = mrvtest::OnEveryBackend;

// From rest: y0 + (y1 − y0)(3t² − 2t³), t = k / L.
double smoothStep(double y0, double y1, unsigned k, unsigned L)
{
    // The cast keeps k / L from being an integer division. L must not be zero and k should not
    // exceed L, beyond which the curve turns back. Halfway, t = 0.5 gives 0.75 - 0.25 = 0.5, so a
    // ramp from 0 to -20 stands at -10.
    const double t = double(k) / L;
    return y0 + (y1 - y0) * (3 * t * t - 2 * t * t * t);
}
} // namespace

TEST_P(DspOnBackend, BufferStridesFollowTheBackendsAlignment)
{
    EXPECT_EQ(vMRV_alignment(), GetParam().alignment);
    // The alignment is in bytes; dividing by the sample size of 4 or 8 gives the samples per
    // aligned unit.
    const unsigned floatUnit = GetParam().alignment / 4, doubleUnit = GetParam().alignment / 8;
    MRVChannelBuffer<float> floats(2, 1001);
    MRVChannelBuffer<double> doubles(2, 1001);
    EXPECT_EQ(floats.getStride(), (1001 + floatUnit - 1) / floatUnit * floatUnit);
    EXPECT_EQ(doubles.getStride(), (1001 + doubleUnit - 1) / doubleUnit * doubleUnit);
    // Literal values for one alignment guard against an error shared by the formula above and the
    // buffer. 1001 rounds up to 126 units of 8 floats, or 251 units of 4 doubles, while 1000
    // divides evenly by both.
    if (GetParam().alignment == 32)
    {
        EXPECT_EQ(floats.getStride(), 1008u);
        EXPECT_EQ(doubles.getStride(), 1004u);
        floats.setSize(1000);
        doubles.setSize(1000);
        EXPECT_EQ(floats.getStride(), 1000u);
        EXPECT_EQ(doubles.getStride(), 1000u);
    }
    for (unsigned c = 0; c < 2; ++c)
    {
        EXPECT_EQ(reinterpret_cast<uintptr_t>(floats.getChannel(c)) % GetParam().alignment, 0u);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(doubles.getChannel(c)) % GetParam().alignment, 0u);
    }
}

TEST_P(DspOnBackend, RampsTransformsAndBounds)
{
    // Odd block lengths put every kernel's tail to work.
    MRVEasingFloat<double> plain({509, 48000.0, nullptr, 1});
    MRVEasingFloat<double> gain({509, 48000.0, nullptr, 1});
    // Together the transforms turn a level x into 10^(x/10), so the target of -20 becomes 0.01.
    // The untransformed twin runs alongside to check the curve itself.
    gain.addTransform(0);
    gain.addTransform(4); // squared gain
    plain.setTarget(-20.0, 0.25);
    gain.setTarget(-20.0, 0.25);
    // Taken from the object, so that the scalar model depends on the curve's shape and not on how
    // its length is chosen.
    const unsigned L = plain.mRampLength;
    unsigned k = 0;
    for (unsigned block : {509u, 1u, 13u, 300u, 509u, 509u})
    {
        plain.advance(block);
        gain.advance(block);
        for (unsigned i = 0; i < block; ++i, ++k)
        {
            // Sample k holds step k + 1: the first sample has already left the start, and step L
            // lands exactly on the target, which is then held.
            const double expected = k + 1 < L ? smoothStep(0, -20, k + 1, L) : -20.0;
            ASSERT_NEAR(plain.mBuffer[i], expected, 1e-12) << GetParam().name << " sample " << k;
            ASSERT_NEAR(gain.mBuffer[i], std::pow(10.0, expected / 10.0), 1e-12) << k;
        }
    }

    MRVEasingFloat<float> bounded({509, 48000.0, nullptr, 1});
    // Each limit takes effect through its own flag. The target of 1 lies above the upper limit of
    // 0.5, so the ramp has to be clamped to stay inside.
    bounded.mLowerLimit = 0.0f;
    bounded.mHasLowerLimit = true;
    bounded.mUpperLimit = 0.5f;
    bounded.mHasUpperLimit = true;
    bounded.setTarget(1.0f, 0.25f);
    for (int b = 0; b < 12; ++b)
    {
        bounded.advance(509);
        for (unsigned i = 0; i < 509; ++i)
            ASSERT_TRUE(bounded.mBuffer[i] >= 0.0f && bounded.mBuffer[i] <= 0.5f);
    }
}

TEST_P(DspOnBackend, CrossfadesMatchTheirFormulas)
{
    const unsigned n = 509;
    MRVEasingFloat<float> fade({n, 48000.0, nullptr, 1});
    fade.mMaxStep = 1.0f / 300;
    fade.setTarget(1.0f, 0.25f);
    fade.advance(n);
    // The crossfades are compared with per-sample positions in mBuffer, which are there for a
    // block that ramps.
    ASSERT_TRUE(fade.isRamping());
    std::vector<float> a(n), b(n), out(n), scratch(n);
    for (unsigned k = 0; k < n; ++k)
    {
        a[k] = std::sin(0.1f * k);
        b[k] = std::cos(0.07f * k);
    }
    fade.crossfadeEqualPower(scratch.data(), a.data(), b.data(), out.data(), n);
    for (unsigned k = 0; k < n; ++k)
    {
        // Position 0 passes b alone and position 1 passes a alone. The squared weights add up to 1
        // throughout.
        const double angle = fade.mBuffer[k] * M_PI / 2;
        ASSERT_NEAR(out[k], a[k] * std::sin(angle) + b[k] * std::cos(angle), 2e-6) << k;
    }
    // The expected values are computed after the call, so the original a is kept in case the call
    // writes to it.
    const std::vector<float> aIn = a;
    fade.crossfadeTwoStage(scratch.data(), a.data(), b.data(), out.data(), n);
    for (unsigned k = 0; k < n; ++k)
    {
        const float x = fade.mBuffer[k];
        // b fades out over the first half and a comes in over the second: at x = 0.25 b has weight
        // 0.5 and a none, at 0.5 both are silent, at 0.75 a has weight 0.5.
        ASSERT_NEAR(out[k], aIn[k] * std::max(2 * x - 1, 0.0f) + b[k] * std::max(1 - 2 * x, 0.0f), 2e-6) << k;
    }
}

TEST_P(DspOnBackend, BypassFadeIsLinearInThePosition)
{
    const double rate = 48000;
    const unsigned n = 509;
    MRVBypassMixer mixer(1, n, 0, &rate);
    MRVChannelBuffer<float> dry(1, n), processed(1, n);
    std::fill_n(dry.getChannel(0), n, 1.0f);
    mixer.processInput(dry, n); // past the immediate first switch
    // Requested after one processed block, so this switch fades. At 48 kHz the default 50 ms make
    // 2400 samples, so the 509 checked here lie inside the ramp.
    mixer.requestState(false);
    mixer.processInput(dry, n);
    std::fill_n(processed.getChannel(0), n, -1.0f);
    mixer.processOutput(processed, n, 0);
    const float* t = mixer.mSwitch.mFade.mBuffer.data();
    // With dry at 1 and processed at -1 the mix is -1 + 2t, so t = 0.25 gives -0.5 and any
    // departure from a straight line shows directly.
    for (unsigned k = 0; k < n; ++k)
        ASSERT_NEAR(processed.getChannel(0)[k], -1.0f + 2.0f * t[k], 1e-6f) << k;
}

// Supplies the parameters that GetParam returns; without an instantiation the TEST_P bodies above
// would not run.
MRV_INSTANTIATE_ON_EVERY_BACKEND(DspOnBackend);
