// The real transforms in FFTW's own layout of bins 0 … N/2: the DFT itself
// and the unnormalised Hermitian sum, the same bits whether FFTW runs on the
// caller's arrays or (for other alignments) through the set-up's work arrays,
// and nothing done for lengths the set-up does not run.

#include "Accelerate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
// Checks the real transforms that work on interleaved bins. The forward result is compared with a
// directly summed DFT, and the inverse with N times the input. Running the same data one double
// off alignment must give identical bytes, and lengths outside the set-up's range, or a null
// set-up, must leave marker values in place. Each test creates one set-up, uses it for all its
// transforms and destroys it at the end.
constexpr double kPi = 3.141592653589793;

// 64-byte aligned doubles, zeroed, with room for an offset of a few elements.
struct AlignedDoubles
{
    // The 8 spare doubles are 64 bytes, so n values still fit when they start at any offset from 0
    // to 8.
    explicit AlignedDoubles(size_t n)
        : data(static_cast<double*>(std::aligned_alloc(64, (n + 8) * sizeof(double))), std::free)
    {
        std::memset(data.get(), 0, (n + 8) * sizeof(double));
    }
    double* at(size_t offset) const { return data.get() + offset; }
    // The offset counts doubles, not bins: bins(1) starts 8 bytes in, half a complex element.
    DSPDoubleComplex* bins(size_t offset) const { return reinterpret_cast<DSPDoubleComplex*>(at(offset)); }
    // Memory from aligned_alloc must go back through std::free, hence the explicit deleter.
    std::unique_ptr<double, decltype(&std::free)> data;
};

std::vector<double> values(size_t n, double seed)
{
    std::vector<double> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = std::sin(seed * double(i + 1)) * (1.0 + 0.37 * double(i % 5));
    return v;
}

std::complex<double> dft(const std::vector<double>& x, size_t k)
{
    std::complex<double> sum;
    // The product k * i is reduced modulo the length in integers, which keeps the angle within one
    // turn and so precise. With 8 samples, k = 3 and i = 5, 15 becomes 7 and the angle is -2π·7/8.
    for (size_t i = 0; i < x.size(); ++i)
        sum += x[i] * std::polar(1.0, -2.0 * kPi * double(k * i % x.size()) / double(x.size()));
    return sum;
}
} // namespace

TEST(FourierBins, ForwardIsTheDftAndInverseTheUnnormalisedSum)
{
    const vDSP_Length maxLog2n = 10;
    FFTSetupD setup = vDSP_create_fftsetupD(maxLog2n, kFFTRadix2);
    ASSERT_NE(setup, nullptr);
    for (vDSP_Length log2n = 1; log2n <= maxLog2n; ++log2n)
    {
        SCOPED_TRACE(testing::Message() << "log2n " << log2n);
        const size_t n = size_t(1) << log2n, h = n / 2;
        const std::vector<double> x = values(n, 0.71 + double(log2n));
        // Bins 0 to n/2 are n/2 + 1 complex values, or n + 2 doubles: for n = 8, 5 bins in 10
        // doubles.
        AlignedDoubles signal(n), bins(n + 2), back(n);
        std::copy(x.begin(), x.end(), signal.at(0));
        vDSP_fft_zropD_bins(setup, signal.at(0), bins.bins(0), log2n);

        // The bound is absolute and grows with the length, since the sums do too: about 1e-9 at n
        // = 1024.
        const double tolerance = 1e-12 * double(n);
        for (size_t k = 0; k <= h; ++k)
        {
            const std::complex<double> expected = dft(x, k);
            EXPECT_NEAR(bins.bins(0)[k].real, expected.real(), tolerance) << "bin " << k;
            // The first and last bins of a real signal have no imaginary part, so exact zero is
            // expected there instead of the rounding residue that dft leaves.
            EXPECT_NEAR(bins.bins(0)[k].imag, (k == 0 || k == h) ? 0.0 : expected.imag(), tolerance) << "bin " << k;
        }
        vDSP_fft_zropD_inverse_bins(setup, bins.bins(0), back.at(0), log2n);
        for (size_t i = 0; i < n; ++i)
            EXPECT_NEAR(back.at(0)[i], double(n) * x[i], tolerance) << "sample " << i;
    }
    vDSP_destroy_fftsetupD(setup);
}

TEST(FourierBins, MisalignedArraysGiveTheSameBits)
{
    const vDSP_Length log2n = 8;
    const size_t n = 256;
    FFTSetupD setup = vDSP_create_fftsetupD(10, kFFTRadix2);
    ASSERT_NE(setup, nullptr);
    const std::vector<double> x = values(n, 0.37);

    AlignedDoubles signal(n), bins(n + 2), back(n);
    std::copy(x.begin(), x.end(), signal.at(0));
    vDSP_fft_zropD_bins(setup, signal.at(0), bins.bins(0), log2n);
    // Copied before the inverse runs, so the later comparison doesn't depend on what the inverse
    // does to its input.
    const std::vector<double> spectrum(bins.at(0), bins.at(0) + n + 2);
    vDSP_fft_zropD_inverse_bins(setup, bins.bins(0), back.at(0), log2n);

    // One element off: neither array is aligned as FFTW planned.
    AlignedDoubles otherSignal(n), otherBins(n + 2), otherBack(n);
    std::copy(x.begin(), x.end(), otherSignal.at(1));
    vDSP_fft_zropD_bins(setup, otherSignal.at(1), otherBins.bins(1), log2n);
    // Comparing bytes is stricter than comparing values: 0.0 and -0.0 would count as different.
    EXPECT_EQ(std::memcmp(otherBins.at(1), spectrum.data(), (n + 2) * sizeof(double)), 0);
    vDSP_fft_zropD_inverse_bins(setup, otherBins.bins(1), otherBack.at(1), log2n);
    EXPECT_EQ(std::memcmp(otherBack.at(1), back.at(0), n * sizeof(double)), 0);
    vDSP_destroy_fftsetupD(setup);
}

TEST(FourierBins, LengthsTheSetUpDoesNotRunLeaveTheOutputAlone)
{
    FFTSetupD setup = vDSP_create_fftsetupD(4, kFFTRadix2);
    ASSERT_NE(setup, nullptr);
    const std::vector<double> signal = values(64, 0.3);
    // The set-up covers up to 16 points, so log2n 5 is one step too long and 0 too short. The
    // arrays would hold even a 64-point transform (33 bins are 66 doubles), so a wrongly executed
    // call shows up as a changed 9.0, not as an overrun.
    std::vector<double> bins(66, 9.0), back(64, 9.0);
    auto* spectrum = reinterpret_cast<DSPDoubleComplex*>(bins.data());
    for (FFTSetupD s : {setup, FFTSetupD(nullptr)})
        for (vDSP_Length log2n : {vDSP_Length(0), vDSP_Length(5)})
        {
            vDSP_fft_zropD_bins(s, signal.data(), spectrum, log2n);
            vDSP_fft_zropD_inverse_bins(s, spectrum, back.data(), log2n);
        }
    for (double v : bins)
        EXPECT_EQ(v, 9.0);
    for (double v : back)
        EXPECT_EQ(v, 9.0);
    vDSP_destroy_fftsetupD(setup);
}
