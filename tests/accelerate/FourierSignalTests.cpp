// The real transforms between plain values and the packed spectrum against
// the separate calls they replace (vDSP_ctozD + vDSP_fft_zropD + a scaling
// multiplication, and vDSP_fft_zropD + vDSP_ztocD + a scaling
// multiplication): the same bits for power-of-two scales at every length,
// nothing done for lengths the set-up does not run.

#include "Accelerate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// Compares the combined real transforms, which convert, transform and scale in one call, with the
// same work done step by step. For each length and scale the forward result is checked first, and
// its spectrum then feeds both inverse paths. A second test confirms that unsupported lengths and
// a null set-up leave marker values untouched. The input is a deterministic sine with varying
// amplitude, so runs are repeatable.
std::vector<double> values(size_t n, double seed)
{
    std::vector<double> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = std::sin(seed * double(i + 1)) * (1.0 + 0.37 * double(i % 5));
    return v;
}

void multiply(std::vector<double>& v, double scale)
{
    for (double& x : v)
        x *= scale;
}
} // namespace

TEST(FourierSignal, EqualsTheSeparateCallsBitForBit)
{
    const vDSP_Length maxLog2n = 10;
    FFTSetupD setup = vDSP_create_fftsetupD(maxLog2n, kFFTRadix2);
    ASSERT_NE(setup, nullptr);
    for (vDSP_Length log2n = 1; log2n <= maxLog2n; ++log2n)
        for (double scale : {1.0, 0.5, 1.0 / double(1 << log2n), 4.0})
        {
            SCOPED_TRACE(testing::Message() << "log2n " << log2n << ", scale " << scale);
            const size_t n = size_t(1) << log2n, h = n / 2;
            const std::vector<double> signal = values(n, 0.71 + double(log2n));

            std::vector<double> re(h), im(h), expectedRe(h), expectedIm(h);
            DSPDoubleSplitComplex expected{expectedRe.data(), expectedIm.data()};
            // Stride 2 counts doubles, so consecutive pairs are read: samples x0, x1, x2, x3
            // become re = x0, x2 and im = x1, x3.
            vDSP_ctozD(reinterpret_cast<const DSPDoubleComplex*>(signal.data()), 2, &expected, 1, h);
            vDSP_fft_zropD(setup, &expected, 1, &expected, 1, log2n, kFFTDirection_Forward);
            multiply(expectedRe, scale);
            multiply(expectedIm, scale);
            // The const covers only the two pointers; the transform still writes through them into
            // re and im.
            const DSPDoubleSplitComplex spectrum{re.data(), im.data()};
            vDSP_fft_zropD_real(setup, signal.data(), &spectrum, log2n, scale);
            EXPECT_EQ(std::memcmp(re.data(), expectedRe.data(), h * sizeof(double)), 0);
            EXPECT_EQ(std::memcmp(im.data(), expectedIm.data(), h * sizeof(double)), 0);

            std::vector<double> back(n), expectedBack(n), outRe(h), outIm(h);
            const DSPDoubleSplitComplex out{outRe.data(), outIm.data()};
            // The spectrum already carries the scale from the forward step, and it is applied
            // again below. Both inverse paths start from the same values, so this does not affect
            // the comparison.
            vDSP_fft_zropD(setup, &spectrum, 1, &out, 1, log2n, kFFTDirection_Inverse);
            vDSP_ztocD(&out, 1, reinterpret_cast<DSPDoubleComplex*>(expectedBack.data()), 2, h);
            multiply(expectedBack, scale);
            vDSP_fft_zropD_inverse_real(setup, &spectrum, back.data(), log2n, scale);
            EXPECT_EQ(std::memcmp(back.data(), expectedBack.data(), n * sizeof(double)), 0);
            // The spectrum is only read.
            EXPECT_EQ(std::memcmp(re.data(), expectedRe.data(), h * sizeof(double)), 0);
        }
    vDSP_destroy_fftsetupD(setup);
}

TEST(FourierSignal, LengthsTheSetUpDoesNotRunLeaveTheOutputAlone)
{
    FFTSetupD setup = vDSP_create_fftsetupD(4, kFFTRadix2);
    ASSERT_NE(setup, nullptr);
    const std::vector<double> signal = values(64, 0.3);
    // Sized for 64 points, while the longest length requested is 32, so an unwanted write would
    // land inside the arrays and be seen as a lost 9.0.
    std::vector<double> re(32, 9.0), im(32, 9.0), back(64, 9.0);
    const DSPDoubleSplitComplex spectrum{re.data(), im.data()};
    for (FFTSetupD s : {setup, FFTSetupD(nullptr)})
        for (vDSP_Length log2n : {vDSP_Length(0), vDSP_Length(5)})
        {
            vDSP_fft_zropD_real(s, signal.data(), &spectrum, log2n, 1.0);
            vDSP_fft_zropD_inverse_real(s, &spectrum, back.data(), log2n, 1.0);
        }
    for (double v : re)
        EXPECT_EQ(v, 9.0);
    for (double v : back)
        EXPECT_EQ(v, 9.0);
    vDSP_destroy_fftsetupD(setup);
}
