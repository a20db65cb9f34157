// Cost of the product chain per stereo frame, standard and HQ, with the tone
// curve active and both cuts on (a representative, non-trivial setting), and
// at default settings (the identity fast path).
#include "HostConfigs.h"
#include "MRV0417DSP.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
void chainCost(benchmark::State& state)
{
    const bool hq = state.range(0) != 0;
    const bool toned = state.range(1) != 0;
    const unsigned block = unsigned(state.range(2));
    MRV0417DSP chain(mrvtest::hostConfig(block, 48000), hq ? 1 : 0);
    chain.reset();
    if (toned)
    {
        chain.setParameter(ParameterIndex::bassGain, 4.5f, false);
        chain.setParameter(ParameterIndex::trebleGain, -3.0f, false);
        chain.setParameter(ParameterIndex::masterAir, 40.0f, false);
        chain.setParameter(ParameterIndex::lowCutOn, 1.0f, false);
        chain.setParameter(ParameterIndex::highCutOn, 1.0f, false);
        chain.setParameter(ParameterIndex::highCutSlope, 27.0f, false);
        chain.setParameter(ParameterIndex::linearPhase, 50.0f, false);
    }
    std::vector<float> left(block, 0.1f), right(block, -0.1f), outL(block), outR(block);
    float* in[] = {left.data(), right.data()};
    float* out[] = {outL.data(), outR.data()};
    // Past the first designs and crossfades: the steady cost.
    for (int i = 0; i < 64; ++i)
    {
        chain.beginBlock();
        chain.process(in, out, nullptr, block, false);
        chain.endBlock();
    }
    for (auto _ : state)
    {
        chain.beginBlock();
        chain.process(in, out, nullptr, block, false);
        chain.endBlock();
        benchmark::DoNotOptimize(outL.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * block);
    state.SetLabel(std::string(hq ? "HQ" : "standard") + (toned ? ", toned" : ", defaults") + "; items = stereo frames");
}
} // namespace

BENCHMARK(chainCost)
    ->ArgNames({"hq", "toned", "block"})
    ->ArgsProduct({{0, 1}, {0, 1}, {64, 512}});
