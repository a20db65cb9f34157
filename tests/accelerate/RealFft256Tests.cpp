// Every flavour of the 256-point real transforms behind the bins forms that
// the processor runs, against a DFT summed in long double: every bin and
// sample to within a few roundings of double, for signals that stress each
// end of the spectrum, and FFTW's conventions at bins 0 and 128.
#include "RealFft256.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace mrv::accelerate
{
// Names a flavour in gtest's messages (found by argument-dependent lookup).
void PrintTo(const RealFft256Isa& isa, std::ostream* os) { *os << isa.name; }
} // namespace mrv::accelerate

namespace
{
using mrv::accelerate::RealFft256Isa;

constexpr unsigned kN = 256;
constexpr long double kTwoPi = 6.283185307179586476925286766559L;

std::vector<std::complex<long double>> exactSpectrum(const std::vector<double>& x)
{
    std::vector<std::complex<long double>> bins(kN / 2 + 1);
    for (unsigned k = 0; k <= kN / 2; ++k)
        for (unsigned n = 0; n < kN; ++n)
            bins[k] += std::polar((long double)x[n], -kTwoPi * ((k * n) % kN) / kN);
    return bins;
}

struct Signal
{
    std::string name;
    std::vector<double> x;
};

std::vector<Signal> signals()
{
    std::vector<Signal> table;
    std::mt19937 random(7);
    std::uniform_real_distribution<double> uniform(-1.0, 1.0);
    std::vector<double> noise(kN), first(kN), last(kN), dc(kN, 0.75), nyquist(kN), tone(kN);
    for (unsigned n = 0; n < kN; ++n)
    {
        noise[n] = uniform(random);
        nyquist[n] = n % 2 ? -1.0 : 1.0;
        tone[n] = std::cos(double(kTwoPi) * 37.25 * n / kN + 0.3);
    }
    first[0] = 1.0;
    last[kN - 1] = -2.0;
    return {{"noise", noise}, {"impulse first", first}, {"impulse last", last},
            {"dc", dc},       {"nyquist", nyquist},     {"tone between bins", tone}};
}

// A correct transform errs by a few roundings of the largest term; a wrong
// twiddle or a stage in lower precision errs by far more.
constexpr double kRelativeTolerance = 2e-15;

class RealFft256 : public testing::TestWithParam<RealFft256Isa>
{
protected:
    void SetUp() override
    {
        if (!MRVInstructionSets::allows(GetParam().kind))
            GTEST_SKIP() << "this processor does not run " << GetParam().name;
        GetParam().prepare();
    }
};
} // namespace

TEST_P(RealFft256, BinsAndSamplesMatchALongDoubleDft)
{
    const RealFft256Isa& isa = GetParam();
    for (const Signal& s : signals())
    {
        SCOPED_TRACE(s.name);
        std::vector<double> bins(kN + 2, 9.0), back(kN);
        isa.forward(s.x.data(), bins.data());
        const auto exact = exactSpectrum(s.x);
        double scale = 0.0;
        for (double v : s.x)
            scale += std::abs(v);
        for (unsigned k = 0; k <= kN / 2; ++k)
        {
            EXPECT_NEAR(bins[2 * k], double(exact[k].real()), kRelativeTolerance * scale) << "bin " << k;
            EXPECT_NEAR(bins[2 * k + 1], double(exact[k].imag()), kRelativeTolerance * scale) << "bin " << k;
        }
        EXPECT_EQ(bins[1], 0.0);
        EXPECT_EQ(bins[kN + 1], 0.0);

        isa.inverse(bins.data(), back.data());
        for (unsigned n = 0; n < kN; ++n)
            EXPECT_NEAR(back[n], kN * s.x[n], kN * kRelativeTolerance * scale) << "sample " << n;
    }
}

TEST_P(RealFft256, TheInverseTakesTheEndBinsAsReal)
{
    const RealFft256Isa& isa = GetParam();
    std::vector<double> bins(kN + 2), back(kN), backFromDirty(kN);
    isa.forward(signals()[0].x.data(), bins.data());
    isa.inverse(bins.data(), back.data());
    bins[1] = 123.0;
    bins[kN + 1] = -45.0;
    isa.inverse(bins.data(), backFromDirty.data());
    EXPECT_EQ(std::memcmp(back.data(), backFromDirty.data(), kN * sizeof(double)), 0);
}

INSTANTIATE_TEST_SUITE_P(EveryIsa, RealFft256, testing::ValuesIn(mrv::accelerate::realFft256Isas()),
                         [](const testing::TestParamInfo<RealFft256Isa>& info) { return std::string(info.param.name); });
