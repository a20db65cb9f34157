// Sample-rate converter set-up maths: rate plan, filter requirements and
// response, buffer sizing and latency.

#include "MRVSRCDesign.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <numbers>
#include <stdexcept>
#include <string>

namespace
{
// Checks the converter's design maths by value, with no audio passed through it. planSampleRates
// turns two rates into a plan, and that plan feeds the filter requirements, the buffer sizes and
// the latency. In the response tests the path runs from srcFilterSpec through srcPrototypeFilter,
// and in one case srcMinimumPhase, to srcStoredTaps, whose output responseDb measures. Rejected
// rates arrive as std::runtime_error, which errorOf turns into text, with an empty string when
// nothing was thrown.
std::string errorOf(double source, double dest)
{
    try
    {
        planSampleRates(source, dest);
    }
    catch (const std::runtime_error& e)
    {
        return e.what();
    }
    return {};
}

// Response in dB of the stored taps at frequency f (fraction of the filter's sample rate).
double responseDb(const std::vector<double>& taps, double f)
{
    // Direct sum for a single frequency. The taps are stored reversed, but for real taps that
    // alters only the phase, which std::abs drops.
    std::complex<double> sum = 0;
    // The angle between neighbouring taps is constant, so one rotation serves the whole loop: at f
    // = 0.25, z runs 1, -i, -1, i.
    const auto step = std::polar(1.0, -2.0 * std::numbers::pi * f);
    std::complex<double> z = 1.0;
    for (double t : taps)
    {
        sum += t * z;
        z *= step;
    }
    return 20.0 * std::log10(std::abs(sum));
}
} // namespace

TEST(SRCDesign, RateErrors)
{
    EXPECT_EQ(errorOf(7999.9, 48000), "MRVSRC: source Sr is out of bounds");
    // NaN compares false with both limits, so a test written as "below low or above high" would
    // let it through.
    EXPECT_EQ(errorOf(std::numeric_limits<double>::quiet_NaN(), 48000), "MRVSRC: source Sr is out of bounds");
    EXPECT_EQ(errorOf(-44100, 48000), "MRVSRC: source Sr is out of bounds");
    EXPECT_EQ(errorOf(48000, 7999.9), "MRVSRC: dest Sr is out of bounds");
    EXPECT_EQ(errorOf(48000, std::numeric_limits<double>::quiet_NaN()), "MRVSRC: dest Sr is out of bounds");
    EXPECT_EQ(errorOf(1, 1), "MRVSRC: source Sr is out of bounds"); // source is checked first
    // The lower bound is inclusive.
    EXPECT_EQ(errorOf(8000, 8000), "");
}

TEST(SRCDesign, RatePlans)
{
    // Rates are floored to whole hertz before they are compared, so both become 48000 here.
    const MRVSRCRatePlan same = planSampleRates(48000.9, 48000.2);
    EXPECT_EQ(same.mode, MRVSRCRatePlan::kPassThrough);
    EXPECT_FALSE(same.fractional);

    // gcd(44100, 48000) = 300 gives L = 48000 / 300 = 160 and M = 44100 / 300 = 147; 44100 x 160
    // and 48000 x 147 both reach 7056000.
    const MRVSRCRatePlan cd = planSampleRates(44100.7, 48000.2);
    EXPECT_EQ(cd.sourceRate, 44100.0);
    EXPECT_EQ(cd.destRate, 48000.0);
    EXPECT_EQ(cd.mode, MRVSRCRatePlan::kUp);
    EXPECT_TRUE(cd.fractional);
    EXPECT_EQ(cd.gcd, 300u);
    EXPECT_EQ(cd.L, 160u);
    EXPECT_EQ(cd.M, 147u);
    EXPECT_EQ(cd.commonRate, 7056000u);
    EXPECT_DOUBLE_EQ(cd.ratio, 48000.0 / 44100.0);

    const MRVSRCRatePlan back = planSampleRates(48000, 44100);
    EXPECT_EQ(back.mode, MRVSRCRatePlan::kDown);
    EXPECT_TRUE(back.fractional);
    EXPECT_EQ(back.L, 147u);
    EXPECT_EQ(back.M, 160u);

    const MRVSRCRatePlan up2 = planSampleRates(48000, 96000);
    EXPECT_TRUE(up2.isIntegerUp());
    EXPECT_EQ(up2.ratio, 2.0);
    // The ratio is the higher rate over the lower one, so down-sampling also gives 2 and not 0.5.
    const MRVSRCRatePlan down2 = planSampleRates(96000, 48000);
    EXPECT_TRUE(down2.isIntegerDown());
    EXPECT_EQ(down2.ratio, 2.0);
}

