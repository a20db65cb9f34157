// Per-block costs of the parameter value path: conversions and snapping run
// for every parameter of every audio sub-block.

#include "ParameterConversions.h"

#include <benchmark/benchmark.h>

namespace
{
void convertAndSnap(benchmark::State& state)
{
    const int index = int(state.range(0));
    float n = 0.0f;
    for (auto _ : state)
    {
        n = n >= 1.0f ? 0.0f : n + 0.001f;
        benchmark::DoNotOptimize(normalisedToPlain(index, n));
    }
}

void snapOnly(benchmark::State& state)
{
    const int index = int(state.range(0));
    float x = 0.0f;
    for (auto _ : state)
    {
        x = x > 20000.0f ? 0.0f : x + 7.3f;
        benchmark::DoNotOptimize(snapParameterValue(index, x));
    }
}
} // namespace

// 2: logarithmic frequency, 5: linear gain, 15: the Master Gain curve.
BENCHMARK(convertAndSnap)->Arg(2)->Arg(5)->Arg(15);
BENCHMARK(snapOnly)->Arg(2)->Arg(14);
