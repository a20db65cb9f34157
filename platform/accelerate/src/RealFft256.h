#pragma once
// The 256-point real transforms of the bins forms (FFTW's interleaved bins
// 0 … 128, unscaled) done in AVX-512 registers: the partitioned convolvers run
// two of them per 128-sample block and channel, where FFTW's estimated plans
// use no AVX-512. The results are FFTW's to within rounding, not bit for bit.
// Any thread; pure functions of their arguments; allocate nothing.

namespace mrv::accelerate
{
// Whether the processor runs AVX-512F (with the system's support for its
// registers). Built for the baseline: it decides whether the others may run.
bool realFft256Available();

// Builds the transforms' tables; call once where realFft256Available(), off
// the audio thread, before the first transform.
void realFft256Prepare();

// 256 values to bins 0 … 128 as 258 interleaved values (the imaginary parts of
// bins 0 and 128 are 0). Only where realFft256Available(). The arrays may be
// unaligned and must not overlap.
void realFft256Forward(const double* x, double* bins);

// 258 interleaved values of bins 0 … 128 to 256 values, 256 times the inverse
// transform; the imaginary parts of bins 0 and 128 are taken as 0. Only where
// realFft256Available(). The arrays must not overlap.
void realFft256Inverse(const double* bins, double* x);
} // namespace mrv::accelerate
