#pragma once
// Radix-2 FFT set-ups and split-complex transforms, backed by FFTW3.
//
// A set-up made for log2n serves every transform of log2 length 0 … log2n.
// All FFTW plans and the set-up's work array are made when the set-up is
// created (plan creation and destruction run under one process-wide lock, as
// FFTW's planner is not thread-safe) and released with it. Executing a
// transform allocates nothing, takes no lock and makes no system call.
// A set-up runs one transform at a time (it transforms in its own work
// array); distinct set-ups may run on several threads at once. Arrays need no
// alignment, strides are any non-zero element counts, and the temporary-buffer
// argument of the "t" forms is accepted and ignored. A null set-up or a log2
// length above the set-up's makes a call do nothing.
//
// Scaling and layouts, for N = 2^log2n, H = N/2 and
// X[k] = Σ_n x[n]·e^(−2πikn/N):
// - Complex transforms (zop, zip): N split values in, N out, unnormalised both
//   ways; direction +1 computes X, −1 the sum with e^(+2πikn/N).
// - Real forward (zrip/zrop with +1): input packed as pairs, re[k] = x[2k],
//   im[k] = x[2k + 1] (k < H, as vDSP_ctoz leaves a real array); output TWICE
//   the DFT in packed form: re[0] = 2·X[0], im[0] = 2·X[N/2],
//   re[k] + i·im[k] = 2·X[k] for 1 ≤ k < H.
// - Real inverse (zrip/zrop with −1): input packed Y (re[0] = DC, im[0] =
//   Nyquist, bins 1 … H − 1); output s[n] = Σ over all N bins of the Hermitian
//   extension of Y·e^(+2πikn/N), in pairs re[k] = s[2k], im[k] = s[2k + 1]. So
//   Y = X gives N·x, and a forward-inverse round trip gives 2N·x.
// - log2n = 0: the complex transforms copy their one value; the real
//   transforms (which need N ≥ 2) do nothing.
// The input is read completely before the output is written, so the output
// may overlap it in any way; out-of-place forms leave the input untouched.

#include "AccelerateTypes.h"

struct OpaqueFFTSetup;
struct OpaqueFFTSetupD;
using FFTSetup = OpaqueFFTSetup*;
using FFTSetupD = OpaqueFFTSetupD*;

// Largest log2 length a set-up accepts: up to here every FFTW plan runs
// without allocating (larger complex plans buffer through the heap).
inline constexpr vDSP_Length kFFTMaxLog2n = 18;

// Null when the radix is not kFFTRadix2, log2n exceeds kFFTMaxLog2n or FFTW fails.
FFTSetup vDSP_create_fftsetup(vDSP_Length log2n, FFTRadix radix);
FFTSetupD vDSP_create_fftsetupD(vDSP_Length log2n, FFTRadix radix);
// Null-safe.
void vDSP_destroy_fftsetup(FFTSetup setup);
void vDSP_destroy_fftsetupD(FFTSetupD setup);

// Complex, out of place.
void vDSP_fft_zop(FFTSetup setup, const DSPSplitComplex* A, vDSP_Stride IA, const DSPSplitComplex* C,
                  vDSP_Stride IC, vDSP_Length log2n, FFTDirection direction);
void vDSP_fft_zopD(FFTSetupD setup, const DSPDoubleSplitComplex* A, vDSP_Stride IA, const DSPDoubleSplitComplex* C,
                   vDSP_Stride IC, vDSP_Length log2n, FFTDirection direction);
void vDSP_fft_zopt(FFTSetup setup, const DSPSplitComplex* A, vDSP_Stride IA, const DSPSplitComplex* C,
                   vDSP_Stride IC, const DSPSplitComplex* temp, vDSP_Length log2n, FFTDirection direction);
void vDSP_fft_zoptD(FFTSetupD setup, const DSPDoubleSplitComplex* A, vDSP_Stride IA,
                    const DSPDoubleSplitComplex* C, vDSP_Stride IC, const DSPDoubleSplitComplex* temp,
                    vDSP_Length log2n, FFTDirection direction);
// Complex, in place.
void vDSP_fft_zip(FFTSetup setup, const DSPSplitComplex* C, vDSP_Stride IC, vDSP_Length log2n,
                  FFTDirection direction);
void vDSP_fft_zipD(FFTSetupD setup, const DSPDoubleSplitComplex* C, vDSP_Stride IC, vDSP_Length log2n,
                   FFTDirection direction);
