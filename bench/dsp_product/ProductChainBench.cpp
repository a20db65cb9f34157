// Cost of the product chain per stereo frame, standard and HQ, with the tone
// curve active and both cuts on (a representative, non-trivial setting), and
// at default settings (the identity fast path).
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
    MRVAbstractDSP::HostConfig config;
    config.maxBlockSize = int(block);
    config.sampleRate = 48000;
    config.numInputChannels = config.numOutputChannels = 2;
    MRV0417DSP chain(config, hq ? 1 : 0);
    chain.reset();
    if (toned)
    {
        chain.setParameter(MRV0417DSP::bassGain, 4.5f, false);
        chain.setParameter(MRV0417DSP::trebleGain, -3.0f, false);
        chain.setParameter(MRV0417DSP::masterAir, 40.0f, false);
        chain.setParameter(MRV0417DSP::lowCutOn, 1.0f, false);
        chain.setParameter(MRV0417DSP::highCutOn, 1.0f, false);
        chain.setParameter(MRV0417DSP::highCutSlope, 27.0f, false);
        chain.setParameter(MRV0417DSP::linearPhase, 50.0f, false);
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
