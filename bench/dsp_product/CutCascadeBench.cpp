// The one-pass cut cascade alone: both cuts at 48 dB/oct (four sections per
// bank) on a stereo block, per call size and back-end (the cuts in turn where
// no one-pass flavour runs), against its recurrence bound. Its share of the
// product chain at small blocks makes it worth watching apart.
#include "BackendCeiling.h"
#include "MRVCutCascade.h"
#include "MRVVSButterworth.h"
#include "Noise.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr double kRate = 48000.0;
constexpr unsigned kMaxBlock = 512;

MRVAudioContext context() { return {kMaxBlock, kRate, std::make_shared<MRVResetter>(), 2}; }

// Args: samples per call; back-end.
void BM_CutCascade(benchmark::State& state)
{
    const mrvtest::BackendCeilingScope ceiling{MRVBackendKind(state.range(1))};
    if (!ceiling.runsRequested())
    {
        state.SkipWithError("this processor does not run the back-end");
        return;
    }
    const unsigned n = unsigned(state.range(0));
    MRVVSButterworth high(context(), MRVVSButterworth::lowPass), low(context(), MRVVSButterworth::highPass);
    high.design(14000.0, 8.0);
    low.design(60.0, 8.0);
    std::vector<float> signal[2] = {std::vector<float>(n), std::vector<float>(n)};
    mrvtest::Noise noise(7);
    std::vector<double> source(n);
    for (auto& channel : signal)
    {
        noise.fill(source.data(), n);
        std::copy(source.begin(), source.end(), channel.begin());
    }
    float* channels[2] = {signal[0].data(), signal[1].data()};
    for (auto _ : state)
    {
        high.processCascade(low, channels, 2, n);
        benchmark::DoNotOptimize(signal[0].data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * n);
    state.SetLabel(std::string(MRVInstructionSets::nameOf(MRVBackendKind(state.range(1))))
                   + (MRVCutCascade::flavour() != nullptr ? ", one pass" : ", in turn") + "; items = stereo frames");
}
} // namespace

BENCHMARK(BM_CutCascade)->ArgsProduct({{64, 512}, mrvtest::benchCeilingArguments()});
