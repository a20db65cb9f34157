// The variable-slope cut against closed-form Butterworth magnitudes (bilinear
// transform), the order mix between whole orders, and real-time safety.
#include "MRVVSButterworth.h"
#include "Noise.h"
#include "RealtimeSanitizer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace
{
constexpr double kRate = 48000.0;
constexpr unsigned kBlock = 512;

MRVAudioContext context(unsigned channels = 1)
{
    return {kBlock, kRate, std::make_shared<MRVResetter>(), channels};
}

// Runs signal through channel 0 of the cut in blocks of kBlock.
std::vector<float> run(MRVVSButterworth& cut, std::vector<float> signal, unsigned block = kBlock)
{
    for (size_t start = 0; start < signal.size(); start += block)
    {
        const unsigned n = unsigned(std::min<size_t>(block, signal.size() - start));
        cut.process(signal.data() + start, 0, n);
    }
    return signal;
}

std::vector<float> impulse(size_t length)
{
    std::vector<float> x(length, 0.0f);
    x[0] = 1.0f;
    return x;
}

// Magnitude in dB of an impulse response at f.
double magnitudeDb(const std::vector<float>& h, double f)
{
    std::complex<double> sum = 0.0;
    const double w = 2.0 * std::numbers::pi * f / kRate;
    for (size_t k = 0; k < h.size(); ++k)
        sum += double(h[k]) * std::polar(1.0, -w * double(k));
    return 20.0 * std::log10(std::abs(sum));
}

// |H|² = 1 / (1 + (tan(w/2) / tan(wc/2))^±2N) of the bilinear Butterworth.
double butterworthDb(bool highPass, unsigned order, double fc, double f)
{
    const double ratio = std::tan(std::numbers::pi * f / kRate) / std::tan(std::numbers::pi * fc / kRate);
    const double x = std::pow(highPass ? 1.0 / ratio : ratio, 2.0 * order);
    return -10.0 * std::log10(1.0 + x);
}

struct Case
{
    unsigned type;
    unsigned order;
    double fc;
};
} // namespace

class VSButterworthOrders : public ::testing::TestWithParam<Case>
{
};

TEST_P(VSButterworthOrders, WholeOrderMatchesClosedForm)
{
    const Case c = GetParam();
    const bool highPass = c.type == MRVVSButterworth::highPass;
    MRVVSButterworth cut(context(), c.type);
    cut.design(c.fc, double(c.order));
    const std::vector<float> h = run(cut, impulse(1 << 15));

    // -3 dB at the cutoff, whatever the order.
    EXPECT_NEAR(magnitudeDb(h, c.fc), -3.0103, 0.01);
    for (const double ratio : {0.125, 0.25, 0.5, 0.8, 1.25, 2.0, 4.0, 8.0})
    {
        const double f = c.fc * ratio;
        if (f >= kRate / 2)
            continue;
        const double expected = butterworthDb(highPass, c.order, c.fc, f);
        if (expected < -110.0)
            continue; // below the float output's resolution
        EXPECT_NEAR(magnitudeDb(h, f), expected, 0.02 + 1e-3 * std::abs(expected)) << "f = " << f;
    }

    // Deep in the stop band the slope is 6.02 dB per octave of warped
    // frequency (tan(pi f / fs)) per order.
    const double tc = std::tan(std::numbers::pi * c.fc / kRate);
    const double r = std::pow(10.0, 30.0 / (20.0 * c.order)); // 30 dB down: the "1 +" term is negligible
    const double t1 = highPass ? tc / r : tc * r;
    const double t2 = highPass ? t1 / 2 : t1 * 2;
    const auto frequency = [](double t) { return std::atan(t) * kRate / std::numbers::pi; };
    const double slope = magnitudeDb(h, frequency(t2)) - magnitudeDb(h, frequency(t1));
    EXPECT_NEAR(slope, -6.0206 * c.order, 0.02 * c.order) << "dB per octave";
}

