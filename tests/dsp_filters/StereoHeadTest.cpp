// The two-channel direct convolution on every back-end against a plain sum,
// for kernel lengths and call sizes around its blocks of 16 and 8 outputs;
// below AVX-512 against the per-channel path bit for bit; and its refusal of
// what it does not run (the caller then computes those outputs itself).

#include "BackendFixtures.h"
#include "FusedConvolution.h"
#include "MRVStereoHead.h"
#include "Noise.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Full-width mantissas: the plain noise's 24-bit samples multiply exactly in
// double, so fused and unfused sums would agree and the bit test see nothing.
std::vector<double> noise(size_t n, unsigned seed)
{
    mrvtest::Noise coarse(seed), fine(seed + 1000);
    std::vector<double> v(n);
    for (double& x : v)
        x = coarse.next<double>() + 0x1p-24 * fine.next<double>();
    return v;
}
} // namespace

class StereoHeadOnBackend : public mrvtest::OnEveryBackend
{
};

TEST_P(StereoHeadOnBackend, EqualsThePlainSumForTheOutputsItReports)
{
    const unsigned block = GetParam().kind == MRVBackendKind::SSE41 ? 8 : 16;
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

// A range of inputs: a partitioned convolver's head sums its own block's
// inputs and the older block's apart; an empty range gives zeros.
TEST_P(StereoHeadOnBackend, SumsOnlyTheInputsInItsRange)
{
    constexpr unsigned kLength = 128, kOutputs = 64;
    const struct
    {
        unsigned from, to;
    } ranges[] = {{0, ~0u}, {127, ~0u}, {63, ~0u}, {0, 63}, {50, 100}, {100, 101}, {300, ~0u}, {40, 40}};
    const std::vector<double> h = noise(kLength, 21);
    const std::vector<double> a[2] = {noise(kOutputs + kLength - 1, 22), noise(kOutputs + kLength - 1, 23)};
    MRVStereoHead head(kLength);
    for (const auto& range : ranges)
    {
        SCOPED_TRACE(testing::Message() << "inputs " << range.from << " to " << range.to);
        std::vector<double> c[2] = {std::vector<double>(kOutputs, 7.0), std::vector<double>(kOutputs, 7.0)};
        ASSERT_EQ(head.process(a[0].data(), a[1].data(), h.data(), kLength, c[0].data(), c[1].data(), kOutputs,
                               range.from, range.to),
                  kOutputs);
        for (unsigned ch = 0; ch < 2; ++ch)
            for (unsigned k = 0; k < kOutputs; ++k)
            {
                double expected = 0.0;
                for (unsigned p = 0; p < kLength; ++p)
                    if (k + p >= range.from && k + p < range.to)
                        expected += a[ch][k + p] * h[kLength - 1 - p];
                ASSERT_NEAR(c[ch][k], expected, 1e-12) << "channel " << ch << " output " << k;
            }
    }
}

// Below AVX-512 each output is the per-channel path's sum on the back-end.
TEST_P(StereoHeadOnBackend, IsThePerChannelConvolutionBitForBit)
{
    if (GetParam().kind == MRVBackendKind::AVX512F)
        GTEST_SKIP() << "with AVX-512F even and odd taps sum apart";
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
        {
            std::vector<double> perChannel(kOutputs);
            vDSP_convD_fused(a[ch].data(), h.data() + length - 1, perChannel.data(), kOutputs, length);
            EXPECT_EQ(c[ch], perChannel) << length << " taps, channel " << ch;
        }
    }
}

MRV_INSTANTIATE_ON_EVERY_BACKEND(StereoHeadOnBackend);

TEST(StereoHead, NewKernelIsCopiedAgain)
{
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
