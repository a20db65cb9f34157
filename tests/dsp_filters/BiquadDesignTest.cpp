// Biquad design against closed-form responses: the bilinear Butterworth
// magnitude, cookbook gains at DC, Nyquist and the centre frequency.

#include "MRVBiquadDesign.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace
{
constexpr double kSr = 48000.0;

struct Cascade
{
    std::vector<MRVBiquadSection<double>> sections;

    // Complex response at f Hz for sample rate sr.
    std::complex<double> response(double f, double sr = kSr) const
    {
        // One sample of delay as a point on the unit circle: 1 at DC and -1 at half the sample
        // rate.
        const auto z1 = std::polar(1.0, -2.0 * std::numbers::pi * f / sr);
        const auto z2 = z1 * z1;
        std::complex<double> h = 1.0;
        // Sections run in series, so their responses multiply. Dividing by the full denominator,
        // a0 included, lets sections be used without normalising them first.
        for (const auto& s : sections)
            h *= (s.b0 + s.b1 * z1 + s.b2 * z2) / (s.a0 + s.a1 * z1 + s.a2 * z2);
        return h;
    }
    double magnitude(double f, double sr = kSr) const { return std::abs(response(f, sr)); }
    // A magnitude of zero would give minus infinity here, so the tests check nulls through
    // magnitude instead.
    double db(double f, double sr = kSr) const { return 20.0 * std::log10(magnitude(f, sr)); }
};

Cascade design(unsigned type, double f, double gainDb = 0, double q = 0.7071067811865476, double order = 2,
               bool invert = false, double sr = kSr)
{
    Cascade c;
    // The filler of nines makes any coefficient the design leaves unwritten stand out. The 64
    // sections are room to write into; the resize below keeps just those designed.
    c.sections.assign(64, {9, 9, 9, 9, 9, 9});
    const unsigned n = designBiquadCascade(c.sections.data(), type, invert, sr, f, gainDb, q, order);
    // Callers can size their storage from the count function, so it has to agree with the number
    // of sections actually written.
    EXPECT_EQ(n, biquadSectionCount(type, order));
    c.sections.resize(n);
    return c;
}

// |H|^2 of the bilinear-transformed Butterworth low-pass of order n.
double butterworthLowPass(double f, double fc, unsigned n, double sr = kSr)
{
    // The tangents apply the bilinear transform's frequency warping. At f = fc the ratio is 1 for
    // every order, and the function returns 1 / sqrt(2), a magnitude that compares directly with
    // Cascade::magnitude.
    const double ratio = std::tan(std::numbers::pi * f / sr) / std::tan(std::numbers::pi * fc / sr);
    return 1.0 / std::sqrt(1.0 + std::pow(ratio, 2.0 * n));
}
} // namespace

TEST(BiquadDesign, ButterworthOrder4IsMinus3dBAtCutoff)
{
    const Cascade lp = design(MRVBiquadType::kButterworthLowPass, 1000.0, 0, 0, 4);
    ASSERT_EQ(lp.sections.size(), 2u);
    // 20 * log10(1 / sqrt(2)) = -3.0103, whatever the order.
    EXPECT_NEAR(lp.db(1000.0), -3.0103, 1e-4);
    EXPECT_NEAR(lp.magnitude(0.0), 1.0, 1e-12);
}

TEST(BiquadDesign, OddOrderEndsWithFirstOrderSection)
{
    const Cascade lp = design(MRVBiquadType::kButterworthLowPass, 1000.0, 0, 0, 5);
    // Order 5 splits into two second-order sections and one first-order section, which comes last
    // with its z^-2 terms at zero.
    ASSERT_EQ(lp.sections.size(), 3u);
    EXPECT_EQ(lp.sections[2].b2, 0.0);
    EXPECT_EQ(lp.sections[2].a2, 0.0);
    EXPECT_EQ(lp.sections[2].a0, 1.0);
    EXPECT_NE(lp.sections[1].b2, 0.0);
}

