// FIR design from magnitude curves, checked with a plain DFT of the result.

#include "MRVFIRDesigner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace
{
// |X[k]| of a real sequence by the plain DFT.
double dftMagnitude(const std::vector<double>& x, unsigned k)
{
    std::complex<long double> sum = 0;
    const long double w = -2.0L * std::numbers::pi_v<long double> / x.size();
    for (size_t n = 0; n < x.size(); ++n)
        sum += static_cast<long double>(x[n]) * std::polar(1.0L, w * static_cast<long double>((k * n) % x.size()));
    return static_cast<double>(std::abs(sum));
}

std::vector<double> designFrom(MRVFIRDesigner& designer, const std::vector<double>& curve, bool db)
{
    std::copy(curve.begin(), curve.end(), designer.getMagnitudes());
    std::vector<double> out(designer.getSize(), -7.0);
    designer.design(out.data(), db);
    return out;
}

// A smooth curve in dB over the bins: a low shelf-like rise and a gentle dip.
std::vector<double> smoothCurveDb(unsigned h)
{
    std::vector<double> c(h);
    for (unsigned k = 0; k < h; ++k)
    {
        const double x = static_cast<double>(k) / h;
        c[k] = 6.0 / (1.0 + std::pow(x * 40.0, 2.0)) - 4.0 * std::exp(-std::pow((x - 0.3) * 10.0, 2.0));
    }
    return c;
}
} // namespace

TEST(FIRDesigner, SizeIsNextPowerOfTwo)
{
    const double sr = 48000;
    MRVFIRDesigner d(&sr, 1000, true);
    EXPECT_EQ(d.getSize(), 1024u);
    EXPECT_EQ(d.getNumMagnitudes(), 512u);
    EXPECT_EQ(d.getSampleRate(), 48000.0);
    EXPECT_EQ(MRVFIRDesigner(nullptr, 256, false).getSize(), 256u);
}

TEST(FIRDesigner, FlatCurveGivesImpulse)
{
    for (bool linear : {true, false})
        for (bool db : {true, false})
        {
            SCOPED_TRACE(testing::Message() << "linear " << linear << " dB " << db);
            MRVFIRDesigner d(nullptr, 64, linear);
            const std::vector<double> out = designFrom(d, std::vector<double>(32, db ? 0.0 : 1.0), db);
            const unsigned peak = linear ? 32 : 0;
            for (unsigned k = 0; k < 64; ++k)
                EXPECT_NEAR(out[k], k == peak ? 1.0 : 0.0, 1e-15) << k;
        }
}

TEST(FIRDesigner, LinearPhaseIsSymmetricWithExactMagnitudes)
{
    const unsigned n = 256, h = n / 2;
    std::vector<double> curve(h);
    for (unsigned k = 0; k < h; ++k)
        curve[k] = 0.1 + std::abs(std::sin(k * 0.37)) * 3.0;
    MRVFIRDesigner d(nullptr, n, true);
    const std::vector<double> kernel = designFrom(d, curve, false);
    for (unsigned k = 1; k < h; ++k)
        EXPECT_NEAR(kernel[h + k], kernel[h - k], 1e-14) << k;
    for (unsigned k = 0; k < h; ++k)
        EXPECT_NEAR(dftMagnitude(kernel, k), curve[k], 1e-12) << k;
    EXPECT_NEAR(dftMagnitude(kernel, h), curve[h - 1], 1e-12); // Nyquist repeats the last bin
}

TEST(FIRDesigner, DecibelAndLinearInputAgree)
{
    const std::vector<double> db = smoothCurveDb(256);
    std::vector<double> linear(db.size());
    for (size_t k = 0; k < db.size(); ++k)
        linear[k] = std::pow(10.0, db[k] / 20.0);
    for (bool linearPhase : {true, false})
    {
        MRVFIRDesigner d(nullptr, 512, linearPhase);
        const std::vector<double> fromDb = designFrom(d, db, true);
        const std::vector<double> fromLinear = designFrom(d, linear, false);
        for (unsigned k = 0; k < 512; ++k)
            EXPECT_NEAR(fromDb[k], fromLinear[k], 1e-13) << linearPhase << " " << k;
    }
}

TEST(FIRDesigner, MinimumPhaseKeepsMagnitudeAndFrontLoadsEnergy)
{
    const unsigned n = 1024, h = n / 2;
    const std::vector<double> curve = smoothCurveDb(h);
    MRVFIRDesigner minimum(nullptr, n, false);
    MRVFIRDesigner linear(nullptr, n, true);
    const std::vector<double> minKernel = designFrom(minimum, curve, true);
    const std::vector<double> linKernel = designFrom(linear, curve, true);

    for (unsigned k = 0; k < h; k += 7)
        EXPECT_NEAR(20.0 * std::log10(dftMagnitude(minKernel, k)), curve[k], 0.01) << k;

    // Of all kernels with one magnitude response, the minimum-phase one has the
    // most energy in every prefix.
    double eMin = 0, eLin = 0;
    for (unsigned k = 0; k < n; ++k)
    {
        eMin += minKernel[k] * minKernel[k];
        eLin += linKernel[k] * linKernel[k];
        ASSERT_GE(eMin, eLin - 1e-9) << k;
    }
    EXPECT_NEAR(eMin, eLin, 1e-6 * eLin);
}
