// The filter blocks on every vector back-end this processor runs, each
// against a plain model: the block convolver's FFT path, the partitioned
// convolver with an odd channel, and the sample-rate converter's decimating
// and polyphase paths.

#include "BackendFixtures.h"
#include "MRVFFTConvolver.h"
#include "MRVPartitionedConvolver.h"
#include "MRVSRC.h"
#include "Noise.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
using FilterBackends = mrvtest::OnEveryBackend;

using mrvtest::noise;
} // namespace

TEST_P(FilterBackends, BlockConvolverFFTPath)
{
    const unsigned k = 100, n = 300;
    std::vector<double> h = noise<double>(k, 1);
    for (double& v : h)
        v /= 50.0;
    const std::vector<double> in = noise<double>(n + k - 1, 2);
    MRVFFTConvolver<double> conv(k);
    conv.setKernel(h.data(), k, true);
    std::vector<double> out(n);
    conv.processFFT(in.data(), out.data(), n);
    for (unsigned j = 0; j < n; ++j)
    {
        double expected = 0;
        for (unsigned u = 0; u < k; ++u)
            expected += in[j + u] * h[u];
        ASSERT_NEAR(out[j], expected, 1e-12) << j;
    }
}

TEST_P(FilterBackends, PartitionedConvolverWithOddChannel)
{
    const unsigned length = 1024, channels = 3, total = 2500;
    std::vector<double> h = noise<double>(length, 3);
    for (unsigned i = 0; i < length; ++i)
        h[i] *= std::exp(-4.0 * i / length);
    std::vector<std::vector<double>> x(channels);
    for (unsigned c = 0; c < channels; ++c)
        x[c] = noise<double>(total, 10 + c);

    MRVPartitionedConvolver conv(channels, length);
    conv.setKernel(h.data(), length, -144.49439791871106);
    MRVChannelBuffer<double> buffer(channels, 128);
    const unsigned pattern[] = {128, 128, 37, 91, 128, 1, 127, 128};
    for (unsigned position = 0, call = 0; position < total; ++call)
    {
        const unsigned n = std::min(pattern[call % std::size(pattern)], total - position);
        for (unsigned c = 0; c < channels; ++c)
            std::copy_n(x[c].data() + position, n, buffer.getChannel(c));
        conv.process(buffer, buffer, n, 0);
        for (unsigned c = 0; c < channels; ++c)
            for (unsigned i = 0; i < n; ++i)
            {
                const unsigned m = position + i;
                double expected = 0;
                for (unsigned t = 0; t <= std::min(m, length - 1); ++t)
                    expected += h[t] * x[c][m - t];
                ASSERT_NEAR(buffer.getChannel(c)[i], expected, 1e-10) << c << " " << m;
            }
        position += n;
    }
}

// Output j of the decimator filters the stored stream (N zeros, then the input)
// from j R on with the stored taps; the rational converter's output k takes
// every L-th tap from phase L ceil(kM/L) - kM, floor((N - phase) / L) of them.
TEST_P(FilterBackends, SampleRateConverterPaths)
{
    struct Case
    {
        double source, dest;
        unsigned quality, channels;
    };
    for (const Case c : {Case{96000, 48000, 7, 3}, Case{44100, 48000, 7, 2}})
    {
        SCOPED_TRACE(testing::Message() << c.source << " -> " << c.dest);
        const unsigned block = 256;
        MRVSRC<double> src;
        ASSERT_EQ(src.setup(&block, nullptr, c.channels, c.quality, 0, c.source, c.dest), 0);
        const unsigned taps = src.mFilter.length;
        const unsigned blocks = 12;
        std::vector<std::vector<double>> stream(c.channels, std::vector<double>(src.mPerPhaseLength, 0.0));
        std::vector<std::vector<double>> produced(c.channels);
        MRVChannelBuffer<float> in(c.channels, block), out(c.channels, src.mDestCapacity);
        for (unsigned b = 0; b < blocks; ++b)
        {
            for (unsigned ch = 0; ch < c.channels; ++ch)
            {
                const std::vector<double> v = noise<double>(block, 100 * b + ch);
                for (unsigned i = 0; i < block; ++i)
                {
                    in.getChannel(ch)[i] = float(v[i]);
                    stream[ch].push_back(double(float(v[i])));
                }
            }
            unsigned count = 0;
            src.processSrc(in, block, out, &count);
            for (unsigned ch = 0; ch < c.channels; ++ch)
                produced[ch].insert(produced[ch].end(), out.getChannel(ch), out.getChannel(ch) + count);
        }
        ASSERT_GT(produced[0].size(), 100u);
        for (unsigned ch = 0; ch < c.channels; ++ch)
            for (size_t k = 0; k < produced[ch].size(); ++k)
            {
                double expected = 0;
                if (src.mPlan.fractional)
                {
                    const uint64_t L = src.mPlan.L, M = src.mPlan.M;
                    const uint64_t u = (k * M + L - 1) / L;
                    const uint64_t phase = L * u - k * M;
                    const uint64_t branchTaps = (taps - phase) / L; // whole branch periods only
                    for (uint64_t t = 0; t < branchTaps; ++t)
                        expected += stream[ch][u + t] * src.mCoefficients[phase + t * L];
                }
                else
                {
                    for (unsigned t = 0; t < taps; ++t)
                        expected += stream[ch][2 * k + t] * src.mCoefficients[t];
                }
                ASSERT_NEAR(produced[ch][k], expected, 1e-6) << ch << " " << k;
            }
    }
}

MRV_INSTANTIATE_ON_EVERY_BACKEND(FilterBackends);
