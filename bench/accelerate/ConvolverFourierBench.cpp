// The partitioned convolver's transforms (256 doubles, the input half zero):
// the forward and inverse as separate layout, transform and scaling passes,
// as one pass each through the signal forms, in FFTW's own bins layout on the
// caller's arrays (what the convolver runs, per back-end: the last argument,
// an MRVBackendKind, caps the instruction sets), and raw FFTW on its own
// arrays, which bounds what any layout handling can reach.

#include "Accelerate.h"
#include "BenchCeilings.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
// Measures a 256-point real transform in both directions, each variant starting from the same test
// block. Set-ups, plans and arrays are made before the timed loop and released after it, so they
// stay out of the figures. The inverse variants first run a forward transform, untimed, to have a
// genuine spectrum to read. The three constants belong together: kN is 2 to the power kLog2n, and
// kH is half of that, the number of complex pairs in the split layout.
constexpr vDSP_Length kLog2n = 8, kN = 256, kH = 128;

std::vector<double> block()
{
    std::vector<double> x(kN, 0.0);
    for (vDSP_Length k = 0; k < kH; ++k)
        x[k] = std::sin(0.01 * double(k)) + 0.25 * std::cos(0.37 * double(k));
    return x;
}

void scale(double* x, vDSP_Length n, double s)
{
    for (vDSP_Length k = 0; k < n; ++k)
        x[k] *= s;
}

void BM_ForwardSeparatePasses(benchmark::State& state)
{
    FFTSetupD setup = vDSP_create_fftsetupD(kLog2n, kFFTRadix2);
    const std::vector<double> x = block();
    std::vector<double> re(kH), im(kH);
    const DSPDoubleSplitComplex z{re.data(), im.data()};
    for (auto _ : state)
    {
        // The stride of 2 counts doubles, so adjacent pairs are read: x[0] and x[2] go to re, x[1]
        // and x[3] to im. The transform then overwrites z, which is why this copy is repeated in
        // every iteration.
        vDSP_ctozD(reinterpret_cast<const DSPDoubleComplex*>(x.data()), 2, &z, 1, kH);
        vDSP_fft_zripD(setup, &z, 1, kLog2n, kFFTDirection_Forward);
        // The packed forward transform yields twice the mathematical DFT; halving both arrays
        // undoes that.
        scale(re.data(), kH, 0.5);
        scale(im.data(), kH, 0.5);
        benchmark::ClobberMemory();
    }
    vDSP_destroy_fftsetupD(setup);
}

void BM_ForwardSignalForm(benchmark::State& state)
{
    FFTSetupD setup = vDSP_create_fftsetupD(kLog2n, kFFTRadix2);
    const std::vector<double> x = block();
    std::vector<double> re(kH), im(kH);
    const DSPDoubleSplitComplex z{re.data(), im.data()};
    for (auto _ : state)
    {
        vDSP_fft_zropD_real(setup, x.data(), &z, kLog2n, 0.5);
        benchmark::ClobberMemory();
    }
    vDSP_destroy_fftsetupD(setup);
}

void BM_InverseSeparatePasses(benchmark::State& state)
{
    FFTSetupD setup = vDSP_create_fftsetupD(kLog2n, kFFTRadix2);
    std::vector<double> re(kH), im(kH), outRe(kH), outIm(kH), x(kN);
    const DSPDoubleSplitComplex z{re.data(), im.data()}, out{outRe.data(), outIm.data()};
    // The temporary from block() lives until the end of this statement, long enough for the call
    // to read it.
    vDSP_fft_zropD_real(setup, block().data(), &z, kLog2n, 0.5);
    for (auto _ : state)
    {
        vDSP_fft_zropD(setup, &z, 1, &out, 1, kLog2n, kFFTDirection_Inverse);
        vDSP_ztocD(&out, 1, reinterpret_cast<DSPDoubleComplex*>(x.data()), 2, kH);
        // The forward transform with 0.5 followed by the unscaled inverse returns the signal times
        // 256, so 1/256 restores it.
        scale(x.data(), kN, 1.0 / double(kN));
        benchmark::ClobberMemory();
    }
    vDSP_destroy_fftsetupD(setup);
}

