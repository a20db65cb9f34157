#pragma once
// vDSP-like array routines. Float form and double form (name + "D"). Element k
// of an argument A with stride IA is A[k·IA]; strides may be negative. Scalars
// are passed by address. Unless a routine says otherwise the output may be one
// of the inputs (same pointer, same stride); other overlaps are not supported.

#include "AccelerateTypes.h"

// ---- Reductions ---------------------------------------------------------------
// For N = 0: max → −inf, min → +inf, max magnitude → 0, mean → 0, rms → 0, sum → 0.
// NaN elements never win a comparison.
void vDSP_maxv(const float* A, vDSP_Stride IA, float* C, vDSP_Length N);
void vDSP_maxvD(const double* A, vDSP_Stride IA, double* C, vDSP_Length N);
void vDSP_minv(const float* A, vDSP_Stride IA, float* C, vDSP_Length N);
void vDSP_minvD(const double* A, vDSP_Stride IA, double* C, vDSP_Length N);
void vDSP_maxmgv(const float* A, vDSP_Stride IA, float* C, vDSP_Length N);
void vDSP_maxmgvD(const double* A, vDSP_Stride IA, double* C, vDSP_Length N);
// C = Σ A / N
void vDSP_meanv(const float* A, vDSP_Stride IA, float* C, vDSP_Length N);
void vDSP_meanvD(const double* A, vDSP_Stride IA, double* C, vDSP_Length N);
// C = sqrt(Σ A² / N)
void vDSP_rmsqv(const float* A, vDSP_Stride IA, float* C, vDSP_Length N);
void vDSP_rmsqvD(const double* A, vDSP_Stride IA, double* C, vDSP_Length N);
// C = Σ A
void vDSP_sve(const float* A, vDSP_Stride IA, float* C, vDSP_Length N);
void vDSP_sveD(const double* A, vDSP_Stride IA, double* C, vDSP_Length N);

// Searches: the extreme value and the offset of its FIRST occurrence in scan
// order, reported as k·IA (a signed element offset: negative for a negative
// stride, so a backward scan from &a[n − 1] finds the last occurrence at
// n − 1 + *I). maxmgvi reports the magnitude. N = 0 gives −inf (+inf for minvi,
// 0 for maxmgvi) and offset 0.
void vDSP_maxvi(const float* A, vDSP_Stride IA, float* C, vDSP_Stride* I, vDSP_Length N);
void vDSP_maxviD(const double* A, vDSP_Stride IA, double* C, vDSP_Stride* I, vDSP_Length N);
void vDSP_maxmgvi(const float* A, vDSP_Stride IA, float* C, vDSP_Stride* I, vDSP_Length N);
void vDSP_maxmgviD(const double* A, vDSP_Stride IA, double* C, vDSP_Stride* I, vDSP_Length N);
void vDSP_minvi(const float* A, vDSP_Stride IA, float* C, vDSP_Stride* I, vDSP_Length N);
void vDSP_minviD(const double* A, vDSP_Stride IA, double* C, vDSP_Stride* I, vDSP_Length N);

// ---- Element-wise arithmetic --------------------------------------------------
// C = |A|
void vDSP_vabs(const float* A, vDSP_Stride IA, float* C, vDSP_Stride IC, vDSP_Length N);
void vDSP_vabsD(const double* A, vDSP_Stride IA, double* C, vDSP_Stride IC, vDSP_Length N);
// C = −A
void vDSP_vneg(const float* A, vDSP_Stride IA, float* C, vDSP_Stride IC, vDSP_Length N);
void vDSP_vnegD(const double* A, vDSP_Stride IA, double* C, vDSP_Stride IC, vDSP_Length N);
// C = A + B
void vDSP_vadd(const float* A, vDSP_Stride IA, const float* B, vDSP_Stride IB, float* C, vDSP_Stride IC,
               vDSP_Length N);
