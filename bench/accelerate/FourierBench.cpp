// FFT execution through the layer against raw FFTW on its own arrays: the
// difference is the cost of the split and packed layouts (copying in, and
// packing with the factor 2 on the way out).

#include "Accelerate.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <cmath>
#include <vector>

namespace
{
// Times single-precision transforms of 256, 4096 and 65536 points, plus the cost of making a
// set-up. Each layer benchmark is registered next to the FFTW one that does the same kind of
// transform, so their rows can be read as pairs. The benchmarks take log2 of the length as their
// argument. The transform ones fill their input before the loop and leave allocation, planning and
// clean-up untimed; in the set-up one, creation and destruction are the work.
std::vector<float> signal(std::size_t n)
{
    std::vector<float> x(n);
    for (std::size_t k = 0; k < n; ++k)
        x[k] = std::sin(0.01f * float(k)) + 0.25f * std::cos(0.37f * float(k));
    return x;
}

// The packed real forward transform in place, as the FFT wrappers run it.
void BM_LayerRealForward(benchmark::State& state)
{
    const vDSP_Length log2n = vDSP_Length(state.range(0)), n = vDSP_Length(1) << log2n;
    FFTSetup setup = vDSP_create_fftsetup(log2n, kFFTRadix2);
    std::vector<float> x = signal(n), re(n / 2), im(n / 2);
    DSPSplitComplex z{re.data(), im.data()};
    // Even samples go to re and odd ones to im, so 256 samples fill 128 elements of each. Done
    // once before the loop, this copy is not part of the measured time.
    vDSP_ctoz(reinterpret_cast<const DSPComplex*>(x.data()), 2, &z, 1, n / 2);
    for (auto _ : state)
    {
        vDSP_fft_zrip(setup, &z, 1, log2n, kFFTDirection_Forward);
        benchmark::ClobberMemory();
    }
    vDSP_destroy_fftsetup(setup);
}

void BM_LayerRealInverse(benchmark::State& state)
{
    const vDSP_Length log2n = vDSP_Length(state.range(0)), n = vDSP_Length(1) << log2n;
    FFTSetup setup = vDSP_create_fftsetup(log2n, kFFTRadix2);
    std::vector<float> x = signal(n), re(n / 2), im(n / 2), outRe(n / 2), outIm(n / 2);
    DSPSplitComplex z{re.data(), im.data()}, out{outRe.data(), outIm.data()};
    // Here the split samples serve as the packed spectrum itself: no forward transform runs first,
    // so the output is not the signal.
    vDSP_ctoz(reinterpret_cast<const DSPComplex*>(x.data()), 2, &z, 1, n / 2);
    for (auto _ : state)
    {
        vDSP_fft_zrop(setup, &z, 1, &out, 1, log2n, kFFTDirection_Inverse);
        benchmark::ClobberMemory();
    }
    vDSP_destroy_fftsetup(setup);
}

void BM_LayerComplexForward(benchmark::State& state)
{
    const vDSP_Length log2n = vDSP_Length(state.range(0)), n = vDSP_Length(1) << log2n;
    FFTSetup setup = vDSP_create_fftsetup(log2n, kFFTRadix2);
    // A complex transform needs n values in each part, not n / 2 as in the real ones; both parts
    // hold the same signal.
    std::vector<float> re = signal(n), im = signal(n), outRe(n), outIm(n);
    DSPSplitComplex in{re.data(), im.data()}, out{outRe.data(), outIm.data()};
    for (auto _ : state)
    {
        vDSP_fft_zop(setup, &in, 1, &out, 1, log2n, kFFTDirection_Forward);
        benchmark::ClobberMemory();
    }
    vDSP_destroy_fftsetup(setup);
}

void BM_FftwRealToComplex(benchmark::State& state)
{
    const int n = 1 << state.range(0);
    float* in = fftwf_alloc_real(std::size_t(n));
    // Bins 0 to n / 2 inclusive, 129 for n = 256; the remaining ones are conjugates of these and
    // are not stored.
    fftwf_complex* out = fftwf_alloc_complex(std::size_t(n / 2 + 1));
    fftwf_plan plan = fftwf_plan_dft_r2c_1d(n, in, out, FFTW_ESTIMATE);
    const std::vector<float> x = signal(std::size_t(n));
    // Copied after planning, an order that stays right even with planner flags that overwrite the
    // arrays while measuring.
    std::copy(x.begin(), x.end(), in);
    for (auto _ : state)
    {
        fftwf_execute(plan);
        benchmark::ClobberMemory();
    }
    fftwf_destroy_plan(plan);
    fftwf_free(in);
    fftwf_free(out);
}

void BM_FftwComplexToReal(benchmark::State& state)
{
    const int n = 1 << state.range(0);
    fftwf_complex* in = fftwf_alloc_complex(std::size_t(n / 2 + 1));
    float* out = fftwf_alloc_real(std::size_t(n));
    // Complex-to-real may overwrite its input unless asked not to, and the spectrum below is
    // written once but read by every iteration.
    fftwf_plan plan = fftwf_plan_dft_c2r_1d(n, in, out, FFTW_ESTIMATE | FFTW_PRESERVE_INPUT);
    for (int k = 0; k <= n / 2; ++k)
    {
        in[k][0] = 1.0f / float(k + 1);
        in[k][1] = 0.5f / float(k + 1);
    }
    for (auto _ : state)
    {
        fftwf_execute(plan);
        benchmark::ClobberMemory();
    }
    fftwf_destroy_plan(plan);
    fftwf_free(in);
    fftwf_free(out);
}

void BM_FftwComplex(benchmark::State& state)
{
    const int n = 1 << state.range(0);
    fftwf_complex* in = fftwf_alloc_complex(std::size_t(n));
    fftwf_complex* out = fftwf_alloc_complex(std::size_t(n));
    fftwf_plan plan = fftwf_plan_dft_1d(n, in, out, FFTW_FORWARD, FFTW_ESTIMATE);
    const std::vector<float> x = signal(std::size_t(n));
    // Both parts get the same sample, which matches the input of BM_LayerComplexForward.
    for (int k = 0; k < n; ++k)
        in[k][0] = in[k][1] = x[std::size_t(k)];
    for (auto _ : state)
    {
        fftwf_execute(plan);
        benchmark::ClobberMemory();
    }
    fftwf_destroy_plan(plan);
    fftwf_free(in);
    fftwf_free(out);
}

// Creating and destroying a set-up: every length up to log2n, three plans each.
void BM_SetupLifecycle(benchmark::State& state)
{
    const vDSP_Length log2n = vDSP_Length(state.range(0));
    // The new set-up goes straight to the destroy call, so no iteration leaves one behind.
    for (auto _ : state)
        vDSP_destroy_fftsetup(vDSP_create_fftsetup(log2n, kFFTRadix2));
}

void sizes(benchmark::internal::Benchmark* b)
{
    for (int log2n : {8, 12, 16})
        b->Arg(log2n);
}
} // namespace

BENCHMARK(BM_LayerRealForward)->Apply(sizes);
BENCHMARK(BM_FftwRealToComplex)->Apply(sizes);
BENCHMARK(BM_LayerRealInverse)->Apply(sizes);
BENCHMARK(BM_FftwComplexToReal)->Apply(sizes);
BENCHMARK(BM_LayerComplexForward)->Apply(sizes);
BENCHMARK(BM_FftwComplex)->Apply(sizes);
BENCHMARK(BM_SetupLifecycle)->Apply(sizes);