TEST(SRCDesign, QualityZeroFilterRequirements)
{
    const MRVSRCRatePlan plan = planSampleRates(48000, 96000);
    const MRVSRCFilterSpec spec = srcFilterSpec(plan, 0, false);
    // Pass-band edge as a fraction of the lower rate's Nyquist. The cutoff is midway between it
    // and the stop edge 1.02, rescaled to the filter's own Nyquist: (0.81425 + 1.02) x 0.5 / 2 =
    // 0.45856.
    const double a = 40000.0 / 48000.0 * 0.9771;
    EXPECT_NEAR(a, 0.81425, 1e-5);
    EXPECT_EQ(spec.attenuation, 132.0);
    EXPECT_DOUBLE_EQ(spec.cutoff, (a + 1.02) * 0.5 / 2.0);
    EXPECT_DOUBLE_EQ(spec.beta, 0.1102 * 123.3);
    const double transition = 1.02 / 2.0 - spec.cutoff;
    // The estimate is rounded up to a multiple of 4 before adding one: 167.98 becomes 168, so the
    // length is 169 and its half, 84, still divides by the ratio.
    const unsigned expected = static_cast<unsigned>(std::ceil((132.0 - 7.95) / 14.357078426905355 / transition / 4.0)) * 4 + 1;
    EXPECT_EQ(spec.length, expected);
    EXPECT_EQ((spec.length - 1) % 4, 0u);

    EXPECT_EQ(srcFilterSpec(plan, 0, true).attenuation, 144.0);
    const MRVSRCFilterSpec two = srcFilterSpec(plan, 2, false);
    // Quality 9 must give the same filter as quality 2, not an error.
    const MRVSRCFilterSpec nine = srcFilterSpec(plan, 9, false);
    EXPECT_EQ(nine.attenuation, two.attenuation);
    EXPECT_EQ(nine.length, two.length);
    EXPECT_EQ(two.attenuation, 162.0);
}

TEST(SRCDesign, FractionalFilterLengthIsMultipleOfTwoM)
{
    const MRVSRCRatePlan plan = planSampleRates(44100, 48000);
    const MRVSRCFilterSpec spec = srcFilterSpec(plan, 0, false);
    // With M = 147, N - 1 is a multiple of 294, so (N - 1) / 2 divides by M and the latency is a
    // whole number of output samples.
    EXPECT_EQ((spec.length - 1) % (2 * plan.M), 0u);
    EXPECT_DOUBLE_EQ(spec.cutoff, (std::clamp(40000.0 / 44100.0 * 0.9771, 0.75, 0.9) + 1.02) * 0.5 / 160.0);
}

// The designed filter is flat in the pass band and reaches the preset's
// attenuation in the stop band (edges relative to the lower rate's Nyquist).
TEST(SRCDesign, FilterResponseMeetsPreset)
{
    struct Case
    {
        double source, dest;
        unsigned quality;
        // The stop edge is 1.02 times the lower Nyquist: 1.02 x 24000 = 24480 and 1.02 x 22050 =
        // 22491.
        double passEdge, stopEdge; // Hz
    };
    const Case cases[] = {{48000, 96000, 0, 19000, 24480}, {96000, 48000, 2, 22000, 24480}, {44100, 48000, 7, 10900, 22491}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.source << " -> " << c.dest << " q" << c.quality);
        const MRVSRCRatePlan plan = planSampleRates(c.source, c.dest);
        const MRVSRCFilterSpec spec = srcFilterSpec(plan, c.quality, false);
        // A gain of 1.0 makes the taps sum to one, so the pass band reads 0 dB.
        const std::vector<double> taps = srcStoredTaps<double>(srcPrototypeFilter(spec), 1.0);
        // Integer filters run at the higher of the two rates, fractional ones at source rate x L,
        // here 7056000 Hz.
        const double filterRate = plan.fractional ? plan.sourceRate * plan.L : std::max(c.source, c.dest);
        for (double f : {0.0, 100.0, 1000.0, 0.5 * c.passEdge, c.passEdge})
            EXPECT_NEAR(responseDb(taps, f / filterRate), 0.0, 0.01) << f;
        double worst = -1000;
        for (double f = c.stopEdge; f < c.stopEdge + 4000; f += 97.0)
            worst = std::max(worst, responseDb(taps, f / filterRate));
        // Leaves 3 dB of slack: a 132 dB preset must stay below -129 dB.
        EXPECT_LT(worst, -spec.attenuation + 3.0);
    }
}

TEST(SRCDesign, StoredTapsAreReversedAndNormalised)
{
    const std::vector<double> h = {1.0, 2.0, 5.0};
    const std::vector<float> taps = srcStoredTaps<float>(h, 160.0);
    ASSERT_EQ(taps.size(), 3u);
    // The input sums to 8, so the last coefficient comes first as 5 / 8 x 160 = 100 and the first
    // comes last as 20.
    EXPECT_FLOAT_EQ(taps[0], 5.0f / 8.0f * 160.0f);
    EXPECT_FLOAT_EQ(taps[2], 1.0f / 8.0f * 160.0f);

    // Zero-stuffing by L divides the level by L, so up-sampling needs that factor back;
    // down-sampling stuffs no zeros.
    EXPECT_EQ(srcFilterGainMultiplier<double>(planSampleRates(44100, 48000)), 160.0);
    EXPECT_EQ(srcFilterGainMultiplier<double>(planSampleRates(48000, 96000)), 2.0);
    EXPECT_EQ(srcFilterGainMultiplier<double>(planSampleRates(96000, 48000)), 1.0);
}