TEST(BiquadDesign, ButterworthMatchesClosedFormForAllOrders)
{
    for (unsigned order = 1; order <= 8; ++order)
        for (double fc : {40.0, 1000.0, 15000.0})
        {
            const Cascade lp = design(MRVBiquadType::kButterworthLowPass, fc, 0, 0, order);
            // Mirroring works because tan(pi/2 - x) = 1 / tan(x), which turns the frequency ratio
            // upside down. For f = 997 and fc = 1000 the closed form is evaluated at 23003 and
            // 23000.
            const Cascade hp = design(MRVBiquadType::kButterworthHighPass, fc, 0, 0, order);
            for (double f : {10.0, 100.0, 997.0, 5000.0, 20000.0, 23000.0})
            {
                SCOPED_TRACE(testing::Message() << "order " << order << " fc " << fc << " f " << f);
                EXPECT_NEAR(lp.magnitude(f), butterworthLowPass(f, fc, order), 1e-9);
                // The high-pass is the low-pass mirrored about Nyquist.
                EXPECT_NEAR(hp.magnitude(f), butterworthLowPass(kSr / 2 - f, kSr / 2 - fc, order), 1e-9);
            }
        }
}

TEST(BiquadDesign, OrderZeroAndUnknownTypesDesignNothing)
{
    EXPECT_TRUE(design(MRVBiquadType::kButterworthLowPass, 1000.0, 0, 0, 0).sections.empty());
    // An order of 0.5 is not rounded up to 1; it designs nothing, just like order 0.
    EXPECT_TRUE(design(MRVBiquadType::kButterworthHighPass, 1000.0, 0, 0, 0.5).sections.empty());
    // 13 is the first value past the types 0 to 12 that the float test below loops over.
    EXPECT_TRUE(design(13, 1000.0).sections.empty());
    EXPECT_TRUE(design(1000, 1000.0).sections.empty());
}

TEST(BiquadDesign, CutoffClampsTo99PercentOfNyquist)
{
    for (unsigned type : {MRVBiquadType::kButterworthLowPass, MRVBiquadType::kButterworthHighPass,
                          MRVBiquadType::kLowShelf, MRVBiquadType::kPeaking})
    {
        // The limit is 0.99 * 24000 = 23760 Hz. Both calls then compute from the same cutoff, so
        // the sections can be compared exactly.
        const Cascade high = design(type, 30000.0, 6, 0.7, 3);
        const Cascade clamped = design(type, 23760.0, 6, 0.7, 3);
        EXPECT_EQ(high.sections, clamped.sections) << "type " << type;
    }
}

TEST(BiquadDesign, ResonanceRaisesSecondOrderPeakByGain)
{
    // One section of damping sqrt(2)/o with o = 2^(g/6): |H(fc)| = o / sqrt(2).
    for (double g : {-6.0, 3.0, 12.0})
    {
        // For g = 12, o is 4 and the magnitude at the cutoff is 4 / sqrt(2) = 2.83. A gain of 0
        // would give the plain Butterworth 0.707.
        const Cascade lp = design(MRVBiquadType::kButterworthLowPass, 2000.0, g, 0, 2);
        EXPECT_NEAR(lp.magnitude(2000.0), std::pow(2.0, g / 6.0) / std::sqrt(2.0), 1e-12) << g;
    }
}

TEST(BiquadDesign, LinkwitzRiley)
{
    const Cascade lr2 = design(MRVBiquadType::kLinkwitzRileyLowPass, 1000.0, 0, 3.0, 2);
    // The Q of 3 passed above has no effect: order 2 is a single section with Q fixed at 0.5,
    // which is a first-order filter squared.
    EXPECT_EQ(lr2.sections, design(MRVBiquadType::kLowPass2, 1000.0, 0, 0.5, 1).sections);
    const Cascade lr2hp = design(MRVBiquadType::kLinkwitzRileyHighPass, 1000.0, 0, 3.0, 2);
    EXPECT_EQ(lr2hp.sections, design(MRVBiquadType::kHighPass2, 1000.0, 0, 0.5, 1).sections);

    const Cascade lr4 = design(MRVBiquadType::kLinkwitzRileyLowPass, 1000.0, 0, 0, 4);
    const Cascade bw2 = design(MRVBiquadType::kButterworthLowPass, 1000.0, 0, 0, 2);
    ASSERT_EQ(lr4.sections.size(), 2u);
    // Order 4 is the order 2 Butterworth applied twice, hence two identical sections.
    EXPECT_EQ(lr4.sections[0], bw2.sections[0]);
    EXPECT_EQ(lr4.sections[1], bw2.sections[0]);

    const Cascade lr8 = design(MRVBiquadType::kLinkwitzRileyHighPass, 1000.0, 0, 0, 8);
    ASSERT_EQ(lr8.sections.size(), 4u);
    // Order 8 repeats the two different sections of an order 4 Butterworth as a pair, so section 2
    // matches 0 and section 3 matches 1.
    EXPECT_EQ(lr8.sections[2], lr8.sections[0]);
    EXPECT_EQ(lr8.sections[3], lr8.sections[1]);

    // Squared Butterworth: -6.02 dB at the cross-over, low and high sum in phase to unity.
    for (const Cascade* c : {&lr2, &lr4})
        EXPECT_NEAR(c->db(1000.0), -6.0206, 1e-4);
    // The sum is checked for order 4 only. At order 2 the low and high outputs are in opposite
    // phase at the cross-over and would cancel there.
    const Cascade lr4hp = design(MRVBiquadType::kLinkwitzRileyHighPass, 1000.0, 0, 0, 4);
    for (double f : {50.0, 700.0, 1000.0, 3000.0})
        EXPECT_NEAR(std::abs(lr4.response(f) + lr4hp.response(f)), 1.0, 1e-9) << f;
}

