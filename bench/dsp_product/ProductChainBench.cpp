// Cost of the product chain per stereo frame, standard and HQ, at default
// settings (the identity fast path), with the tone curve active and both cuts
// on (a representative, non-trivial setting), and busy: every section on,
// steep cuts, linear phase and the chain working in mid/side ("Mid Only").
// Every row runs once per back-end (AVX-512 where the processor has it, AVX2
// with FMA, AVX, SSE4.1), the instruction-set ceiling forcing the choice.
#include "BackendCeiling.h"
#include "HostConfigs.h"
#include "MRV0417DSP.h"
#include "ParameterIndex.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace
{
using namespace ParameterIndex;

const std::vector<std::pair<unsigned, float>> tonedSetting{
    {bassGain, 4.5f}, {trebleGain, -3.0f}, {masterAir, 40.0f}, {lowCutOn, 1.0f},
    {highCutOn, 1.0f}, {highCutSlope, 27.0f}, {linearPhase, 50.0f},
};

const std::vector<std::pair<unsigned, float>> busySetting{
    {lowCutOn, 1.0f},   {lowCutFreq, 60.0f},     {lowCutSlope, 48.0f},
    {highCutOn, 1.0f},  {highCutFreq, 14000.0f}, {highCutSlope, 48.0f},
    {bassOn, 1.0f},     {bassFreq, 180.0f},      {bassGain, 4.5f},     {bassSlope, 70.0f},
    {trebleOn, 1.0f},   {trebleFreq, 6000.0f},   {trebleGain, -3.0f},  {trebleSlope, 30.0f},
    {masterAir, 40.0f}, {masterMix, 90.0f},      {masterGain, -1.5f},
    {processingMode, 3.0f}, // "Mid Only"
    {linearPhase, 50.0f},
};

const char* settingName(int64_t setting)
{
    return setting == 0 ? "defaults" : setting == 1 ? "toned" : "busy";
}

// Setting: 0 defaults, 1 toned, 2 busy; isa: a back-end's MRVBackendKind.
void chainCost(benchmark::State& state)
{
    const bool hq = state.range(0) != 0;
    const int64_t setting = state.range(1);
    const unsigned block = unsigned(state.range(2));
    const auto isa = MRVBackendKind(state.range(3));
    const mrvtest::BackendCeilingScope ceiling(isa);
    if (!ceiling.runsRequested())
    {
        state.SkipWithError("this processor does not run the back-end");
        return;
    }
    MRV0417DSP chain(mrvtest::hostConfig(block, 48000), hq ? 1 : 0);
    chain.reset();
    if (setting != 0)
        for (const auto& [index, plain] : setting == 1 ? tonedSetting : busySetting)
            chain.setParameter(index, plain, false);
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
    state.SetLabel(std::string(hq ? "HQ" : "standard") + ", " + settingName(setting) + ", "
                   + MRVInstructionSets::nameOf(isa) + "; items = stereo frames");
}
} // namespace

BENCHMARK(chainCost)
    ->ArgNames({"hq", "setting", "block", "isa"})
    ->ArgsProduct({{0, 1}, {0, 1, 2}, {64, 512}, mrvtest::benchCeilingArguments()});
