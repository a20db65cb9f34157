// The fused direct convolution against a long-double sum, for output counts
// around the kernel's vector blocks (whole blocks, single vectors, a plain
// tail) and tap counts from one to the convolvers' head; where no fused
// kernel runs, against vDSP_convD bit for bit. Each fused kernel the
// processor runs against a chain of scalar fused multiply-adds, bit for bit.

#include "Accelerate.h"
#include "ConvolutionKernels.h"
#include "FusedConvolution.h"
#include "MRVInstructionSets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

// Runs the fused routine and vDSP_convD on the same data, then lets vDSP_convD_fusedActive()
// choose the check: identical bytes when it returns false, a rounding bound when it returns true.
TEST(FusedConvolution, MatchesTheExactSumOrVDSPWithout)
{
    for (vDSP_Length taps : {1u, 7u, 64u, 256u})
        for (vDSP_Length n : {0u, 1u, 7u, 8u, 63u, 64u, 65u, 128u, 200u})
        {
            SCOPED_TRACE(testing::Message() << "taps " << taps << ", n " << n);
            // Output k reads a[k] to a[k + taps - 1], so n + taps samples cover every read. The
            // extra slot in c holds 9.0 to show a write past n, and it is still there to check
            // when n is 0.
            std::vector<double> a(n + taps), f(taps), c(n + 1, 9.0), plain(n + 1, 9.0);
            for (size_t k = 0; k < a.size(); ++k)
                a[k] = std::sin(0.37 * double(k)) + 0.01 * double(k % 11);
            for (size_t k = 0; k < f.size(); ++k)
                f[k] = std::cos(0.11 * double(k)) / double(k + 1);
            // The taps are walked backwards from the last one: with 7 taps, a[k] meets f[6] and
            // a[k + 6] meets f[0].
            const double* lastTap = f.data() + taps - 1;
            vDSP_convD_fused(a.data(), lastTap, c.data(), n, taps);
            vDSP_convD(a.data(), 1, lastTap, -1, plain.data(), 1, n, taps);
            EXPECT_EQ(c[n], 9.0) << "wrote past the last output";
            if (!vDSP_convD_fusedActive())
            {
                EXPECT_EQ(std::memcmp(c.data(), plain.data(), n * sizeof(double)), 0);
                continue;
            }
            for (vDSP_Length k = 0; k < n; ++k)
            {
                long double exact = 0, magnitude = 0;
                for (vDSP_Length p = 0; p < taps; ++p)
                {
                    exact += (long double)a[k + p] * (long double)lastTap[-std::ptrdiff_t(p)];
                    magnitude += std::fabs((long double)a[k + p] * (long double)lastTap[-std::ptrdiff_t(p)]);
                }
                // Products of opposite sign can cancel, leaving a sum far smaller than its terms,
                // so the bound scales with the sum of absolute products. Each tap is allowed 2^-52
                // of that, twice double's unit roundoff.
                ASSERT_NEAR(c[k], double(exact), double(magnitude) * double(taps) * 0x1p-52) << k;
            }
        }
}

namespace
{
// The parameter is an index into fusedConvolutionIsas(); the test body and the naming lambda each
// look the entry up by it.
class FusedKernel : public testing::TestWithParam<std::size_t>
{
};
} // namespace

TEST_P(FusedKernel, IsAChainOfFusedMultiplyAddsForTheOutputsItWrites)
{
    const mrv::accelerate::FusedConvolutionIsa& isa = mrv::accelerate::fusedConvolutionIsas()[GetParam()];
    if (!isa.supported())
        GTEST_SKIP() << isa.name << " does not run here";
    for (vDSP_Length taps : {1u, 7u, 128u})
        for (vDSP_Length n : {3u, 4u, 8u, 63u, 64u, 200u})
        {
            SCOPED_TRACE(testing::Message() << "taps " << taps << ", n " << n);
            std::vector<double> a(n + taps), f(taps), c(n + 1, 9.0);
            for (size_t k = 0; k < a.size(); ++k)
                a[k] = std::sin(0.37 * double(k)) + 0.01 * double(k % 11);
            for (size_t k = 0; k < f.size(); ++k)
                f[k] = std::cos(0.11 * double(k)) / double(k + 1);
            const double* lastTap = f.data() + taps - 1;
            const vDSP_Length done = isa.kernel(a.data(), lastTap, c.data(), n, taps);
            // The kernel may stop early but must leave fewer than 8 outputs: n = 63 needs at least
            // 56 done, while n = 3 may return 0.
            EXPECT_LE(done, n);
            EXPECT_GT(done + 8, n) << "left more than a vector to the plain kernel";
            for (vDSP_Length k = 0; k < done; ++k)
            {
                // Taps are added in ascending p with one rounding per step; another order, or a
                // separate multiply and add, could round differently and fail the exact
                // comparison.
                double sum = 0.0;
                for (vDSP_Length p = 0; p < taps; ++p)
                    sum = std::fma(a[k + p], lastTap[-std::ptrdiff_t(p)], sum);
                ASSERT_EQ(c[k], sum) << "output " << k;
            }
            // The loop runs to n inclusive, so the spare slot is checked too.
            for (vDSP_Length k = done; k <= n; ++k)
                ASSERT_EQ(c[k], 9.0) << "wrote output " << k << " past its vectors";
        }
}

INSTANTIATE_TEST_SUITE_P(EveryIsa, FusedKernel,
                         testing::Range(std::size_t(0), mrv::accelerate::fusedConvolutionIsas().size()),
                         [](const testing::TestParamInfo<std::size_t>& info)
                         { return std::string(mrv::accelerate::fusedConvolutionIsas()[info.param].name); });
