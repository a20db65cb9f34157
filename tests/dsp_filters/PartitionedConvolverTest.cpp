// The zero-latency partitioned convolver against a plain time-domain
// convolution, for many call patterns, channel counts and kernel lengths; the
// paths whose sums, transforms and direct head differ per instruction set on
// every back-end.

#include "BackendFixtures.h"
#include "MRVPartitionedConvolver.h"
#include "Noise.h"
#include "RealtimeSanitizer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <random>
#include <vector>

namespace
{
using Signal = std::vector<std::vector<double>>; // [channel][sample]

Signal randomSignal(unsigned channels, unsigned length, unsigned seed)
{
    mrvtest::Noise source(seed);
    Signal s(channels, std::vector<double>(length));
    for (auto& channel : s)
        source.fill(channel.data(), length);
    return s;
}

// A decaying random kernel whose last taps are still far above the skip threshold.
std::vector<double> decayingKernel(unsigned length)
{
    std::vector<double> h = mrvtest::decayingNoise(length, length);
    h[0] = 1.5; // the peak
    return h;
}

std::vector<double> naiveConvolution(const std::vector<double>& x, const std::vector<double>& h)
{
    std::vector<double> y(x.size(), 0.0);
    for (size_t m = 0; m < x.size(); ++m)
    {
        double sum = 0.0;
        const size_t taps = std::min(h.size(), m + 1);
        for (size_t k = 0; k < taps; ++k)
            sum += h[k] * x[m - k];
        y[m] = sum;
    }
    return y;
}

// Call sizes: a fixed size, or (0) a mixed pattern that never crosses more than one block boundary.
std::vector<unsigned> callSizes(unsigned pattern, unsigned total)
{
    std::vector<unsigned> sizes;
    std::mt19937 rng(pattern + total);
    const unsigned mixed[] = {1, 128, 128, 5, 64, 128, 127, 1, 128, 100, 37, 2, 128, 128, 90};
    unsigned done = 0;
    for (unsigned i = 0; done < total; ++i)
    {
        unsigned n = pattern ? pattern : mixed[i % std::size(mixed)];
        if (!pattern && i % 7 == 6)
            n = 1 + rng() % 128;
        n = std::min(n, total - done);
        sizes.push_back(n);
        done += n;
    }
    return sizes;
}

// Runs the signal through the convolver in place, call by call, at a moving offset inside the buffer.
Signal run(MRVPartitionedConvolver& conv, const Signal& x, const std::vector<unsigned>& sizes, bool realtime = false)
{
    const unsigned channels = static_cast<unsigned>(x.size());
    MRVChannelBuffer<double> buffer(channels, 256);
    Signal y(channels, std::vector<double>(x[0].size()));
    unsigned position = 0;
    unsigned call = 0;
    for (unsigned n : sizes)
    {
        const unsigned offset = (call++ * 53) % (256 - n + 1);
        for (unsigned c = 0; c < channels; ++c)
            std::copy_n(x[c].data() + position, n, buffer.getChannel(c) + offset);
        {
            const std::optional<mrvtest::RealtimeScope> scope =
                realtime ? std::optional<mrvtest::RealtimeScope>(std::in_place) : std::nullopt;
            conv.process(buffer, buffer, n, offset);
        }
        for (unsigned c = 0; c < channels; ++c)
            std::copy_n(buffer.getChannel(c) + offset, n, y[c].data() + position);
        position += n;
    }
    return y;
}

double absoluteSum(const std::vector<double>& h)
{
    double s = 0;
    for (double v : h)
        s += std::abs(v);
    return s;
}

constexpr double kThresholdDb = -144.49439791871106;
} // namespace

class PartitionedConvolverOnBackend : public mrvtest::OnEveryBackend
{
};

TEST_P(PartitionedConvolverOnBackend, MatchesNaiveConvolution)
{
    struct Case
    {
        unsigned kernelLength, channels;
        std::vector<unsigned> patterns;
    };
    const Case cases[] = {
        {2048, 1, {1, 37, 100, 128, 0}},
        {2048, 2, {37, 64, 128, 0}},
        {2048, 3, {1, 100, 128, 0}},
        {8192, 2, {37, 64, 128, 0}},
        {32768, 1, {100, 128, 0}},
    };
    for (const Case& c : cases)
    {
        const std::vector<double> h = decayingKernel(c.kernelLength);
        const unsigned total = c.kernelLength + 2000;
        const Signal x = randomSignal(c.channels, total, c.kernelLength + c.channels);
        Signal expected;
        for (const auto& channel : x)
            expected.push_back(naiveConvolution(channel, h));
        const double tolerance = 1e-11 * absoluteSum(h);

        for (unsigned pattern : c.patterns)
        {
            SCOPED_TRACE(testing::Message() << "kernel " << c.kernelLength << " channels " << c.channels
                                            << " calls of " << (pattern ? std::to_string(pattern) : "mixed"));
            MRVPartitionedConvolver conv(c.channels, c.kernelLength);
            EXPECT_TRUE(conv.isBypassed());
            conv.setKernel(h.data(), c.kernelLength, kThresholdDb);
            EXPECT_FALSE(conv.isBypassed());
            const Signal y = run(conv, x, callSizes(pattern, total));
            for (unsigned ch = 0; ch < c.channels; ++ch)
                for (unsigned m = 0; m < total; ++m)
                    ASSERT_NEAR(y[ch][m], expected[ch][m], tolerance) << "channel " << ch << " sample " << m;
        }
    }
}