void vDSP_vaddD(const double* A, vDSP_Stride IA, const double* B, vDSP_Stride IB, double* C, vDSP_Stride IC,
                vDSP_Length N);
void vDSP_vaddi(const int* A, vDSP_Stride IA, const int* B, vDSP_Stride IB, int* C, vDSP_Stride IC,
                vDSP_Length N);
// C = A − B. Note the order: the SUBTRAHEND B comes first.
void vDSP_vsub(const float* B, vDSP_Stride IB, const float* A, vDSP_Stride IA, float* C, vDSP_Stride IC,
               vDSP_Length N);
void vDSP_vsubD(const double* B, vDSP_Stride IB, const double* A, vDSP_Stride IA, double* C, vDSP_Stride IC,
                vDSP_Length N);
// C = A + *B
void vDSP_vsadd(const float* A, vDSP_Stride IA, const float* B, float* C, vDSP_Stride IC, vDSP_Length N);
void vDSP_vsaddD(const double* A, vDSP_Stride IA, const double* B, double* C, vDSP_Stride IC, vDSP_Length N);
// C = A / B. Note the order: the DIVISOR B comes first.
void vDSP_vdiv(const float* B, vDSP_Stride IB, const float* A, vDSP_Stride IA, float* C, vDSP_Stride IC,
               vDSP_Length N);
void vDSP_vdivD(const double* B, vDSP_Stride IB, const double* A, vDSP_Stride IA, double* C, vDSP_Stride IC,
                vDSP_Length N);
// C = A / *B
void vDSP_vsdiv(const float* A, vDSP_Stride IA, const float* B, float* C, vDSP_Stride IC, vDSP_Length N);
void vDSP_vsdivD(const double* A, vDSP_Stride IA, const double* B, double* C, vDSP_Stride IC, vDSP_Length N);
// C = max(A, B), min(A, B), max(|A|, |B|), sqrt(A² + B²)
void vDSP_vmax(const float* A, vDSP_Stride IA, const float* B, vDSP_Stride IB, float* C, vDSP_Stride IC,
               vDSP_Length N);
void vDSP_vmaxD(const double* A, vDSP_Stride IA, const double* B, vDSP_Stride IB, double* C, vDSP_Stride IC,
                vDSP_Length N);
void vDSP_vmin(const float* A, vDSP_Stride IA, const float* B, vDSP_Stride IB, float* C, vDSP_Stride IC,
               vDSP_Length N);
void vDSP_vminD(const double* A, vDSP_Stride IA, const double* B, vDSP_Stride IB, double* C, vDSP_Stride IC,
                vDSP_Length N);
void vDSP_vmaxmg(const float* A, vDSP_Stride IA, const float* B, vDSP_Stride IB, float* C, vDSP_Stride IC,
                 vDSP_Length N);
void vDSP_vmaxmgD(const double* A, vDSP_Stride IA, const double* B, vDSP_Stride IB, double* C, vDSP_Stride IC,
                  vDSP_Length N);
void vDSP_vdist(const float* A, vDSP_Stride IA, const float* B, vDSP_Stride IB, float* C, vDSP_Stride IC,
                vDSP_Length N);
void vDSP_vdistD(const double* A, vDSP_Stride IA, const double* B, vDSP_Stride IB, double* C, vDSP_Stride IC,
                 vDSP_Length N);
// D = (A + B)·*S
void vDSP_vasm(const float* A, vDSP_Stride IA, const float* B, vDSP_Stride IB, const float* S, float* D,
               vDSP_Stride ID, vDSP_Length N);
void vDSP_vasmD(const double* A, vDSP_Stride IA, const double* B, vDSP_Stride IB, const double* S, double* D,
                vDSP_Stride ID, vDSP_Length N);
// D = A·*B + *C
void vDSP_vsmsa(const float* A, vDSP_Stride IA, const float* B, const float* C, float* D, vDSP_Stride ID,
                vDSP_Length N);
