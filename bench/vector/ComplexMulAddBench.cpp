// The partitioned convolution's hot loop: split-array complex multiply-
// accumulate (zvMulAdd, one channel) and its channel-pair form (zvMulAdd2),
// on every back-end this processor runs and as a plain scalar loop, for the
// convolution's 128 bins and larger blocks. Runs under DAZ/FTZ like the audio
// path. Bytes per complex value: 64 (zvMulAdd), 112 (zvMulAdd2).

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "MRVArray.h"
#include "MRVBackend.h"
#include "BenchBackends.h"
#include "MRVDazFtzSentry.h"
#include "ScalarComplexLoops.h"

namespace
{
using mrvbench::BackendChoice;
using mrvbench::kBackends;
using mrvbench::runsHere;

// Ten aligned arrays of small values (accumulating them for millions of
// iterations stays finite and normal).
template <class T>
struct Spectra
{
    explicit Spectra(unsigned n)
    {
        for (unsigned k = 0; k < 10; ++k)
            arrays.emplace_back(n, T(k < 6 ? 0.001 * (k + 1) : 0));
    }
    T* operator[](unsigned k) { return arrays[k].data(); }
    std::vector<MRVArray<T>> arrays;
};

// simd == nullptr: the scalar loop.
template <class T>
void mulAdd(benchmark::State& state, const MRVSIMD* simd)
{
    const unsigned n = unsigned(state.range(0));
    Spectra<T> s(n);
    vMRV_dazftzSentry denormals;
    for (auto _ : state)
    {
        if (simd)
            simd->zvMulAdd(s[0], s[1], s[2], s[3], s[6], s[7], n);
        else
            mrvbench::scalarMulAdd(s[0], s[1], s[2], s[3], s[6], s[7], n);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * n);
    state.SetBytesProcessed(int64_t(state.iterations()) * n * 8 * int64_t(sizeof(T)));
}

template <class T>
void mulAdd2(benchmark::State& state, const MRVSIMD* simd)
{
    const unsigned n = unsigned(state.range(0));
    Spectra<T> s(n);
    vMRV_dazftzSentry denormals;
    for (auto _ : state)
    {
        if (simd)
            simd->zvMulAdd2(s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7], s[8], s[9], n);
        else
            mrvbench::scalarMulAdd2(s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7], s[8], s[9], n);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * n);
    state.SetBytesProcessed(int64_t(state.iterations()) * n * 14 * int64_t(sizeof(T)));
}

std::vector<std::unique_ptr<MRVSIMD>> backends;

template <class T>
void registerFor(const char* type, const char* who, const MRVSIMD* simd)
{
    benchmark::RegisterBenchmark((std::string("zvMulAdd/") + type + "/" + who).c_str(), mulAdd<T>, simd)
        ->Arg(128)->Arg(512)->Arg(4096)->ArgName("n");
    benchmark::RegisterBenchmark((std::string("zvMulAdd2/") + type + "/" + who).c_str(), mulAdd2<T>, simd)
        ->Arg(128)->Arg(512)->Arg(4096)->ArgName("n");
}

int registerAll()
{
    registerFor<double>("double", "scalar loop", nullptr);
    registerFor<float>("float", "scalar loop", nullptr);
    for (const BackendChoice& b : kBackends)
    {
        if (!runsHere(b))
            continue;
        backends.emplace_back(GetSIMDFor(b.level, b.fma));
        registerFor<double>("double", b.name, backends.back().get());
        registerFor<float>("float", b.name, backends.back().get());
    }
    return 0;
}

const int registered = registerAll();
} // namespace
