// The hot loops as the DSP chain strings them together, on every back-end this
// processor runs and with the plain scalar loops. Runs under DAZ/FTZ like the
// audio path.
//
//   ConvolverTail    one 128-sample block of the partitioned convolution's tail
//                    for a channel pair: clear two accumulators, then one
//                    zvMulAdd2 per partition over P partitions, each input and
//                    kernel spectrum in its own arrays (the convolver's layout);
//                    items are complex multiply-accumulates, 112 bytes each.
//   KernelCrossfade  the FIR equaliser's kernel crossfade: two vMul and a vAdd,
//                    double, 512 bins.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "VectorBackends.h"
#include "HotLoops.h"
#include "MRVArray.h"
#include "MRVBackend.h"
#include "MRVDazFtzSentry.h"

namespace
{
using mrvtest::kBackends;
using mrvtest::runsHere;
using mrvbench::Work;

constexpr unsigned kBins = 128;

// The work area of a two-input (or output-only) loop.
Work<double> work(const double* a, const double* b, double* o)
{
    Work<double> w{};
    w.a = a, w.b = b, w.o = o;
    return w;
}

MRVArray<double> spectrum(unsigned n, double phase)
{
    MRVArray<double> s(n, 0.0);
    for (unsigned i = 0; i < n; ++i)
        s[i] = 0.01 * std::sin(phase + 0.37 * i);
    return s;
}

// P partitions of (real, imaginary) for both channels' input spectra and the
// shared kernel spectra, and the two channels' accumulators.
struct ConvolverTail
{
    explicit ConvolverTail(unsigned partitions)
    {
        for (unsigned p = 0; p < partitions; ++p)
            for (unsigned k = 0; k < 6; ++k)
                spectra.push_back(spectrum(kBins, p + 0.5 * k));
        for (unsigned k = 0; k < 4; ++k)
            accumulators.emplace_back(kBins, 0.0);
    }

    Work<double> partition(unsigned p)
    {
        const auto at = [&](unsigned k) { return spectra[6 * p + k].data(); };
        Work<double> w{};
        w.a = at(0), w.b = at(1), w.c = at(2), w.d = at(3), w.e = at(4), w.f = at(5);
        w.o = accumulators[0].data(), w.p = accumulators[1].data(), w.q = accumulators[2].data(),
        w.r = accumulators[3].data();
        return w;
    }

    std::vector<MRVArray<double>> spectra, accumulators;
};

// simd null: the scalar loops.
void convolverTail(benchmark::State& state, const MRVSIMD* simd)
{
    const unsigned partitions = unsigned(state.range(0));
    ConvolverTail tail(partitions);
    std::vector<Work<double>> perPartition;
    for (unsigned p = 0; p < partitions; ++p)
        perPartition.push_back(tail.partition(p));
    const auto& scalar = mrvbench::scalar::loops.d;
    vMRV_dazftzSentry denormals;
    for (auto _ : state)
    {
        for (auto& accumulator : tail.accumulators)
            simd ? simd->vFill(accumulator.data(), 0.0, kBins) : scalar.vFill(work(nullptr, nullptr, accumulator.data()), kBins);
        for (const Work<double>& w : perPartition)
            simd ? simd->zvMulAdd2(w.a, w.b, w.c, w.d, w.e, w.f, w.o, w.p, w.q, w.r, kBins) : scalar.zvMulAdd2(w, kBins);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * partitions * kBins * 2);
    state.SetBytesProcessed(int64_t(state.iterations()) * partitions * kBins * 112);
}

void kernelCrossfade(benchmark::State& state, const MRVSIMD* simd)
{
    constexpr unsigned n = 512;
    const MRVArray<double> from = spectrum(n, 0), to = spectrum(n, 1), fadeOut = spectrum(n, 2), fadeIn = spectrum(n, 3);
    MRVArray<double> a(n, 0.0), b(n, 0.0);
    const auto& scalar = mrvbench::scalar::loops.d;
    vMRV_dazftzSentry denormals;
    for (auto _ : state)
    {
        if (simd)
        {
            simd->vMul(from.data(), fadeOut.data(), a.data(), n);
            simd->vMul(to.data(), fadeIn.data(), b.data(), n);
            simd->vAdd(a.data(), b.data(), a.data(), n);
        }
        else
        {
            scalar.vMul(work(from.data(), fadeOut.data(), a.data()), n);
            scalar.vMul(work(to.data(), fadeIn.data(), b.data()), n);
            scalar.vAdd(work(a.data(), b.data(), a.data()), n);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * n);
    state.SetBytesProcessed(int64_t(state.iterations()) * n * 3 * 24);
}

std::vector<std::unique_ptr<MRVSIMD>> backends;

void registerFor(const std::string& who, const MRVSIMD* simd)
{
    benchmark::RegisterBenchmark(("ConvolverTail/double/" + who).c_str(), convolverTail, simd)
        ->Arg(14)->Arg(30)->Arg(62)->Arg(126)->ArgName("P");
    benchmark::RegisterBenchmark(("KernelCrossfade/double/" + who + "/n:512").c_str(), kernelCrossfade, simd);
}

int registerAll()
{
    registerFor("scalar", nullptr);
    for (const auto& choice : kBackends)
        if (runsHere(choice))
        {
            backends.emplace_back(GetSIMDFor(choice.level, choice.fma));
            registerFor(choice.name, backends.back().get());
        }
    return 0;
}

const int registered = registerAll();
} // namespace
