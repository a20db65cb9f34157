// The partitioned convolver's two hot loops against what the machine can do:
// the direct head of unaligned calls (128 taps, two channels, 64 outputs),
// per channel through vDSP_convD_fused and both channels through
// MRVStereoHead; and the spectral multiply-add of a standard (15 terms) and
// an HQ (31 terms) tail for both channels, alone and two blocks at once.
// Counters: multiply-adds per second (a complex one counts four), to hold
// against the back-end's measured peak in the vector benchmarks. Every row
// runs per back-end (the last argument, its MRVBackendKind), the
// instruction-set ceiling forcing the choice.

#include "BackendCeiling.h"
#include "FusedConvolution.h"
#include "MRVArray.h"
#include "MRVSpectralSum.h"
#include "MRVStereoHead.h"
#include "Noise.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{
constexpr unsigned kTaps = 128, kOutputs = 64, kBins = 132;

std::vector<double> noise(size_t n, unsigned seed)
{
    std::vector<double> v(n);
    mrvtest::Noise(seed).fill(v.data(), n);
    return v;
}

// The back-end of argument index; false (the row skipped) where it does not run.
bool runsBackend(benchmark::State& state, const mrvtest::BackendCeilingScope& ceiling, int index)
{
    if (!ceiling.runsRequested())
    {
        state.SkipWithError("this processor does not run the back-end");
        return false;
    }
    state.SetLabel(MRVInstructionSets::nameOf(MRVBackendKind(state.range(index))));
    return true;
}

// Args: 0 per channel, 1 both channels at once; back-end.
void BM_DirectHead(benchmark::State& state)
{
    const bool stereo = state.range(0) != 0;
    const mrvtest::BackendCeilingScope ceiling{MRVBackendKind(state.range(1))};
    if (!runsBackend(state, ceiling, 1))
        return;
    const std::vector<double> h = noise(kTaps, 1);
    const std::vector<double> a[2] = {noise(kOutputs + kTaps, 2), noise(kOutputs + kTaps, 3)};
    std::vector<double> c[2] = {std::vector<double>(kOutputs), std::vector<double>(kOutputs)};
    MRVStereoHead head(kTaps);
    for (auto _ : state)
    {
        if (stereo)
            head.process(a[0].data(), a[1].data(), h.data(), kTaps, c[0].data(), c[1].data(), kOutputs);
        else
            for (unsigned ch = 0; ch < 2; ++ch)
                vDSP_convD_fused(a[ch].data(), h.data() + kTaps - 1, c[ch].data(), kOutputs, kTaps);
        benchmark::DoNotOptimize(c[0].data());
        benchmark::DoNotOptimize(c[1].data());
    }
    state.counters["multiply_adds"] =
        benchmark::Counter(double(state.iterations()) * 2 * kTaps * kOutputs, benchmark::Counter::kIsRate);
    state.SetLabel(std::string(stereo ? "both channels at once, " : "per channel, ")
                   + MRVInstructionSets::nameOf(MRVBackendKind(state.range(1))));
}

