// vDSP_conv (the dispatched kernel, and each instruction set's kernel on its
// own) against the plain loop it replaces, in the convolvers' form: unit
// strides, filter read backwards from its last tap.

#include "Accelerate.h"
#include "ConvolutionKernels.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
// Times one block of 512 outputs computed by the layer, by a plain loop and by each entry of the
// kernel table, for float and double. Every benchmark builds its own Signals before the timed
// loop, passes the address of the last tap, and rewrites the same output in each iteration.
// Throughput counts n * taps multiply-adds per iteration, so rows with different filter lengths
// can be compared directly.
template <typename T>
struct Signals
{
    // The largest index read from a is n + taps - 2: with n = 512 and 16 taps, output 511 reads
    // a[511] to a[526], inside the 528 elements.
    explicit Signals(std::size_t n, std::size_t taps) : a(n + taps), f(taps), c(n)
    {
        for (std::size_t k = 0; k < a.size(); ++k)
            a[k] = T(std::sin(0.1 * double(k)));
        for (std::size_t k = 0; k < f.size(); ++k)
            f[k] = T(1.0 / double(k + 1));
    }
    std::vector<T> a, f, c;
};

template <typename T>
void naiveConvolution(const T* a, const T* lastTap, T* c, std::size_t n, std::size_t taps)
{
    for (std::size_t k = 0; k < n; ++k)
    {
        T sum = 0;
        // p is unsigned, so it becomes ptrdiff_t before the minus sign is applied. With 16 taps, p
        // = 0 reads f[15] and p = 15 reads f[0].
        for (std::size_t p = 0; p < taps; ++p)
            sum += a[k + p] * lastTap[-std::ptrdiff_t(p)];
        c[k] = sum;
    }
}

template <typename T>
void BM_Layer(benchmark::State& state)
{
    const std::size_t n = std::size_t(state.range(0)), taps = std::size_t(state.range(1));
    Signals<T> s(n, taps);
    for (auto _ : state)
    {
        // Chosen at compile time, so the timed loop holds no branch on the type.
        if constexpr (std::is_same_v<T, float>)
            vDSP_conv(s.a.data(), 1, s.f.data() + taps - 1, -1, s.c.data(), 1, n, taps);
        else
            vDSP_convD(s.a.data(), 1, s.f.data() + taps - 1, -1, s.c.data(), 1, n, taps);
        benchmark::DoNotOptimize(s.c.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(std::int64_t(state.iterations() * n * taps));
}

template <typename T>
void BM_Naive(benchmark::State& state)
{
    const std::size_t n = std::size_t(state.range(0)), taps = std::size_t(state.range(1));
    Signals<T> s(n, taps);
    for (auto _ : state)
    {
        naiveConvolution(s.a.data(), s.f.data() + taps - 1, s.c.data(), n, taps);
        benchmark::DoNotOptimize(s.c.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(std::int64_t(state.iterations() * n * taps));
}

template <typename T>
void BM_Kernel(benchmark::State& state)
{
    const std::size_t n = std::size_t(state.range(0)), taps = std::size_t(state.range(1));
    const mrv::accelerate::ConvolutionIsa& isa = mrv::accelerate::convolutionIsas()[std::size_t(state.range(2))];
    // Has to come before the timed loop, so that a skipped row never runs instructions the
    // processor lacks.
    if (!isa.supported())
    {
        state.SkipWithError("instruction set not supported");
        return;
    }
    state.SetLabel(isa.name);
    Signals<T> s(n, taps);
    for (auto _ : state)
    {
        if constexpr (std::is_same_v<T, float>)
            isa.single(s.a.data(), 1, s.f.data() + taps - 1, -1, s.c.data(), 1, n, taps);
        else
            isa.twice(s.a.data(), 1, s.f.data() + taps - 1, -1, s.c.data(), 1, n, taps);
        benchmark::DoNotOptimize(s.c.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(std::int64_t(state.iterations() * n * taps));
}

void kernelSizes(benchmark::internal::Benchmark* b)
{
    // The table's size is read at registration, so a kernel added there gets its three rows
    // without a change here. The third argument is the index that BM_Kernel turns back into the
    // entry.
    for (std::int64_t isa = 0; isa < std::int64_t(mrv::accelerate::convolutionIsas().size()); ++isa)
        for (int taps : {16, 64, 256})
            b->Args({512, taps, isa});
}

void sizes(benchmark::internal::Benchmark* b)
{
    for (int taps : {16, 64, 256})
        b->Args({512, taps});
}
} // namespace

BENCHMARK_TEMPLATE(BM_Layer, float)->Apply(sizes);
BENCHMARK_TEMPLATE(BM_Naive, float)->Apply(sizes);
BENCHMARK_TEMPLATE(BM_Kernel, float)->Apply(kernelSizes);
BENCHMARK_TEMPLATE(BM_Layer, double)->Apply(sizes);
BENCHMARK_TEMPLATE(BM_Naive, double)->Apply(sizes);
BENCHMARK_TEMPLATE(BM_Kernel, double)->Apply(kernelSizes);
