// Throughput of the filter and table family on every back-end this processor
// runs, against plain scalar loops of the same formulas (this file is compiled
// without auto-vectorisation or contraction, so the loops stay scalar). Runs
// under DAZ/FTZ like the audio path.
//
//   vConv            float, P = 32 taps, N outputs
//   vDownsample      float, factor 2, 32 taps, N outputs
//   vBiquadProcess   double, S sections, n = 512 (per sample-section)
// vPoly and vTabi are in the SIMD suite (SimdBench.cpp).

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "MRVBackend.h"
#include "VectorBackends.h"
#include "MRVDazFtzSentry.h"

namespace
{
using mrvtest::Backend;
using mrvtest::kBackends;
using mrvtest::runsHere;

constexpr unsigned kTaps = 32;

template <class T>
std::vector<T> ramp(size_t n, T scale)
{
    std::vector<T> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = T(std::sin(double(i) * 0.37)) * scale;
    return v;
}

// The DSP engine's kind of section: a gentle low-pass, stable.
std::vector<double> sections(unsigned count)
{
    std::vector<double> c;
    for (unsigned k = 0; k < count; ++k)
        c.insert(c.end(), {0.02, 0.04, 0.02, 1.0, -1.56, 0.64});
    return c;
}

// One kernel run, either a back-end's or the scalar loop (simd null).
using Runner = void (*)(benchmark::State&, const MRVSIMD*);

void conv(benchmark::State& state, const MRVSIMD* simd)
{
    const unsigned n = unsigned(state.range(0));
    const auto a = ramp<float>(n + kTaps, 1), h = ramp<float>(kTaps, 0.1f);
    std::vector<float> o(n);
    vMRV_dazftzSentry denormals;
    for (auto _ : state)
    {
        if (simd)
            simd->vConv(a.data(), 1, h.data(), 1, o.data(), 1, n, kTaps);
        else
            for (unsigned i = 0; i < n; ++i)
            {
                float s = 0;
                for (unsigned p = 0; p < kTaps; ++p)
                    s += a[i + p] * h[p];
                o[i] = s;
            }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * n);
}

void downsample(benchmark::State& state, const MRVSIMD* simd)
{
    const unsigned n = unsigned(state.range(0));
    const auto x = ramp<float>(2 * n + kTaps, 1), h = ramp<float>(kTaps, 0.1f);
    std::vector<float> o(n);
    vMRV_dazftzSentry denormals;
    for (auto _ : state)
    {
        if (simd)
            simd->vDownsample(x.data(), 2, h.data(), kTaps, o.data(), n);
        else
            for (unsigned i = 0; i < n; ++i)
            {
                float s = 0;
                for (unsigned j = 0; j < kTaps; ++j)
                    s += x[2 * i + j] * h[j];
                o[i] = s;
            }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * n);
}

void biquad(benchmark::State& state, const MRVSIMD* simd)
{
    const unsigned n = 512, count = unsigned(state.range(0));
    auto x = ramp<double>(n, 1);
    const auto c = sections(count);
    std::vector<double> s(2 * count, 0.0);
    vMRV_dazftzSentry denormals;
    for (auto _ : state)
    {
        if (simd)
            simd->vBiquadProcess(x.data(), n, c.data(), s.data(), count);
        else
            for (unsigned i = 0; i < n; ++i)
            {
                double v = x[i];
                for (unsigned k = 0; k < count; ++k)
                {
                    const double* q = &c[6 * k];
                    const double y = q[0] * v + s[2 * k];
                    s[2 * k] = (q[1] * v + s[2 * k + 1]) - q[4] * y;
                    s[2 * k + 1] = q[2] * v - q[5] * y;
                    v = y;
                }
                x[i] = v;
            }
        benchmark::ClobberMemory();
    }
    // Items: sample-sections.
    state.SetItemsProcessed(int64_t(state.iterations()) * n * count);
}

struct Op
{
    const char* name;
    Runner run;
    std::vector<int64_t> args;
    const char* argName;
};

const Op kOps[] = {
    {"vConv/float/P32", conv, {64, 512, 4096}, "N"},
    {"vDownsample/float/D2/P32", downsample, {64, 512, 4096}, "N"},
    {"vBiquadProcess/double/n512", biquad, {1, 2, 4, 8}, "sections"},
};

std::vector<std::unique_ptr<MRVSIMD>> backends;

benchmark::internal::Benchmark* withArgs(benchmark::internal::Benchmark* bm, const Op& op)
{
    for (int64_t a : op.args)
        bm->Arg(a);
    return bm->ArgName(op.argName);
}

int registerAll()
{
    for (const Op& op : kOps)
        withArgs(benchmark::RegisterBenchmark((std::string(op.name) + "/scalar loop").c_str(), op.run, nullptr), op);
    for (const Backend& b : kBackends)
    {
        if (!runsHere(b))
            continue;
        backends.emplace_back(GetSIMDFor(b.level, b.fma));
        for (const Op& op : kOps)
            withArgs(benchmark::RegisterBenchmark((std::string(op.name) + "/" + b.name).c_str(), op.run,
                                                  static_cast<const MRVSIMD*>(backends.back().get())),
                     op);
    }
    return 0;
}

const int registered = registerAll();
} // namespace