void BM_InverseSignalForm(benchmark::State& state)
{
    FFTSetupD setup = vDSP_create_fftsetupD(kLog2n, kFFTRadix2);
    std::vector<double> re(kH), im(kH), x(kN);
    const DSPDoubleSplitComplex z{re.data(), im.data()};
    vDSP_fft_zropD_real(setup, block().data(), &z, kLog2n, 0.5);
    for (auto _ : state)
    {
        vDSP_fft_zropD_inverse_real(setup, &z, x.data(), kLog2n, 1.0 / double(kN));
        benchmark::ClobberMemory();
    }
    vDSP_destroy_fftsetupD(setup);
}

// Aligned arrays, so FFTW runs on them directly.
void BM_BinsForm(benchmark::State& state)
{
    const bool forward = state.range(0) != 0;
    const mrvtest::IsaCeilingScope ceiling{MRVBackendKind(state.range(1))};
    if (!ceiling.runsRequested())
    {
        state.SkipWithError("this processor does not run the back-end");
        return;
    }
    FFTSetupD setup = vDSP_create_fftsetupD(kLog2n, kFFTRadix2);
    double* signal = fftw_alloc_real(kN);
    // A real signal of 256 samples has 129 distinct bins, 0 to 128, of two doubles each: 258 = kN
    // + 2.
    double* bins = fftw_alloc_real(kN + 2);
    const std::vector<double> x = block();
    std::copy(x.begin(), x.end(), signal);
    auto* z = reinterpret_cast<DSPDoubleComplex*>(bins);
    // Fills the bins before timing; without it the inverse direction would start from
    // uninitialised memory.
    vDSP_fft_zropD_bins(setup, signal, z, kLog2n);
    for (auto _ : state)
    {
        if (forward)
            vDSP_fft_zropD_bins(setup, signal, z, kLog2n);
        else
            vDSP_fft_zropD_inverse_bins(setup, z, signal, kLog2n); // the bins' values stop mattering
        benchmark::ClobberMemory();
    }
    fftw_free(bins);
    fftw_free(signal);
    vDSP_destroy_fftsetupD(setup);
    state.SetLabel(std::string(forward ? "real to bins, " : "bins to real, ")
                   + MRVInstructionSets::nameOf(MRVBackendKind(state.range(1))));
}

void BM_FftwAlone(benchmark::State& state)
{
    const bool forward = state.range(0) != 0;
    double* real = fftw_alloc_real(kN);
    fftw_complex* spectrum = fftw_alloc_complex(kH + 1);
    const std::vector<double> x = block();
    std::copy(x.begin(), x.end(), real);
    // Needed in both directions, since running it once supplies the spectrum for the inverse.
    // FFTW_ESTIMATE plans without touching the arrays, so making the second plan leaves that
    // spectrum intact.
    fftw_plan toSpectrum = fftw_plan_dft_r2c_1d(int(kN), real, spectrum, FFTW_ESTIMATE);
    fftw_execute(toSpectrum);
    // A complex-to-real plan may destroy its input by default; preserving it lets each iteration
    // start from the same spectrum.
    fftw_plan plan = forward ? toSpectrum : fftw_plan_dft_c2r_1d(int(kN), spectrum, real, FFTW_ESTIMATE | FFTW_PRESERVE_INPUT);
    for (auto _ : state)
    {
        fftw_execute(plan);
        benchmark::ClobberMemory();
    }
    // In the forward direction both names hold the same plan, which must be destroyed only once.
    if (plan != toSpectrum)
        fftw_destroy_plan(plan);
    fftw_destroy_plan(toSpectrum);
    fftw_free(real);
    fftw_free(spectrum);
    state.SetLabel(forward ? "real to complex" : "complex to real");
}
} // namespace

BENCHMARK(BM_ForwardSeparatePasses);
BENCHMARK(BM_ForwardSignalForm);
BENCHMARK(BM_InverseSeparatePasses);
BENCHMARK(BM_InverseSignalForm);
BENCHMARK(BM_BinsForm)->ArgsProduct({{1, 0}, mrvtest::benchCeilingArguments()});
BENCHMARK(BM_FftwAlone)->Arg(1)->Arg(0);