TEST(PartitionedConvolver, ImpulseReproducesKernelFromFirstSample)
{
    const std::vector<double> h = decayingKernel(4096);
    for (unsigned pattern : {1u, 37u, 128u, 100u})
    {
        MRVPartitionedConvolver conv(1, 4096);
        conv.setKernel(h.data(), 4096, kThresholdDb);
        Signal x(1, std::vector<double>(4500, 0.0));
        x[0][0] = 1.0;
        const Signal y = run(conv, x, callSizes(pattern, 4500));
        for (unsigned m = 0; m < 4096; ++m)
            ASSERT_NEAR(y[0][m], h[m], 1e-13) << pattern << " " << m;
        for (unsigned m = 4096; m < 4500; ++m)
            ASSERT_NEAR(y[0][m], 0.0, 1e-13) << pattern << " " << m;
    }
}

TEST(PartitionedConvolver, NegligiblePartitionsAreSkipped)
{
    // Threshold 0 dB: a partition is used only when its absolute sum exceeds the peak tap (1.0).
    std::vector<double> h(128 * 6, 0.0);
    h[0] = 1.0;
    h[1] = 0.5;
    h[2 * 128 + 5] = -1.0;                    // sum exactly the threshold: skipped
    h[3 * 128 + 7] = -1.0 - std::ldexp(1, -40); // just above: used
    // partitions 4 and 5 all zero
    MRVPartitionedConvolver conv(1, static_cast<unsigned>(h.size()));
    conv.setKernel(h.data(), static_cast<unsigned>(h.size()), 0.0);
    EXPECT_TRUE(conv.isPartitionUsed(0));
    EXPECT_FALSE(conv.isPartitionUsed(1));
    EXPECT_FALSE(conv.isPartitionUsed(2));
    EXPECT_TRUE(conv.isPartitionUsed(3));
    EXPECT_FALSE(conv.isPartitionUsed(4));
    EXPECT_FALSE(conv.isPartitionUsed(5));

    // The output follows the kernel without the skipped partition, in calls
    // of 64 (early partitions summed two blocks at a time) and mixed ones.
    std::vector<double> used = h;
    used[2 * 128 + 5] = 0.0;
    const Signal x = randomSignal(1, 2000, 9);
    const std::vector<double> expected = naiveConvolution(x[0], used);
    for (unsigned pattern : {64u, 0u})
    {
        conv.reset();
        const Signal y = run(conv, x, callSizes(pattern, 2000));
        for (unsigned m = 0; m < 2000; ++m)
            ASSERT_NEAR(y[0][m], expected[m], 1e-12) << "calls of " << pattern << ", sample " << m;
    }
}

TEST_P(PartitionedConvolverOnBackend, PairedEarlySumsLeaveOutTheKernelsNegligibleEnds)
{
    // Twelve partitions: 0 used, 1 and 2 negligible, 3 … 7 used, 8 … 11 negligible.
    std::vector<double> h(128 * 12, 0.0);
    h[0] = 1.0;
    for (unsigned p = 3; p <= 7; ++p)
        h[p * 128 + 11 * p] = 0.5 - 0.05 * p;
    MRVPartitionedConvolver conv(2, static_cast<unsigned>(h.size()));
    conv.setKernel(h.data(), static_cast<unsigned>(h.size()), kThresholdDb);
    const Signal x = randomSignal(2, 4000, 12);
    for (unsigned pattern : {64u, 128u, 0u})
    {
        conv.reset();
        const Signal y = run(conv, x, callSizes(pattern, 4000));
        for (unsigned ch = 0; ch < 2; ++ch)
        {
            const std::vector<double> expected = naiveConvolution(x[ch], h);
            for (unsigned m = 0; m < 4000; ++m)
                ASSERT_NEAR(y[ch][m], expected[m], 1e-12)
                    << "calls of " << pattern << ", channel " << ch << ", sample " << m;
        }
    }
}

TEST(PartitionedConvolver, ResetEqualsFreshConvolver)
{
    const std::vector<double> h = decayingKernel(2048);
    MRVPartitionedConvolver used(2, 2048);
    used.setKernel(h.data(), 2048, kThresholdDb);
    run(used, randomSignal(2, 3001, 1), callSizes(37, 3001));
    used.reset();

    MRVPartitionedConvolver fresh(2, 2048);
    fresh.setKernel(h.data(), 2048, kThresholdDb);
    const Signal x = randomSignal(2, 4000, 2);
    const std::vector<unsigned> sizes = callSizes(0, 4000);
    const Signal a = run(used, x, sizes);
    const Signal b = run(fresh, x, sizes);
    for (unsigned c = 0; c < 2; ++c)
        for (unsigned m = 0; m < 4000; ++m)
            ASSERT_NEAR(a[c][m], b[c][m], 1e-13) << c << " " << m;
}

