// The direct convolver against a plain sum over many calls of mixed sizes, so
// its kept samples move back to the history's start several times, and after
// a reset; two channels (the stereo loop) and one.
#include "MRVDirectConvolver.h"
#include "Noise.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
std::vector<double> noise(size_t n, unsigned seed)
{
    std::vector<double> v(n);
    mrvtest::Noise(seed).fill(v.data(), n);
    return v;
}

// y[m] = Σ over k < L of h[k]·x[m − k], x zero before its start.
double plainSum(const std::vector<double>& x, const std::vector<double>& h, size_t m)
{
    double sum = 0.0;
    for (size_t k = 0; k < h.size() && k <= m; ++k)
        sum += h[k] * x[m - k];
    return sum;
}
} // namespace

TEST(DirectConvolver, MixedCallsMatchThePlainSumAcrossHistoryMovesAndResets)
{
    constexpr unsigned kTaps = 128, kMaxCall = 128;
    const std::vector<double> h = noise(kTaps, 5);
    for (unsigned channels : {1u, 2u})
    {
        SCOPED_TRACE(testing::Message() << channels << " channels");
        MRVDirectConvolver convolver(channels, kMaxCall, kTaps);
        std::copy(h.begin(), h.end(), convolver.mKernel.mCoefficients.data());
        convolver.mKernel.mIsIdentity = 0;
        const unsigned calls[] = {64, 1, 128, 17, 64, 128, 63, 128, 128, 5, 128, 64};
        for (int round = 0; round < 2; ++round)
        {
            constexpr size_t kLength = 6000; // dozens of history moves
            const std::vector<double> x[2] = {noise(kLength, 10 + round), noise(kLength, 20 + round)};
            std::vector<double> y[2] = {std::vector<double>(kLength), std::vector<double>(kLength)};
            for (size_t start = 0, c = 0; start < kLength; ++c)
            {
                const unsigned n = unsigned(std::min<size_t>(calls[c % std::size(calls)], kLength - start));
                const double* in[2] = {x[0].data(), x[1].data()};
                double* out[2] = {y[0].data(), y[1].data()};
                convolver.process(in, out, channels, unsigned(start), n);
                start += n;
            }
            for (unsigned ch = 0; ch < channels; ++ch)
                for (size_t m = 0; m < kLength; ++m)
                    ASSERT_NEAR(y[ch][m], plainSum(x[ch], h, m), 1e-12) << "channel " << ch << " sample " << m;
            convolver.reset(); // the second round starts from silence again
        }
    }
}

// A split call: the sums over the inputs from `since` samples before the call
// on, and over the older ones, each the plain sum over its inputs, for the
// stereo loop and the tap-by-tap rest (37 outputs: 32 and 5) on one and two channels.
TEST(DirectConvolver, SplitCallsSumTheNewerAndOlderInputsApart)
{
    constexpr unsigned kTaps = 128, kCall = 37;
    const std::vector<double> h = noise(kTaps, 6);
    for (unsigned channels : {1u, 2u})
        for (unsigned since : {0u, 20u, 90u, 127u})
        {
            SCOPED_TRACE(testing::Message() << channels << " channels, since " << since);
            MRVDirectConvolver convolver(channels, kTaps, kTaps);
            std::copy(h.begin(), h.end(), convolver.mKernel.mCoefficients.data());
            convolver.mKernel.mIsIdentity = 0;
            constexpr size_t kStart = 300; // a history of noise before the split call
            const std::vector<double> x[2] = {noise(kStart + kCall, 30), noise(kStart + kCall, 31)};
            std::vector<double> newer[2] = {std::vector<double>(kStart + kCall), std::vector<double>(kStart + kCall)};
            std::vector<double> older[2] = {std::vector<double>(kCall, 7.0), std::vector<double>(kCall, 7.0)};
            const double* in[2] = {x[0].data(), x[1].data()};
            double* out[2] = {newer[0].data(), newer[1].data()};
            double* olderOut[2] = {older[0].data(), older[1].data()};
            for (size_t start = 0; start < kStart; start += 100)
                convolver.process(in, out, channels, unsigned(start), unsigned(std::min<size_t>(100, kStart - start)));
            convolver.processSplit(in, out, olderOut, channels, kStart, kCall, since);
            for (unsigned ch = 0; ch < channels; ++ch)
                for (unsigned k = 0; k < kCall; ++k)
                {
                    const size_t m = kStart + k, first = kStart - since; // the newer inputs' first
                    double expectNewer = 0.0, expectOlder = 0.0;
                    for (size_t j = 0; j < kTaps; ++j)
                        (m - j >= first ? expectNewer : expectOlder) += h[j] * x[ch][m - j];
                    ASSERT_NEAR(newer[ch][m], expectNewer, 1e-12) << "channel " << ch << " output " << k;
                    ASSERT_NEAR(older[ch][k], expectOlder, 1e-12) << "channel " << ch << " output " << k;
                }
        }
}
