// Cost of the zero-latency partitioned convolver in ns per sample per channel,
// over kernel lengths and call sizes, with the worst single call beside the
// mean; and the two parts of its cost model: one 256-point real FFT and the
// complex multiply-accumulate of one 128-bin partition.

#include "Accelerate.h"
#include "MRVBackend.h"
#include "MRVFFT.h"
#include "MRVPartitionedConvolver.h"
#include "Noise.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

namespace
{
constexpr unsigned kChannels = 2;

// Args: kernel length, call size. Calls longer than a block are split at block
// boundaries, as the equaliser does.
void BM_PartitionedConvolver(benchmark::State& state)
{
    const auto kernelLength = static_cast<unsigned>(state.range(0));
    const auto callSize = static_cast<unsigned>(state.range(1));
    MRVPartitionedConvolver conv(kChannels, kernelLength);
    const std::vector<double> h = mrvtest::decayingNoise(kernelLength, kernelLength);
    conv.setKernel(h.data(), kernelLength, -144.49439791871106);

    MRVChannelBuffer<double> buffer(kChannels, callSize);
    mrvtest::Noise source(1);
    for (unsigned c = 0; c < kChannels; ++c)
        source.fill(buffer.getChannel(c), callSize);

    unsigned position = 0;
    double worst = 0.0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        for (unsigned done = 0; done < callSize;)
        {
            const unsigned n = std::min(callSize - done, MRVPartitionedConvolver::kBlockSize -
                                                             position % MRVPartitionedConvolver::kBlockSize);
            conv.process(buffer, buffer, n, done);
            done += n;
            position += n;
        }
        const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
        worst = std::max(worst, ns);
        benchmark::DoNotOptimize(buffer.getChannel(0)[0]);
    }
    const double samples = double(state.iterations()) * callSize * kChannels;
    state.counters["ns_per_sample_ch"] =
        benchmark::Counter(samples, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["worst_call_ns"] = worst;
    state.counters["partitions"] = conv.getNumPartitions();
}

void convolverArgs(benchmark::internal::Benchmark* b)
{
    for (int kernel : {2048, 4096, 8192, 16384, 32768})
        for (int call : {1, 16, 37, 64, 100, 128, 256, 512, 1024})
            b->Args({kernel, call});
}
BENCHMARK(BM_PartitionedConvolver)->Apply(convolverArgs);

// One forward and one inverse 256-point real FFT with packing, per channel and block.
void BM_FFT256RoundTrip(benchmark::State& state)
{
    vMRV_FFT::FFTData<vMRV_FFT::Real, double> plan(256);
    std::vector<double> x(256, 0.25), re(128), im(128);
    const DSPDoubleSplitComplex split{re.data(), im.data()};
    for (auto _ : state)
    {
        vDSP_ctozD(reinterpret_cast<const DSPDoubleComplex*>(x.data()), 2, &split, 1, 128);
        vDSP_fft_zripD(plan.mSetup, &split, 1, 8, kFFTDirection_Forward);
        vDSP_fft_zripD(plan.mSetup, &split, 1, 8, kFFTDirection_Inverse);
        vDSP_ztocD(&split, 1, reinterpret_cast<DSPDoubleComplex*>(x.data()), 2, 128);
        vMRV_simd->vsMul(x.data(), 1.0 / 512.0, x.data(), 256);
        benchmark::DoNotOptimize(x[0]);
    }
}
BENCHMARK(BM_FFT256RoundTrip);

// Multiply-accumulate of one 128-bin partition into two channels' accumulators.
void BM_PartitionMulAdd2(benchmark::State& state)
{
    std::vector<double> a(128, 0.5), b(128, 0.25), h(128, 0.125), acc(128, 0.0);
    std::vector<double> acc2(128, 0.0), acc3(128, 0.0), acc4(128, 0.0);
    for (auto _ : state)
    {
        vMRV_simd->zvMulAdd2(a.data(), b.data(), a.data(), b.data(), h.data(), h.data(), acc.data(), acc2.data(),
                             acc3.data(), acc4.data(), 128);
        benchmark::DoNotOptimize(acc[0]);
    }
}
BENCHMARK(BM_PartitionMulAdd2);
} // namespace