void vDSP_vsmsaD(const double* A, vDSP_Stride IA, const double* B, const double* C, double* D, vDSP_Stride ID,
                 vDSP_Length N);
// D = A·B − C
void vDSP_vmsb(const float* A, vDSP_Stride IA, const float* B, vDSP_Stride IB, const float* C, vDSP_Stride IC,
               float* D, vDSP_Stride ID, vDSP_Length N);
void vDSP_vmsbD(const double* A, vDSP_Stride IA, const double* B, vDSP_Stride IB, const double* C,
                vDSP_Stride IC, double* D, vDSP_Stride ID, vDSP_Length N);
// D = A + *S·(B − A): *S = 0 gives A, *S = 1 gives B. For "w·a + (1 − w)·b" pass b as A and a as B.
void vDSP_vintb(const float* A, vDSP_Stride IA, const float* B, vDSP_Stride IB, const float* S, float* D,
                vDSP_Stride ID, vDSP_Length N);
void vDSP_vintbD(const double* A, vDSP_Stride IA, const double* B, vDSP_Stride IB, const double* S, double* D,
                 vDSP_Stride ID, vDSP_Length N);

// ---- Clipping, thresholds, fractions ------------------------------------------
// D = min(max(A, *LO), *HI); NaN passes through.
void vDSP_vclip(const float* A, vDSP_Stride IA, const float* LO, const float* HI, float* D, vDSP_Stride ID,
                vDSP_Length N);
void vDSP_vclipD(const double* A, vDSP_Stride IA, const double* LO, const double* HI, double* D, vDSP_Stride ID,
                 vDSP_Length N);
// C = A ≥ *T ? A : 0 (NaN → 0)
void vDSP_vthres(const float* A, vDSP_Stride IA, const float* T, float* C, vDSP_Stride IC, vDSP_Length N);
void vDSP_vthresD(const double* A, vDSP_Stride IA, const double* T, double* C, vDSP_Stride IC, vDSP_Length N);
// C = A ≥ *T ? A : *T (NaN → *T)
void vDSP_vthr(const float* A, vDSP_Stride IA, const float* T, float* C, vDSP_Stride IC, vDSP_Length N);
void vDSP_vthrD(const double* A, vDSP_Stride IA, const double* T, double* C, vDSP_Stride IC, vDSP_Length N);
// D = A ≥ *B ? *C : −*C, where −*C is *C with its sign bit flipped; NaN → −*C.
void vDSP_vthrsc(const float* A, vDSP_Stride IA, const float* B, const float* C, float* D, vDSP_Stride ID,
                 vDSP_Length N);
// C = A − trunc(A) (keeps the sign of A)
void vDSP_vfrac(const float* A, vDSP_Stride IA, float* C, vDSP_Stride IC, vDSP_Length N);
void vDSP_vfracD(const double* A, vDSP_Stride IA, double* C, vDSP_Stride IC, vDSP_Length N);

// ---- Ordering, generation -----------------------------------------------------
// Reverses the N elements C[0], C[IC], … in place.
void vDSP_vrvrs(float* C, vDSP_Stride IC, vDSP_Length N);
void vDSP_vrvrsD(double* C, vDSP_Stride IC, vDSP_Length N);
// C = 0
void vDSP_vclr(float* C, vDSP_Stride IC, vDSP_Length N);
void vDSP_vclrD(double* C, vDSP_Stride IC, vDSP_Length N);
// C = *A
void vDSP_vfilli(const int* A, int* C, vDSP_Stride IC, vDSP_Length N);
// C[k] = *A + k·*B, each value computed directly (no accumulated error).
void vDSP_vramp(const float* A, const float* B, float* C, vDSP_Stride IC, vDSP_Length N);
void vDSP_vrampD(const double* A, const double* B, double* C, vDSP_Stride IC, vDSP_Length N);
// C[k] = 0.5·(1 − cos(2πk/N)) for k < N: the periodic Hann window. Only flag
// vDSP_HANN_DENORM (0) is used; every flag gives this window.
void vDSP_hann_window(float* C, vDSP_Length N, int Flag);
void vDSP_hann_windowD(double* C, vDSP_Length N, int Flag);

