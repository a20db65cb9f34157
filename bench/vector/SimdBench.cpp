// Throughput of the hot vector operations on every back-end this processor
// runs, against a plain scalar loop, for a few block sizes, aligned and one
// element off. Runs under DAZ/FTZ like the audio path.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "MRVArray.h"
#include "MRVBackend.h"
#include "BenchBackends.h"
#include "MRVDazFtzSentry.h"

namespace
{
using mrvbench::BackendChoice;
using mrvbench::kBackends;
using mrvbench::runsHere;

template <class T>
struct Buffers
{
    explicit Buffers(unsigned n) : a(n + 1, T(0.5)), b(n + 1, T(0.25)), c(n + 1, T(0.75)), o(n + 1, T(0)) {}
    MRVArray<T> a, b, c, o;
};

using Kernel = void (*)(const MRVSIMD&, const float*, const float*, const float*, float*, unsigned);

struct Op
{
    const char* name;
    unsigned bytesPerElement;
    Kernel run;
};

const Op kOps[] = {
    {"vAdd", 12, [](const MRVSIMD& k, const float* a, const float* b, const float*, float* o, unsigned n) { k.vAdd(a, b, o, n); }},
    {"vsMul", 8, [](const MRVSIMD& k, const float* a, const float*, const float*, float* o, unsigned n) { k.vsMul(a, 0.5f, o, n); }},
    {"vMulAdd", 16, [](const MRVSIMD& k, const float* a, const float* b, const float* c, float* o, unsigned n) { k.vMulAdd(a, b, c, o, n); }},
    {"vCrossfade", 16, [](const MRVSIMD& k, const float* a, const float* b, const float* c, float* o, unsigned n) { k.vCrossfade(a, b, c, o, n); }},
    {"dotProduct", 8, [](const MRVSIMD& k, const float* a, const float* b, const float*, float* o, unsigned n) { k.dotProduct(a, b, o, n); }},
};

void runOp(benchmark::State& state, const MRVSIMD* simd, Kernel kernel, unsigned bytes)
{
    const unsigned n = unsigned(state.range(0));
    const unsigned offset = unsigned(state.range(1));
    Buffers<float> buf(n);
    vMRV_dazftzSentry denormals;
    for (auto _ : state)
    {
        kernel(*simd, buf.a.data() + offset, buf.b.data() + offset, buf.c.data() + offset, buf.o.data() + offset, n);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * n);
    state.SetBytesProcessed(int64_t(state.iterations()) * n * bytes);
}

// The baseline: what a plain loop gives (compiled for the baseline target).
void scalarAdd(benchmark::State& state)
{
    const unsigned n = unsigned(state.range(0));
    Buffers<float> buf(n);
    for (auto _ : state)
    {
        for (unsigned i = 0; i < n; ++i)
            buf.o[i] = buf.a[i] + buf.b[i];
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * n);
}

// Cost of one virtual call on a tiny block.
void dispatch(benchmark::State& state)
{
    Buffers<float> buf(4);
    for (auto _ : state)
    {
        vMRV_simd->vAdd(buf.a.data(), buf.b.data(), buf.o.data(), unsigned(state.range(0)));
        benchmark::ClobberMemory();
    }
}

std::vector<std::unique_ptr<MRVSIMD>> backends;

int registerAll()
{
    for (const BackendChoice& b : kBackends)
    {
        if (!runsHere(b))
            continue;
        backends.emplace_back(GetSIMDFor(b.level, b.fma));
        for (const Op& op : kOps)
            benchmark::RegisterBenchmark((std::string(op.name) + "/float/" + b.name).c_str(), runOp, backends.back().get(),
                                         op.run, op.bytesPerElement)
                ->ArgsProduct({{64, 512, 4096}, {0, 1}})
                ->ArgNames({"n", "offset"});
    }
    benchmark::RegisterBenchmark("vAdd/float/scalar loop", scalarAdd)->Arg(64)->Arg(512)->Arg(4096)->ArgName("n");
    benchmark::RegisterBenchmark("dispatch/vAdd", dispatch)->Arg(1)->Arg(4)->ArgName("n");
    return 0;
}

const int registered = registerAll();
} // namespace