INSTANTIATE_TEST_SUITE_P(
    Cuts, VSButterworthOrders,
    ::testing::Values(Case{0, 1, 1000}, Case{0, 2, 1000}, Case{0, 3, 2000}, Case{0, 4, 1000}, Case{0, 5, 500},
                      Case{0, 6, 1000}, Case{0, 7, 1500}, Case{0, 8, 1000}, Case{1, 1, 200}, Case{1, 2, 800},
                      Case{1, 3, 400}, Case{1, 4, 1000}, Case{1, 5, 600}, Case{1, 6, 500}, Case{1, 7, 1000},
                      Case{1, 8, 800}));

TEST(VSButterworth, FractionalSlopeMixesNeighbouringOrders)
{
    // 27 dB/oct is the average of the fourth- and fifth-order outputs; 33 of
    // 0.5 × fifth + 0.5 × sixth (the banks swap roles at odd orders).
    for (const double order : {4.5, 5.5, 1.25, 7.75})
    {
        const std::vector<float> noise = mrvtest::noise(8192, 1);

        MRVVSButterworth mixed(context(), MRVVSButterworth::lowPass);
        MRVVSButterworth low(context(), MRVVSButterworth::lowPass);
        MRVVSButterworth high(context(), MRVVSButterworth::lowPass);
        const double m = std::floor(order), frac = order - m;
        mixed.design(3000, order);
        low.design(3000, m);
        high.design(3000, m + 1);
        const std::vector<float> y = run(mixed, noise), a = run(low, noise), b = run(high, noise);
        for (size_t i = 0; i < y.size(); ++i)
            ASSERT_NEAR(y[i], (1 - frac) * a[i] + frac * b[i], 2e-6) << "order " << order << " sample " << i;
    }
}

TEST(VSButterworth, EndpointsUseOneBankAndEveryChannelGetsTheDesign)
{
    // Slope 6 dB/oct is pure first order, slope 48 pure eighth order.
    for (const auto& [order, whole] : {std::pair{1.0, 1u}, std::pair{8.0, 8u}, std::pair{9.5, 8u}})
    {
        MRVVSButterworth cut(context(2), MRVVSButterworth::highPass);
        cut.design(300, order);
        std::vector<float> h0 = impulse(1 << 14), h1 = impulse(1 << 14);
        for (size_t s = 0; s < h0.size(); s += kBlock)
        {
            cut.process(h0.data() + s, 0, kBlock);
            cut.process(h1.data() + s, 1, kBlock);
        }
        EXPECT_EQ(h0, h1);
        EXPECT_NEAR(magnitudeDb(h0, 75), butterworthDb(true, whole, 300, 75), 0.02) << order;
    }
}

TEST(VSButterworth, SlopeSweepHasNoDiscontinuity)
{
    // A 1 kHz sine through a 2 kHz low cut while the slope sweeps 6 → 48 dB/oct
    // in 0.1 dB steps: the output envelope moves smoothly.
    MRVVSButterworth cut(context(), MRVVSButterworth::highPass);
    cut.design(2000, 1.0);
    double phase = 0;
    float previous = 0;
    double largestJump = 0;
    for (int step = 0; step <= 420; ++step)
    {
        cut.design(2000, (6.0 + 0.1 * step) / 6.0);
        float block[64];
        for (float& v : block)
        {
            v = float(std::sin(phase));
            phase += 2 * std::numbers::pi * 1000 / kRate;
        }
        cut.process(block, 0, 64);
        for (const float v : block)
        {
            largestJump = std::max(largestJump, double(std::abs(v - previous)));
            previous = v;
        }
    }
    // A 1 kHz sine of amplitude ≤ 1 moves at most 0.131 per sample.
    EXPECT_LT(largestJump, 0.14);
}

TEST(VSButterworth, ResetStartsFromSilenceAndProcessingIsRealtimeSafe)
{
    MRVAudioContext ctx = context();
    MRVVSButterworth cut(ctx, MRVVSButterworth::lowPass);
    cut.design(1000, 3.5);
    std::vector<float> first = run(cut, impulse(4096));
    std::vector<float> noise(kBlock, 0.25f);
    {
        mrvtest::RealtimeScope realtime;
        cut.design(2000, 5.25);
        for (int block = 0; block < 16; ++block) // past the 150 ms coefficient fade
            cut.process(noise.data(), 0, kBlock);
        ctx.resetter->resetAll();
    }
    cut.design(1000, 3.5);
    EXPECT_EQ(run(cut, impulse(4096)), first);
}
