// The vForce-like functions over 1024 elements (plain loops over std math).

#include "Accelerate.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
// Runs each array function over 1024 elements and reports elements per second. Two templates take
// the function as a template argument, one for a single input and one for two, while the sine and
// cosine pair has its own benchmark because it writes two outputs. The functions take the element
// count by address, so kCount has to be an object and not a literal.
constexpr int kCount = 1024;

template <typename T>
std::vector<T> inputs()
{
    std::vector<T> x(kCount);
    // Values lie between 0.1 and 3.1, so the logarithm, square root and reciprocal square root
    // never meet zero or a negative number.
    for (int k = 0; k < kCount; ++k)
        x[std::size_t(k)] = T(0.1 + 3.0 * std::fabs(std::sin(0.7 * k)));
    return x;
}

template <typename T, void (*F)(T*, const T*, const int*)>
void BM_Unary(benchmark::State& state)
{
    const std::vector<T> x = inputs<T>();
    std::vector<T> y(kCount);
    for (auto _ : state)
    {
        F(y.data(), x.data(), &kCount);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

template <typename T, void (*F)(T*, const T*, const T*, const int*)>
void BM_Binary(benchmark::State& state)
{
    const std::vector<T> x = inputs<T>(), e(kCount, T(1.7));
    std::vector<T> y(kCount);
    for (auto _ : state)
    {
        // vForce puts the exponent before the base: vvpowf raises x to the power 1.7, so 0.1 gives
        // about 0.02. For vvatan2f the constant 1.7 is y.
        F(y.data(), e.data(), x.data(), &kCount);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

void BM_SinCos(benchmark::State& state)
{
    const std::vector<float> x = inputs<float>();
    std::vector<float> s(kCount), c(kCount);
    for (auto _ : state)
    {
        vvsincosf(s.data(), c.data(), x.data(), &kCount);
        benchmark::ClobberMemory();
    }
    // Counts input elements, so a sine and its cosine make one item.
    state.SetItemsProcessed(state.iterations() * kCount);
}
} // namespace

BENCHMARK_TEMPLATE(BM_Unary, float, vvsinf)->Name("vvsinf");
BENCHMARK_TEMPLATE(BM_Unary, float, vvcosf)->Name("vvcosf");
BENCHMARK(BM_SinCos)->Name("vvsincosf");
BENCHMARK_TEMPLATE(BM_Unary, float, vvexpf)->Name("vvexpf");
BENCHMARK_TEMPLATE(BM_Unary, float, vvlogf)->Name("vvlogf");
BENCHMARK_TEMPLATE(BM_Unary, float, vvsqrtf)->Name("vvsqrtf");
BENCHMARK_TEMPLATE(BM_Unary, float, vvrsqrtf)->Name("vvrsqrtf");
BENCHMARK_TEMPLATE(BM_Unary, float, vvatanf)->Name("vvatanf");
BENCHMARK_TEMPLATE(BM_Unary, float, vvnintf)->Name("vvnintf");
BENCHMARK_TEMPLATE(BM_Unary, float, vvfloorf)->Name("vvfloorf");
BENCHMARK_TEMPLATE(BM_Binary, float, vvpowf)->Name("vvpowf");
BENCHMARK_TEMPLATE(BM_Binary, float, vvatan2f)->Name("vvatan2f");
BENCHMARK_TEMPLATE(BM_Unary, double, vvsin)->Name("vvsin");
BENCHMARK_TEMPLATE(BM_Unary, double, vvexp)->Name("vvexp");
BENCHMARK_TEMPLATE(BM_Unary, double, vvlog)->Name("vvlog");
BENCHMARK_TEMPLATE(BM_Binary, double, vvpow)->Name("vvpow");