// ---- Running and windowed sums, convolution -----------------------------------
// C[0] = 0; C[k] = C[k − 1] + *S·A[k] for k ≥ 1 (A[0] is not summed). Works in
// place (A == C with equal strides).
void vDSP_vrsum(const float* A, vDSP_Stride IA, const float* S, float* C, vDSP_Stride IC, vDSP_Length N);
void vDSP_vrsumD(const double* A, vDSP_Stride IA, const double* S, double* C, vDSP_Stride IC, vDSP_Length N);
// C[k] = Σ_{p<P} A[k + p] for k < N; A holds N + P − 1 elements. Not in place.
void vDSP_vswsum(const float* A, vDSP_Stride IA, float* C, vDSP_Stride IC, vDSP_Length N, vDSP_Length P);
void vDSP_vswsumD(const double* A, vDSP_Stride IA, double* C, vDSP_Stride IC, vDSP_Length N, vDSP_Length P);
// C[n] = Σ_{p<P} A[n + p]·F[p·IF] for n < N, summed in order of p: correlation
// for IF > 0; with F pointing at the filter's LAST tap and IF = −1 it is true
// convolution. A holds N + P − 1 elements. C must not overlap A or F.
void vDSP_conv(const float* A, vDSP_Stride IA, const float* F, vDSP_Stride IF, float* C, vDSP_Stride IC,
               vDSP_Length N, vDSP_Length P);
void vDSP_convD(const double* A, vDSP_Stride IA, const double* F, vDSP_Stride IF, double* C, vDSP_Stride IC,
                vDSP_Length N, vDSP_Length P);

// ---- Tables -------------------------------------------------------------------
// C[n] = A[trunc(B[n])]; the caller keeps the indices inside the table.
void vDSP_vindex(const float* A, const float* B, vDSP_Stride IB, float* C, vDSP_Stride IC, vDSP_Length N);
void vDSP_vindexD(const double* A, const double* B, vDSP_Stride IB, double* C, vDSP_Stride IC, vDSP_Length N);
// Linear interpolation of table A at positions B: k = trunc(p), f = p − k,
// C = A[k] + f·(A[k + 1] − A[k]). M (the table length) is not applied: the
// caller keeps every position below M − 1.
void vDSP_vlint(const float* A, const float* B, vDSP_Stride IB, float* C, vDSP_Stride IC, vDSP_Length N,
                vDSP_Length M);
void vDSP_vlintD(const double* A, const double* B, vDSP_Stride IB, double* C, vDSP_Stride IC, vDSP_Length N,
                 vDSP_Length M);
// Three-point quadratic interpolation: k = trunc(p), raised to 1 when below 1;
// f = p − k; C = 0.5·((f² − f)·A[k − 1] + (f + f²)·A[k + 1]) + (1 − f²)·A[k]
// (the parabola through entries k − 1, k, k + 1). M is not applied, as for vlint.
void vDSP_vqint(const float* A, const float* B, vDSP_Stride IB, float* C, vDSP_Stride IC, vDSP_Length N,
                vDSP_Length M);
void vDSP_vqintD(const double* A, const double* B, vDSP_Stride IB, double* C, vDSP_Stride IC, vDSP_Length N,
                 vDSP_Length M);
// Table lookup: p = A·*S1 + *S2 clamped to [0, M − 1] (NaN → 0), then linear
// interpolation between table entries trunc(p) and trunc(p) + 1 of C (M ≥ 1 entries).
void vDSP_vtabi(const float* A, vDSP_Stride IA, const float* S1, const float* S2, const float* C, vDSP_Length M,
                float* D, vDSP_Stride ID, vDSP_Length N);