TEST(SRCDesign, SizingNeedsExactlyOneLength)
{
    const unsigned p = 512;
    MRVSRCSizes sizes;
    const MRVSRCRatePlan same = planSampleRates(48000, 48000);
    // Both lengths, or neither, return status 1 even when no filter is needed.
    EXPECT_EQ(planSrcSizes(same, 0, &p, &p, sizes), 1);
    EXPECT_EQ(planSrcSizes(same, 0, nullptr, nullptr, sizes), 1);
    ASSERT_EQ(planSrcSizes(same, 0, nullptr, &p, sizes), 0);
    EXPECT_EQ(sizes.maxSourceLength, 512u);
    EXPECT_EQ(sizes.maxDestLength, 512u);
}

TEST(SRCDesign, SizingTable)
{
    const unsigned q = 512;
    MRVSRCSizes s;
    const MRVSRCRatePlan cd = planSampleRates(44100, 48000); // c = 2
    ASSERT_EQ(planSrcSizes(cd, 41455, nullptr, &q, s), 0);
    // 514 / 1.08844 = 472.24, rounded up to 473 source samples; the 514 includes the two spare
    // output samples.
    EXPECT_EQ(s.maxSourceLength, static_cast<unsigned>(std::ceil(514.0 / cd.ratio)));
    EXPECT_EQ(s.maxDestLength, 512u);
    EXPECT_EQ(s.destCapacity, 514u);
    EXPECT_EQ(s.perPhaseLength, 41455u / 160u);
    ASSERT_EQ(planSrcSizes(cd, 41455, &q, nullptr, s), 0);
    // 512 x 1.08844 = 557.28, truncated to 557, plus 2 makes 559.
    EXPECT_EQ(s.maxDestLength, static_cast<unsigned>(std::trunc(512.0 * cd.ratio)) + 2);

    const MRVSRCRatePlan up2 = planSampleRates(48000, 96000);
    ASSERT_EQ(planSrcSizes(up2, 101, &q, nullptr, s), 0);
    EXPECT_EQ(s.maxDestLength, 1024u);
    EXPECT_EQ(s.destCapacity, 1026u);
    // Integer up-sampling rounds the phase length up, 101 / 2 to 51, while the fractional case
    // above rounds down, 41455 / 160 to 259.
    EXPECT_EQ(s.perPhaseLength, 51u);

    const MRVSRCRatePlan down2 = planSampleRates(96000, 48000);
    ASSERT_EQ(planSrcSizes(down2, 101, nullptr, &q, s), 0);
    EXPECT_EQ(s.maxSourceLength, 1024u);
    EXPECT_EQ(s.perPhaseLength, 101u);
    ASSERT_EQ(planSrcSizes(down2, 101, &q, nullptr, s), 0);
    EXPECT_EQ(s.maxDestLength, 256u);
}

TEST(SRCDesign, Latency)
{
    EXPECT_EQ(srcLatency(planSampleRates(48000, 48000), 0, false), 0.0);
    EXPECT_EQ(srcLatency(planSampleRates(48000, 96000), 101, false), 50.0);
    EXPECT_EQ(srcLatency(planSampleRates(48000, 96000), 101, true), 0.0);
    // Latency counts output samples: the delay of 50 samples at 96000 is 25 at 48000.
    EXPECT_EQ(srcLatency(planSampleRates(96000, 48000), 101, false), 25.0);
    EXPECT_DOUBLE_EQ(srcLatency(planSampleRates(44100, 48000), 41455, false), 20727.0 / 147.0);
}

TEST(SRCDesign, MinimumPhaseFilterKeepsResponseAndMovesEnergyForward)
{
    const MRVSRCRatePlan plan = planSampleRates(48000, 96000);
    const MRVSRCFilterSpec spec = srcFilterSpec(plan, 0, true);
    const std::vector<double> linear = srcPrototypeFilter(spec);
    const std::vector<double> minimum = srcMinimumPhase(linear);
    ASSERT_EQ(minimum.size(), linear.size());

    const std::vector<double> linearTaps = srcStoredTaps<double>(linear, 1.0);
    const std::vector<double> minimumTaps = srcStoredTaps<double>(minimum, 1.0);
    // Only magnitudes are compared, since the minimum-phase conversion changes the phase by
    // design.
    for (double f : {0.0, 1000.0, 10000.0, 19000.0})
        EXPECT_NEAR(responseDb(minimumTaps, f / 96000), responseDb(linearTaps, f / 96000), 0.01) << f;
    for (double f = 24480; f < 48000; f += 1013)
        EXPECT_LT(responseDb(minimumTaps, f / 96000), -spec.attenuation + 6.0) << f;

    // Stored reversed: the minimum-phase peak sits near the end, the linear one in the middle.
    size_t peak = 0;
    for (size_t i = 0; i < minimumTaps.size(); ++i)
        if (std::abs(minimumTaps[i]) > std::abs(minimumTaps[peak]))
            peak = i;
    EXPECT_GT(peak, minimumTaps.size() * 9 / 10);
}
