// The two-channel direct convolution on every back-end that runs it against a
// plain sum, for kernel lengths and call sizes around its block of 16
// outputs; its AVX loop against a chain of scalar fused multiply-adds bit for
// bit; and its refusal of what it does not run (the caller then computes
// those outputs itself).

#include "BackendCeiling.h"
#include "BackendFixtures.h"
#include "MRVStereoHead.h"
#include "Noise.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
std::vector<double> noise(size_t n, unsigned seed)
{
    std::vector<double> v(n);
    mrvtest::Noise(seed).fill(v.data(), n);
    return v;
}
} // namespace

class StereoHeadOnBackend : public mrvtest::OnEveryBackend
{
protected:
    void SetUp() override
    {
        OnEveryBackend::SetUp();
        if (!IsSkipped() && !MRVStereoHead::isAvailable())
            GTEST_SKIP() << "the head runs where FMA does";
    }
};

TEST_P(StereoHeadOnBackend, EqualsThePlainSumForTheOutputsItReports)
{
    const unsigned block = 16;
    MRVStereoHead head(256);
    for (unsigned length : {8u, 128u, 256u})
        for (unsigned n : {7u, 8u, 15u, 16u, 64u, 70u})
        {
            SCOPED_TRACE(testing::Message() << length << " taps, " << n << " outputs");
            const std::vector<double> h = noise(length, length);
            const std::vector<double> a[2] = {noise(n + length - 1, 1), noise(n + length - 1, 2)};
            std::vector<double> c[2] = {std::vector<double>(n, 7.0), std::vector<double>(n, 7.0)};
            const unsigned done = head.process(a[0].data(), a[1].data(), h.data(), length, c[0].data(), c[1].data(), n);
            EXPECT_EQ(done, n / block * block);
            for (unsigned ch = 0; ch < 2; ++ch)
                for (unsigned k = 0; k < n; ++k)
                {
                    double expected = 0.0;
                    for (unsigned p = 0; p < length; ++p)
                        expected += a[ch][k + p] * h[length - 1 - p];
                    if (k < done)
                        ASSERT_NEAR(c[ch][k], expected, 1e-12) << "channel " << ch << " output " << k;
                    else
                        ASSERT_EQ(c[ch][k], 7.0) << "channel " << ch << " output " << k << " is the caller's";
                }
        }
}

MRV_INSTANTIATE_ON_EVERY_BACKEND(StereoHeadOnBackend);

TEST(StereoHead, TheAvxLoopIsTheFusedChainBitForBit)
{
    const mrvtest::BackendCeilingScope ceiling(MRVBackendKind::AVX2FMA);
    if (!ceiling.runsRequested())
        GTEST_SKIP() << "this processor does not run AVX2 with FMA";
    for (unsigned length : {8u, 128u})
    {
        constexpr unsigned kOutputs = 32;
        const std::vector<double> h = noise(length, 9);
        const std::vector<double> a[2] = {noise(kOutputs + length - 1, 10), noise(kOutputs + length - 1, 11)};
        std::vector<double> c[2] = {std::vector<double>(kOutputs), std::vector<double>(kOutputs)};
        MRVStereoHead head(length);
        ASSERT_EQ(head.process(a[0].data(), a[1].data(), h.data(), length, c[0].data(), c[1].data(), kOutputs),
                  kOutputs);
        for (unsigned ch = 0; ch < 2; ++ch)
            for (unsigned k = 0; k < kOutputs; ++k)
            {
                double chain = 0.0;
                for (unsigned p = 0; p < length; ++p)
                    chain = std::fma(a[ch][k + p], h[length - 1 - p], chain);
                ASSERT_EQ(c[ch][k], chain) << length << " taps, channel " << ch << ", output " << k;
            }
    }
}

TEST(StereoHead, NewKernelIsCopiedAgain)
{
    if (!MRVStereoHead::isAvailable())
        GTEST_SKIP() << "the head does not run here";
    MRVStereoHead head(128);
    const std::vector<double> a[2] = {noise(16 + 127, 1), noise(16 + 127, 2)};
    std::vector<double> h(128, 0.0), c[2] = {std::vector<double>(16), std::vector<double>(16)};
    h[127] = 1.0; // c[k] = a[k]
    head.process(a[0].data(), a[1].data(), h.data(), 128, c[0].data(), c[1].data(), 16);
    EXPECT_EQ(c[0][3], a[0][3]);
    h[127] = 0.0;
    h[126] = 2.0; // c[k] = 2 a[k + 1]
    head.process(a[0].data(), a[1].data(), h.data(), 128, c[0].data(), c[1].data(), 16);
    EXPECT_EQ(c[1][3], 2.0 * a[1][4]);
}

TEST(StereoHead, LeavesWhatItDoesNotRunToTheCaller)
{
    MRVStereoHead head(128);
    const std::vector<double> a(200, 1.0), h(136, 1.0);
    std::vector<double> c(64, 7.0);
    for (unsigned length : {0u, 12u, 136u})
        EXPECT_EQ(head.process(a.data(), a.data(), h.data(), length, c.data(), c.data(), 64), 0u) << length << " taps";
    for (double v : c)
        EXPECT_EQ(v, 7.0);
}