// ---- Conversions --------------------------------------------------------------
// int → floating point
void vDSP_vflt32(const int* A, vDSP_Stride IA, float* C, vDSP_Stride IC, vDSP_Length N);
void vDSP_vflt32D(const int* A, vDSP_Stride IA, double* C, vDSP_Stride IC, vDSP_Length N);
// Floating point → integer. vfix* truncate toward zero; vfixr* round to the
// nearest integer with exact halves to EVEN (2.5 → 2, 3.5 → 4, −2.5 → −2),
// independent of the floating-point environment. Values beyond the target
// range saturate to its limits (±inf included); NaN converts to 0.
void vDSP_vfix32(const float* A, vDSP_Stride IA, int* C, vDSP_Stride IC, vDSP_Length N);
void vDSP_vfix32D(const double* A, vDSP_Stride IA, int* C, vDSP_Stride IC, vDSP_Length N);
void vDSP_vfixr32(const float* A, vDSP_Stride IA, int* C, vDSP_Stride IC, vDSP_Length N);
void vDSP_vfixr32D(const double* A, vDSP_Stride IA, int* C, vDSP_Stride IC, vDSP_Length N);
void vDSP_vfix16(const float* A, vDSP_Stride IA, short* C, vDSP_Stride IC, vDSP_Length N);
void vDSP_vfix16D(const double* A, vDSP_Stride IA, short* C, vDSP_Stride IC, vDSP_Length N);
void vDSP_vfixr16(const float* A, vDSP_Stride IA, short* C, vDSP_Stride IC, vDSP_Length N);
void vDSP_vfixr16D(const double* A, vDSP_Stride IA, short* C, vDSP_Stride IC, vDSP_Length N);
// double → float (round to nearest) and float → double
void vDSP_vdpsp(const double* A, vDSP_Stride IA, float* C, vDSP_Stride IC, vDSP_Length N);
void vDSP_vspdp(const float* A, vDSP_Stride IA, double* C, vDSP_Stride IC, vDSP_Length N);

// ---- Complex ------------------------------------------------------------------
// C = A·B, or conj(A)·B when Conjugate is −1 (any other value: the plain product).
void vDSP_zvmul(const DSPSplitComplex* A, vDSP_Stride IA, const DSPSplitComplex* B, vDSP_Stride IB,
                const DSPSplitComplex* C, vDSP_Stride IC, vDSP_Length N, int Conjugate);
// C = |A| = sqrt(re² + im²)
void vDSP_zvabs(const DSPSplitComplex* A, vDSP_Stride IA, float* C, vDSP_Stride IC, vDSP_Length N);
void vDSP_zvabsD(const DSPDoubleSplitComplex* A, vDSP_Stride IA, double* C, vDSP_Stride IC, vDSP_Length N);
// Split ↔ interleaved. IC counts scalars (2 = consecutive pairs): pair k has its
// real part at ((T*)C)[k·IC] and its imaginary part right after it.
// ztoc: C[k] = (Z.realp[k·IZ], Z.imagp[k·IZ]); ctoz is the reverse. A real
// signal x of 2N values read as pairs gives realp = even samples, imagp = odd.
void vDSP_ztoc(const DSPSplitComplex* Z, vDSP_Stride IZ, DSPComplex* C, vDSP_Stride IC, vDSP_Length N);
void vDSP_ztocD(const DSPDoubleSplitComplex* Z, vDSP_Stride IZ, DSPDoubleComplex* C, vDSP_Stride IC,
                vDSP_Length N);
void vDSP_ctoz(const DSPComplex* C, vDSP_Stride IC, const DSPSplitComplex* Z, vDSP_Stride IZ, vDSP_Length N);
void vDSP_ctozD(const DSPDoubleComplex* C, vDSP_Stride IC, const DSPDoubleSplitComplex* Z, vDSP_Stride IZ,
                vDSP_Length N);