TEST(BiquadDesign, ShelvesAndPeakingAreIdentityAtZeroGain)
{
    constexpr auto identity = MRVBiquadSection<double>::identity();
    // At zero gain the shelves return the exact identity section, so equality is tested without a
    // tolerance; at(0) throws if no section was designed.
    EXPECT_EQ(design(MRVBiquadType::kLowShelf, 200.0, 0, 1).sections.at(0), identity);
    EXPECT_EQ(design(MRVBiquadType::kHighShelf, 8000.0, 0, 1).sections.at(0), identity);
    EXPECT_EQ(design(MRVBiquadType::kGain, 8000.0, 0, 1).sections.at(0), identity);
    // Peaking is checked by its response at the centre rather than by its coefficients.
    EXPECT_NEAR(design(MRVBiquadType::kPeaking, 1000.0, 0, 2).magnitude(1000.0), 1.0, 1e-12);
}

TEST(BiquadDesign, ShelfGains)
{
    for (double g : {-12.0, 6.0, 18.0})
        for (double slope : {0.5, 1.0, 100.0}) // 100 is limited to the steepest real slope
        {
            SCOPED_TRACE(testing::Message() << "gain " << g << " slope " << slope);
            const Cascade low = design(MRVBiquadType::kLowShelf, 300.0, g, slope);
            EXPECT_NEAR(low.db(0.0), g, 1e-9);
            EXPECT_NEAR(low.db(kSr / 2), 0.0, 1e-9);
            // At the corner frequency a shelf has half its gain in dB: -6 dB for g = -12, at each
            // of the slopes tried.
            EXPECT_NEAR(low.db(300.0), g / 2, 1e-9);
            const Cascade high = design(MRVBiquadType::kHighShelf, 5000.0, g, slope);
            EXPECT_NEAR(high.db(0.0), 0.0, 1e-9);
            EXPECT_NEAR(high.db(kSr / 2), g, 1e-9);
            EXPECT_NEAR(high.db(5000.0), g / 2, 1e-9);
            // In the cookbook formula a slope of 100 at 18 dB would take the root of about 3.17 *
            // (0.01 - 1) + 2 = -1.14, giving NaN. One NaN or infinite coefficient makes the whole
            // sum non-finite, so a single check covers all six.
            for (const auto& s : low.sections)
                EXPECT_TRUE(std::isfinite(s.b0 + s.b1 + s.b2 + s.a0 + s.a1 + s.a2));
        }
}

