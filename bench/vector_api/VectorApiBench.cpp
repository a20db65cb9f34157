// Throughput of the FFT wrappers and the biquad cascade on the active back-end.

#include <benchmark/benchmark.h>

#include <vector>

#include "MRVBiquadCascade.h"
#include "MRVFFT.h"
#include "MRVVectorAPI.h"

static void realForwardInverse(benchmark::State& state)
{
    const auto n = static_cast<unsigned int>(state.range(0));
    vMRV_FFT::Fwd_RtoC<double> forward(n);
    vMRV_FFT::Inv_CtoR<double> inverse(n);
    std::vector<double> x(n, 0.5), re(n / 2), im(n / 2);
    for (auto _ : state)
    {
        // The inverse writes back into x, so each iteration starts from the result of the one
        // before and nothing is refilled inside the timed loop.
        forward.execute(x.data(), re.data(), im.data());
        inverse.execute(re.data(), im.data(), x.data());
        benchmark::DoNotOptimize(x.data());
    }
    // An item is one real sample taken through both transforms, not one per transform.
    state.SetItemsProcessed(state.iterations() * n);
}
// Gives the sizes 64, 512, 4096 and 32768.
BENCHMARK(realForwardInverse)->RangeMultiplier(8)->Range(64, 32768);

static void biquadCascade(benchmark::State& state)
{
    const auto sections = static_cast<unsigned int>(state.range(0));
    vMRV_biquad::Vectorized<double> filter(sections);
    std::vector<double> coefficients;
    // Five values per section are laid end to end, so 4 sections hand over 20.
    for (unsigned int k = 0; k < sections; ++k)
        coefficients.insert(coefficients.end(), {0.2, 0.4, 0.2, -0.5, 0.3});
    filter.setCoefficients(sections, coefficients.data());
    std::vector<double> x(512, 0.25);
    for (auto _ : state)
    {
        filter.process(x.data(), 512);
        benchmark::DoNotOptimize(x.data());
    }
    // The section count is left out, so the rates for 1, 4 and 8 sections compare the cost of
    // whole cascades.
    state.SetItemsProcessed(state.iterations() * 512);
}
BENCHMARK(biquadCascade)->Arg(1)->Arg(4)->Arg(8);

static void butterworthResponse(benchmark::State& state)
{
    std::vector<float> f(1024), out(1024);
    // The frequencies are filled in once, ahead of the loop, so only the response is timed.
    vMRV_vLinSpace(f.data(), MRVRange<float>{20, 20000}, 1024);
    for (auto _ : state)
    {
        vMRV_vButterworthResp(1000.0f, 2.5f, false, f.data(), out.data(), 1024);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * 1024);
}
BENCHMARK(butterworthResponse);
