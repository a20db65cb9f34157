// Every convolution kernel the processor supports against the plain model,
// bit for bit, with guard slots around the output; unsupported ones skip.

#include "ConvolutionKernels.h"
#include "Reference.h"
#include "StridedArray.h"

#include <gtest/gtest.h>

using mrv::accelerate::ConvolutionIsa;
using mrvtest::StridedArray;

namespace
{
// Runs each listed convolution kernel in single and then double precision and compares every
// output with a sum computed in place. The parameterised test picks a kernel set by its index in
// convolutionIsas(), skips it if the processor lacks support, and hands its two function pointers
// to checkKernel. That helper sweeps filter lengths, output lengths and both filter directions.
template <typename T>
void checkKernel(mrv::accelerate::ConvolutionKernel<T> kernel)
{
    for (vDSP_Length taps : {vDSP_Length(1), vDSP_Length(7), vDSP_Length(40)})
        for (vDSP_Length n : {vDSP_Length(3), vDSP_Length(8), vDSP_Length(63), vDSP_Length(64), vDSP_Length(65),
                              vDSP_Length(200)})
            for (vDSP_Stride fs : {1, -1})
            {
                SCOPED_TRACE(testing::Message() << "taps " << taps << " n " << n << " filter stride " << fs);
                // Output k reads signal[k] to signal[k + taps - 1], so the last index read is n +
                // taps - 2, within the n + taps samples.
                const std::vector<T> signal = mrvtest::randomSignal<T>(n + taps, unsigned(n + 1));
                const std::vector<T> filter = mrvtest::randomSignal<T>(taps, unsigned(taps + 2));
                StridedArray<T> f(filter, fs), c(n, 1);
                kernel(signal.data(), 1, f.data(), fs, c.data(), 1, n, taps);
                for (std::size_t k = 0; k < n; ++k)
                {
                    T want = 0;
                    for (std::size_t p = 0; p < taps; ++p)
                        want += signal[k + p] * filter[p];
                    // Exact equality holds only if the kernel rounds as this loop does, adding
                    // products in ascending p. A failure returns from checkKernel alone.
                    ASSERT_EQ(c[k], want) << "output " << k;
                }
                EXPECT_TRUE(c.guardsIntact());
            }
}

class ConvolutionIsaTest : public ::testing::TestWithParam<std::size_t>
{
};
} // namespace

TEST_P(ConvolutionIsaTest, MatchesThePlainSumBitForBit)
{
    const ConvolutionIsa& isa = mrv::accelerate::convolutionIsas()[GetParam()];
    if (!isa.supported())
        GTEST_SKIP() << isa.name << " is not supported by this processor";
    checkKernel<float>(isa.single);
    checkKernel<double>(isa.twice);
}

INSTANTIATE_TEST_SUITE_P(EveryIsa, ConvolutionIsaTest,
                         ::testing::Range(std::size_t(0), mrv::accelerate::convolutionIsas().size()),
                         [](const testing::TestParamInfo<std::size_t>& info)
                         { return std::string(mrv::accelerate::convolutionIsas()[info.param].name); });