TEST(BiquadDesign, CookbookCentreGains)
{
    EXPECT_NEAR(design(MRVBiquadType::kPeaking, 1000.0, 9, 2).db(1000.0), 9.0, 1e-9);
    EXPECT_NEAR(design(MRVBiquadType::kPeaking, 1000.0, 9, 2).db(0.0), 0.0, 1e-9);
    // The band-pass takes its gain at the centre frequency and still blocks DC completely.
    EXPECT_NEAR(design(MRVBiquadType::kBandPass, 1000.0, -4, 3).db(1000.0), -4.0, 1e-9);
    EXPECT_NEAR(design(MRVBiquadType::kBandPass, 1000.0, -4, 3).magnitude(0.0), 0.0, 1e-12);
    // Measured away from the design frequency of 1000 Hz, since a plain gain must be the same
    // everywhere.
    EXPECT_NEAR(design(MRVBiquadType::kGain, 1000.0, -4, 3).db(1234.0), -4.0, 1e-9);
    // For the second-order low-pass and high-pass, the magnitude at the cutoff equals Q, here 3,
    // while the passband stays at 1.
    EXPECT_NEAR(design(MRVBiquadType::kLowPass2, 1000.0, 0, 3).magnitude(1000.0), 3.0, 1e-9);
    EXPECT_NEAR(design(MRVBiquadType::kLowPass2, 1000.0, 0, 3).magnitude(0.0), 1.0, 1e-12);
    EXPECT_NEAR(design(MRVBiquadType::kHighPass2, 1000.0, 0, 3).magnitude(1000.0), 3.0, 1e-9);
    EXPECT_NEAR(design(MRVBiquadType::kHighPass2, 1000.0, 0, 3).magnitude(kSr / 2), 1.0, 1e-12);
    EXPECT_NEAR(design(MRVBiquadType::kNotch, 1000.0, 0, 3).magnitude(1000.0), 0.0, 1e-9);
    EXPECT_NEAR(design(MRVBiquadType::kNotch, 1000.0, 0, 3).magnitude(0.0), 1.0, 1e-12);
}

TEST(BiquadDesign, AllPassHasUnitMagnitudeAndInvertsDC)
{
    for (double fc : {20.0, 1000.0, 20000.0})
    {
        const Cascade ap = design(MRVBiquadType::kAllPass1, fc);
        for (double f : {0.0, 10.0, 440.0, fc, 12000.0, 23999.0})
            EXPECT_NEAR(ap.magnitude(f), 1.0, 1e-12) << fc << " " << f;
        // Magnitude alone cannot show the sign, so the real part is checked: DC comes out
        // inverted.
        EXPECT_NEAR(ap.response(0.0).real(), -1.0, 1e-12);
    }
}

TEST(BiquadDesign, InvertNegatesOnlyFirstSectionNumerator)
{
    const Cascade plain = design(MRVBiquadType::kButterworthLowPass, 1000.0, 0, 0, 6);
    // Negating one section flips the sign of the whole cascade. Negating every section would
    // cancel out whenever their number is even.
    const Cascade inverted = design(MRVBiquadType::kButterworthLowPass, 1000.0, 0, 0, 6, true);
    ASSERT_EQ(inverted.sections.size(), 3u);
    const auto& p = plain.sections[0];
    // The denominator keeps its signs, so the poles and with them the stability are unchanged.
    EXPECT_EQ(inverted.sections[0], (MRVBiquadSection<double>{-p.b0, -p.b1, -p.b2, p.a0, p.a1, p.a2}));
    EXPECT_EQ(inverted.sections[1], plain.sections[1]);
    EXPECT_EQ(inverted.sections[2], plain.sections[2]);
}

TEST(BiquadDesign, FloatFormFollowsDouble)
{
    for (unsigned type = 0; type <= 12; ++type)
    {
        MRVBiquadSection<float> f[8];
        MRVBiquadSection<double> d[8];
        const unsigned nf = designBiquadCascade(f, type, false, 48000.0f, 1500.0f, 4.0f, 0.9f, 5.0f);
        // Q is passed as 0.9f here too, because 0.9 has no exact float value and both forms should
        // start from the same number.
        const unsigned nd = designBiquadCascade(d, type, false, 48000.0, 1500.0, 4.0, 0.9f, 5.0);
        // Stops the test on a mismatch, before the loop reads sections that one of the two forms
        // never wrote.
        ASSERT_EQ(nf, nd) << type;
        for (unsigned s = 0; s < nd; ++s)
        {
            const float fv[6] = {f[s].b0, f[s].b1, f[s].b2, f[s].a0, f[s].a1, f[s].a2};
            const double dv[6] = {d[s].b0, d[s].b1, d[s].b2, d[s].a0, d[s].a1, d[s].a2};
            // The tolerance is relative for coefficients above 1 and a flat 2e-5 below that, so
            // values near zero are not held to a precision float arithmetic cannot give.
            for (int k = 0; k < 6; ++k)
                EXPECT_NEAR(fv[k], dv[k], 2e-5 * std::max(1.0, std::abs(dv[k]))) << type << " " << s << " " << k;
        }
    }
}