void vDSP_fft_zipt(FFTSetup setup, const DSPSplitComplex* C, vDSP_Stride IC, const DSPSplitComplex* temp,
                   vDSP_Length log2n, FFTDirection direction);
void vDSP_fft_ziptD(FFTSetupD setup, const DSPDoubleSplitComplex* C, vDSP_Stride IC,
                    const DSPDoubleSplitComplex* temp, vDSP_Length log2n, FFTDirection direction);
// Real, packed, out of place.
void vDSP_fft_zrop(FFTSetup setup, const DSPSplitComplex* A, vDSP_Stride IA, const DSPSplitComplex* C,
                   vDSP_Stride IC, vDSP_Length log2n, FFTDirection direction);
void vDSP_fft_zropD(FFTSetupD setup, const DSPDoubleSplitComplex* A, vDSP_Stride IA,
                    const DSPDoubleSplitComplex* C, vDSP_Stride IC, vDSP_Length log2n, FFTDirection direction);
void vDSP_fft_zropt(FFTSetup setup, const DSPSplitComplex* A, vDSP_Stride IA, const DSPSplitComplex* C,
                    vDSP_Stride IC, const DSPSplitComplex* temp, vDSP_Length log2n, FFTDirection direction);
void vDSP_fft_zroptD(FFTSetupD setup, const DSPDoubleSplitComplex* A, vDSP_Stride IA,
                     const DSPDoubleSplitComplex* C, vDSP_Stride IC, const DSPDoubleSplitComplex* temp,
                     vDSP_Length log2n, FFTDirection direction);
// Real, packed, in place.
void vDSP_fft_zrip(FFTSetup setup, const DSPSplitComplex* C, vDSP_Stride IC, vDSP_Length log2n,
                   FFTDirection direction);
void vDSP_fft_zripD(FFTSetupD setup, const DSPDoubleSplitComplex* C, vDSP_Stride IC, vDSP_Length log2n,
                    FFTDirection direction);
void vDSP_fft_zript(FFTSetup setup, const DSPSplitComplex* C, vDSP_Stride IC, const DSPSplitComplex* temp,
                    vDSP_Length log2n, FFTDirection direction);
void vDSP_fft_zriptD(FFTSetupD setup, const DSPDoubleSplitComplex* C, vDSP_Stride IC,
                     const DSPDoubleSplitComplex* temp, vDSP_Length log2n, FFTDirection direction);

// Real transforms straight between N = 2^log2n plain values and the packed
// split spectrum, without the vDSP_ctozD/vDSP_ztocD passes around
// vDSP_fft_zropD: the forward gives vDSP_fft_zropD's forward result (twice
// the DFT) of signal's pairs times scale, the inverse gives vDSP_fft_zropD's
// inverse of spectrum, interleaved, times scale. Bit for bit the separate
// calls followed by a multiplication when scale is a power of two. log2n ≥ 1
// (else, or with a null set-up or a length beyond it, nothing happens); the
// input is read completely before the output is written.
void vDSP_fft_zropD_real(FFTSetupD setup, const double* signal, const DSPDoubleSplitComplex* spectrum,
                         vDSP_Length log2n, double scale);
void vDSP_fft_zropD_inverse_real(FFTSetupD setup, const DSPDoubleSplitComplex* spectrum, double* signal,
                                 vDSP_Length log2n, double scale);

// Real transforms in FFTW's own layout, for spectral code that keeps its
// spectra in it: the forward writes the DFT itself, X[0] … X[N/2] (DC and
// Nyquist with their zero imaginary parts), as N/2 + 1 interleaved pairs;
// the inverse reads Y[0] … Y[N/2] (the imaginary parts of DC and Nyquist
// ignored) and writes s[n] = Σ over all N bins of the Hermitian extension of
// Y·e^(+2πikn/N), so X gives N·x, and may overwrite the bins. No scaling and
// no repacking: FFTW runs straight on the caller's arrays when both are
// aligned as fftw_malloc aligns (64 bytes always is); other arrays go through
// the set-up's work arrays with the same results. The signal must not overlap
// the bins. log2n ≥ 1 (else, or with a null set-up or a length beyond it,
// nothing happens).
void vDSP_fft_zropD_bins(FFTSetupD setup, const double* signal, DSPDoubleComplex* bins, vDSP_Length log2n);
void vDSP_fft_zropD_inverse_bins(FFTSetupD setup, DSPDoubleComplex* bins, double* signal, vDSP_Length log2n);