namespace
{
// Runs calls of the given sizes; a size of two or more whole blocks that
// starts on a block boundary goes through processBlocks when whole is set,
// else block by block through process().
Signal runWholeBlocks(MRVPartitionedConvolver& conv, const Signal& x, const std::vector<unsigned>& sizes, bool whole,
                      bool realtime = false)
{
    constexpr unsigned B = MRVPartitionedConvolver::kBlockSize;
    const unsigned channels = static_cast<unsigned>(x.size());
    MRVChannelBuffer<double> buffer(channels, 8 * B + 64);
    Signal y(channels, std::vector<double>(x[0].size()));
    unsigned position = 0;
    for (unsigned n : sizes)
    {
        const unsigned offset = position % 61;
        for (unsigned c = 0; c < channels; ++c)
            std::copy_n(x[c].data() + position, n, buffer.getChannel(c) + offset);
        const std::optional<mrvtest::RealtimeScope> scope =
            realtime ? std::optional<mrvtest::RealtimeScope>(std::in_place) : std::nullopt;
        if (n >= 2 * B && n % B == 0 && position % B == 0)
        {
            if (whole)
                conv.processBlocks(buffer, buffer, n / B, offset);
            else
                for (unsigned k = 0; k < n; k += B)
                    conv.process(buffer, buffer, B, offset + k);
        }
        else
            conv.process(buffer, buffer, n, offset);
        for (unsigned c = 0; c < channels; ++c)
            std::copy_n(buffer.getChannel(c) + offset, n, y[c].data() + position);
        position += n;
    }
    return y;
}

// Whole-block runs from every state the flow can be in: fresh, after partial
// blocks, after single blocks, longer than one joint sum, mixed lengths.
const std::vector<unsigned> kWholeBlockCalls = {512, 512, 37,  91,  256, 128, 64,  64,  1024, 5,  123, 640,
                                                384, 100, 28,  896, 128, 512, 256, 1,   127,  768, 512};
} // namespace

TEST_P(PartitionedConvolverOnBackend, WholeBlocksMatchOneBlockCallsAndTheNaiveSum)
{
    struct Case
    {
        unsigned kernelLength, channels;
    };
    // Two partitions, a standard and an HQ kernel, one to three channels.
    for (const Case c : {Case{256, 2}, Case{2048, 1}, Case{2048, 2}, Case{2048, 3}, Case{4096, 2}})
    {
        SCOPED_TRACE(testing::Message() << "kernel " << c.kernelLength << " channels " << c.channels);
        std::vector<double> h = decayingKernel(c.kernelLength);
        if (c.kernelLength >= 2048)
            std::fill_n(h.begin() + 3 * 128, 128, 0.0); // a skipped partition among the joint terms
        unsigned total = 0;
        for (unsigned n : kWholeBlockCalls)
            total += n;
        const Signal x = randomSignal(c.channels, total, c.kernelLength + c.channels);
        MRVPartitionedConvolver jointly(c.channels, c.kernelLength), blockwise(c.channels, c.kernelLength);
        jointly.setKernel(h.data(), c.kernelLength, kThresholdDb);
        blockwise.setKernel(h.data(), c.kernelLength, kThresholdDb);
        // The joint sums round in another order: a few units in the last place.
        const double closeTolerance = 1e-13 * absoluteSum(h), naiveTolerance = 1e-11 * absoluteSum(h);
        for (unsigned pass = 0; pass < 2; ++pass) // the second after a reset, which leaves no tail held
        {
            const Signal a = runWholeBlocks(jointly, x, kWholeBlockCalls, true);
            const Signal b = runWholeBlocks(blockwise, x, kWholeBlockCalls, false);
            for (unsigned ch = 0; ch < c.channels; ++ch)
            {
                const std::vector<double> expected = naiveConvolution(x[ch], h);
                for (unsigned m = 0; m < total; ++m)
                {
                    ASSERT_NEAR(a[ch][m], b[ch][m], closeTolerance) << "pass " << pass << " channel " << ch << " sample " << m;
                    ASSERT_NEAR(a[ch][m], expected[m], naiveTolerance) << "pass " << pass << " channel " << ch << " sample " << m;
                }
            }
            jointly.reset();
            blockwise.reset();
        }
    }
}

TEST(PartitionedConvolver, ProcessingDoesNotAllocate)
{
    if (!mrvtest::RealtimeScope::active())
        GTEST_SKIP() << "real-time sanitizer runtime not linked in this build";
    const std::vector<double> h = decayingKernel(4096);
    MRVPartitionedConvolver conv(2, 4096);
    conv.setKernel(h.data(), 4096, kThresholdDb);
    run(conv, randomSignal(2, 6000, 3), callSizes(0, 6000), true);
    {
        mrvtest::RealtimeScope scope;
        conv.reset();
    }
    run(conv, randomSignal(2, 1000, 4), callSizes(128, 1000), true);
    runWholeBlocks(conv, randomSignal(2, 9000, 5), kWholeBlockCalls, true, true);
}

MRV_INSTANTIATE_ON_EVERY_BACKEND(PartitionedConvolverOnBackend);
