// The crossfading biquad filter against a plain direct-form model: the old
// cascade until a change, a 0.15 s smoothstep from old to new, then the new
// cascade alone.

#include "MRVBiquad.h"
#include "RealtimeSanitizer.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <vector>

namespace
{
constexpr double kSr = 48000.0;
constexpr unsigned kBlock = 64;
constexpr unsigned kFadeSamples = 7200; // 0.15 s at 48 kHz

// Plain direct form I cascade of the designed sections.
class ModelCascade
{
public:
    ModelCascade(unsigned type, double f, double g, double q, double order)
    {
        MRVBiquadSection<double> s[8];
        const unsigned n = designBiquadCascade(s, type, false, kSr, f, g, q, order);
        mSections.assign(s, s + n);
        mState.assign(n, {0, 0, 0, 0});
    }
    double operator()(double x)
    {
        for (size_t i = 0; i < mSections.size(); ++i)
        {
            const auto& s = mSections[i];
            auto& z = mState[i]; // x1, x2, y1, y2
            const double y = (s.b0 * x + s.b1 * z[0] + s.b2 * z[1] - s.a1 * z[2] - s.a2 * z[3]) / s.a0;
            z = {x, z[0], y, z[2]};
            x = y;
        }
        return x;
    }

private:
    std::vector<MRVBiquadSection<double>> mSections;
    std::vector<std::array<double, 4>> mState;
};

double smoothstep(unsigned k) // fade weight of the k-th sample of a fade
{
    const double t = std::min(1.0, double(k + 1) / kFadeSamples);
    return t * t * (3.0 - 2.0 * t);
}

struct Fixture
{
    MRVAudioContext context{kBlock, kSr, std::make_shared<MRVResetter>(), 1};
    MRVBiquad<double> filter{context, 4, true};
    std::mt19937 rng{5};
    std::uniform_real_distribution<double> noise{-1.0, 1.0};

    // Runs one block of noise; returns input and output.
    std::pair<std::vector<double>, std::vector<double>> block(bool realtime = false)
    {
        std::vector<double> x(kBlock);
        for (double& v : x)
            v = noise(rng);
        std::vector<double> y = x;
        if (realtime)
        {
            mrvtest::RealtimeScope scope;
            filter.process(y.data(), kBlock);
        }
        else
        {
            filter.process(y.data(), kBlock);
        }
        return {x, y};
    }
};
} // namespace

TEST(Biquad, FirstDesignAppliesAtOnceThenChangesFade)
{
    Fixture fx;
    fx.filter.design(MRVBiquadType::kButterworthLowPass, 1000.0, 0.0, 0.0, 4.0);
    ModelCascade oldModel(MRVBiquadType::kButterworthLowPass, 1000.0, 0.0, 0.0, 4.0);
    for (unsigned b = 0; b < 20; ++b)
    {
        const auto [x, y] = fx.block();
        for (unsigned i = 0; i < kBlock; ++i)
            ASSERT_NEAR(y[i], oldModel(x[i]), 1e-12) << b << " " << i;
    }

    fx.filter.design(MRVBiquadType::kButterworthHighPass, 3000.0, 0.0, 0.0, 2.0);
    ModelCascade newModel(MRVBiquadType::kButterworthHighPass, 3000.0, 0.0, 0.0, 2.0);
    unsigned k = 0;
    for (; k < kFadeSamples + 4 * kBlock; k += kBlock)
    {
        const auto [x, y] = fx.block(true);
        for (unsigned i = 0; i < kBlock; ++i)
        {
            const double w = smoothstep(k + i);
            const double a = oldModel(x[i]);
            const double b = newModel(x[i]);
            ASSERT_NEAR(y[i], w * b + (1.0 - w) * a, 1e-12) << k + i;
        }
    }
}

TEST(Biquad, DesignDuringFadeWaitsForItsEnd)
{
    Fixture fx;
    fx.filter.design(MRVBiquadType::kPeaking, 500.0, 6.0, 1.0, 1.0);
    fx.block();
    fx.block();
    fx.filter.reset();

    // A change pending at the first block after a reset applies without a fade.
    fx.filter.design(MRVBiquadType::kLowShelf, 200.0, -9.0, 1.0, 1.0);
    ModelCascade second(MRVBiquadType::kLowShelf, 200.0, -9.0, 1.0, 1.0);
    {
        const auto [x, y] = fx.block();
        for (unsigned i = 0; i < kBlock; ++i)
            ASSERT_NEAR(y[i], second(x[i]), 1e-12);
    }

    // A fade to a third design; a fourth one arrives mid-fade and follows after it.
    fx.filter.design(MRVBiquadType::kHighShelf, 6000.0, 4.0, 0.7, 1.0);
    ModelCascade third(MRVBiquadType::kHighShelf, 6000.0, 4.0, 0.7, 1.0);
    ModelCascade fourth(MRVBiquadType::kNotch, 1000.0, 0.0, 2.0, 1.0);
    // The first fade's last sample lands in a block; one more block settles it.
    const unsigned firstFadeBlocks = (kFadeSamples + kBlock - 1) / kBlock + 1;
    for (unsigned b = 0, k = 0; b < firstFadeBlocks + 130; ++b, k += kBlock)
    {
        if (b == 10)
            fx.filter.design(MRVBiquadType::kNotch, 1000.0, 0.0, 2.0, 1.0);
        const auto [x, y] = fx.block();
        for (unsigned i = 0; i < kBlock; ++i)
        {
            const double s2 = second(x[i]);
            const double s3 = third(x[i]);
            const double s4 = b >= firstFadeBlocks ? fourth(x[i]) : 0.0;
            double expected;
            if (b < firstFadeBlocks)
                expected = smoothstep(k + i) * s3 + (1.0 - smoothstep(k + i)) * s2;
            else
            {
                const double w = smoothstep(k + i - firstFadeBlocks * kBlock);
                expected = w * s4 + (1.0 - w) * s3;
            }
            ASSERT_NEAR(y[i], expected, 1e-12) << b << " " << i;
        }
    }
}

TEST(Biquad, PendingCoefficientsAreNormalised)
{
    Fixture fx;
    EXPECT_EQ(fx.filter.design(MRVBiquadType::kButterworthLowPass, 1000.0, 0.0, 0.0, 5.0), 3u);
    EXPECT_EQ(fx.filter.mNumSections, 3u);
    MRVBiquadSection<double> s[3];
    designBiquadCascade(s, MRVBiquadType::kButterworthLowPass, false, kSr, 1000.0, 0.0, 0.0, 5.0);
    for (unsigned i = 0; i < 3; ++i)
    {
        const double* p = fx.filter.mPending.data() + 5 * i;
        EXPECT_DOUBLE_EQ(p[0], s[i].b0 / s[i].a0);
        EXPECT_DOUBLE_EQ(p[3], s[i].a1 / s[i].a0);
        EXPECT_DOUBLE_EQ(p[4], s[i].a2 / s[i].a0);
    }
    EXPECT_EQ(fx.filter.mPending[15], 1.0); // the unused fourth section is the identity
}