// Args: number of terms; back-end.
void BM_SpectralSum(benchmark::State& state)
{
    const mrvtest::BackendCeilingScope ceiling{MRVBackendKind(state.range(1))};
    if (!runsBackend(state, ceiling, 1))
        return;
    const unsigned numTerms = unsigned(state.range(0));
    std::vector<MRVArray<double>> kernels, x[2];
    std::vector<MRVSpectralSum::Term> terms;
    for (unsigned t = 0; t < numTerms; ++t)
    {
        kernels.emplace_back(2 * kBins, 0.25);
        x[0].emplace_back(2 * kBins, 0.5);
        x[1].emplace_back(2 * kBins, -0.5);
    }
    for (unsigned t = 0; t < numTerms; ++t)
        terms.push_back({kernels[t].data(), {x[0][t].data(), x[1][t].data()}});
    MRVArray<double> acc0(2 * kBins, true), acc1(2 * kBins, true);
    double* const acc[2] = {acc0.data(), acc1.data()};
    for (auto _ : state)
    {
        MRVSpectralSum::accumulate(acc, 2, terms.data(), numTerms, kBins);
        benchmark::DoNotOptimize(acc0.data());
    }
    state.counters["multiply_adds"] =
        benchmark::Counter(double(state.iterations()) * 2 * numTerms * kBins * 4, benchmark::Counter::kIsRate);
}
// Args: number of terms; 0 the general joint sum, 1 the lagged one; back-end. Two
// blocks' sums at once, as one-block calls pair their early partitions:
// block 1's term t reads block 0's input of term t + 1, so each input
// spectrum serves both. Items: one block's sum.
void BM_JointSpectralSum(benchmark::State& state)
{
    const mrvtest::BackendCeilingScope ceiling{MRVBackendKind(state.range(2))};
    if (!runsBackend(state, ceiling, 2))
        return;
    if (!MRVSpectralSum::hasJoint())
    {
        state.SkipWithError("no joint sum on this back-end");
        return;
    }
    const unsigned numTerms = unsigned(state.range(0));
    const bool lagged = state.range(1) != 0;
    std::vector<MRVArray<double>> kernels, x[2];
    for (unsigned t = 0; t <= numTerms; ++t)
    {
        kernels.emplace_back(2 * kBins, 0.25);
        x[0].emplace_back(2 * kBins, 0.5);
        x[1].emplace_back(2 * kBins, -0.5);
    }
    std::vector<MRVSpectralSum::JointTerm> terms(numTerms);
    std::vector<MRVSpectralSum::Term> laggedTerms(numTerms + 1);
    for (unsigned t = 0; t < numTerms; ++t)
    {
        terms[t].h = kernels[t].data();
        for (unsigned j = 0; j < 2; ++j)
            for (unsigned c = 0; c < 2; ++c)
                terms[t].x[j][c] = x[c][t + 1 - j].data();
    }
    for (unsigned t = 0; t <= numTerms; ++t)
        laggedTerms[t] = {kernels[t].data(), {x[0][t].data(), x[1][t].data()}};
    MRVArray<double> accs[2][2] = {{MRVArray<double>(2 * kBins, true), MRVArray<double>(2 * kBins, true)},
                                   {MRVArray<double>(2 * kBins, true), MRVArray<double>(2 * kBins, true)}};
    double* const acc[MRVSpectralSum::kMaxJointBlocks][2] = {{accs[0][0].data(), accs[0][1].data()},
                                                             {accs[1][0].data(), accs[1][1].data()}};
    for (auto _ : state)
    {
        if (lagged)
            MRVSpectralSum::accumulateLagged(acc, 2, laggedTerms.data(), numTerms + 1, kBins);
        else
            MRVSpectralSum::accumulateJoint(acc, 2, 2, terms.data(), numTerms, kBins);
        benchmark::DoNotOptimize(accs[0][0].data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 2);
    state.SetLabel(std::string(lagged ? "lagged, " : "general, ")
                   + MRVInstructionSets::nameOf(MRVBackendKind(state.range(2))));
    state.counters["multiply_adds"] =
        benchmark::Counter(double(state.iterations()) * 2 * 2 * numTerms * kBins * 4, benchmark::Counter::kIsRate);
}
// Args: number of terms; back-end. Four whole blocks' tails at once, as a run
// of whole blocks sums them: block j, term t reads input j + t. Items: one
// block's sum.
void BM_WholeBlocksSpectralSum(benchmark::State& state)
{
    const mrvtest::BackendCeilingScope ceiling{MRVBackendKind(state.range(1))};
    if (!runsBackend(state, ceiling, 1))
        return;
    if (!MRVSpectralSum::hasJoint())
    {
        state.SkipWithError("no joint sum on this back-end");
        return;
    }
    constexpr unsigned kBlocks = MRVSpectralSum::kMaxJointBlocks;
    const unsigned numTerms = unsigned(state.range(0));
    std::vector<MRVArray<double>> kernels, x[2], accs;
    for (unsigned t = 0; t < numTerms; ++t)
        kernels.emplace_back(2 * kBins, 0.25);
    for (unsigned s = 0; s + 1 < numTerms + kBlocks; ++s)
    {
        x[0].emplace_back(2 * kBins, 0.5);
        x[1].emplace_back(2 * kBins, -0.5);
    }
    std::vector<MRVSpectralSum::JointTerm> terms(numTerms);
    for (unsigned t = 0; t < numTerms; ++t)
    {
        terms[t].h = kernels[t].data();
        for (unsigned j = 0; j < kBlocks; ++j)
            for (unsigned c = 0; c < 2; ++c)
                terms[t].x[j][c] = x[c][j + t].data();
    }
    for (unsigned k = 0; k < 2 * kBlocks; ++k)
        accs.emplace_back(2 * kBins, true);
    double* acc[kBlocks][2];
    for (unsigned j = 0; j < kBlocks; ++j)
        for (unsigned c = 0; c < 2; ++c)
            acc[j][c] = accs[2 * j + c].data();
    for (auto _ : state)
    {
        MRVSpectralSum::accumulateJoint(acc, kBlocks, 2, terms.data(), numTerms, kBins);
        benchmark::DoNotOptimize(accs[0].data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kBlocks);
}
} // namespace

BENCHMARK(BM_DirectHead)->ArgsProduct({{0, 1}, mrvtest::benchCeilingArguments()});
BENCHMARK(BM_SpectralSum)->ArgsProduct({{15, 31}, mrvtest::benchCeilingArguments()});
BENCHMARK(BM_JointSpectralSum)->ArgsProduct({{13, 29}, {0, 1}, mrvtest::benchCeilingArguments()});
BENCHMARK(BM_WholeBlocksSpectralSum)->ArgsProduct({{15, 31}, mrvtest::benchCeilingArguments()});
