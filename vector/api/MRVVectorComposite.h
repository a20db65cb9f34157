#pragma once

// Composite functions of the vector API: short fixed chains of back-end and
// platform passes. Intermediate results live in the output array, so unless a
// function says otherwise the output may be the input array.

#include "../cpu/MRVExport.h"

// clang-format off
#define MRV_VECTOR_COMPOSITE_DECLARATIONS(T)                                                                      \
/* Levels and powers. */                                                                                         \
MRV_EXPORT void vMRV_vAmpToDecibels(const T* a, T* out, unsigned int n);                                         \
MRV_EXPORT void vMRV_vDecibelsToAmp(const T* a, T* out, unsigned int n);                                         \
MRV_EXPORT void vMRV_vLog2(const T* a, T* out, unsigned int n);                                                  \
MRV_EXPORT void vMRV_vExp2(const T* a, T* out, unsigned int n);                                                  \
MRV_EXPORT void vMRV_vExpConstBase(T base, const T* a, T* out, unsigned int n);                                  \
MRV_EXPORT void vMRV_vConstantPow(const T* a, T e, T* out, unsigned int n);                                      \
/* out = e^(re + i·im); expRe receives e^re. */                                                                  \
MRV_EXPORT void vMRV_vExpComplex(const T* re, const T* im, T* expRe, T* outRe, T* outIm, unsigned int n);       \
/* Magnitude responses at each frequency (same unit as cutoff); the order may be fractional. */                  \
MRV_EXPORT void vMRV_vButterworthResp(T cutoff, T order, bool highpass, const T* frequency, T* out,            \
                                      unsigned int n);                                                           \
MRV_EXPORT void vMRV_vLinkwitzRileyResp(T cutoff, T order, bool highpass, const T* frequency, T* out,          \
                                        unsigned int n);                                                         \
/* Wrapping and folding. */                                                                                      \
MRV_EXPORT void vMRV_vPhaseWrap(const T* a, T period, T* out, unsigned int n);                                   \
MRV_EXPORT void vMRV_vConstantMod(const T* a, T period, T* out, unsigned int n);                                 \
MRV_EXPORT void vMRV_vClipWrapII(const T* a, T* out, unsigned int n);                                            \
MRV_EXPORT void vMRV_vClipMirror(const T* a, T* out, unsigned int n);                                            \
/* Polar and cartesian forms; x and y must not be the magnitude array. */                                        \
MRV_EXPORT void vMRV_vPolarToCart(const T* magnitude, const T* phase, T* x, T* y, unsigned int n);               \
MRV_EXPORT void vMRV_vRect(const T* magnitude, const T* phase, T* x, T* y, unsigned int n);                      \
MRV_EXPORT void vMRV_vCartToPolar(const T* x, const T* y, T* magnitude, T* phase, unsigned int n);               \
/* Periodic shapes, a in cycles. */                                                                              \
MRV_EXPORT void vMRV_vSineNorm(const T* a, T* out, unsigned int n);                                              \
MRV_EXPORT void vMRV_vSquareNorm(T* a, T* out, unsigned int n);                                                  \
MRV_EXPORT void vMRV_vSquareNormBiased(T* a, T* out, T* exponent, unsigned int n);                               \
/* sin(πx)/(πx); leaves π·x (1 where x was 0) in x; x and out must differ. */                                    \
MRV_EXPORT void vMRV_vSincD(T* x, T* out, unsigned int n);                                                       \
/* Running maxima (n >= 1): from the start, or from the end with reverse. */                                     \
MRV_EXPORT void vMRV_vRunningMax(const T* a, T* out, unsigned int n, bool reverse);                              \
MRV_EXPORT void vMRV_vRunningMaxMag(const T* a, T* out, unsigned int n, bool reverse);                           \
MRV_EXPORT void vMRV_vsMin(const T* a, T s, T* out, unsigned int n);                                             \
/* Zeros and subnormals become +0. */                                                                            \
MRV_EXPORT void vMRV_vUndenormalize(const T* a, T* out, unsigned int n);                                         \
/* Writes a, work and *range (negated); see the definition for the seven steps. */                               \
MRV_EXPORT void vMRV_vWrapGreaterThan(T* a, T* threshold, T* range, T* work, unsigned int n);
// clang-format on

MRV_VECTOR_COMPOSITE_DECLARATIONS(float)
MRV_VECTOR_COMPOSITE_DECLARATIONS(double)
#undef MRV_VECTOR_COMPOSITE_DECLARATIONS

MRV_EXPORT void vMRV_vRectFast(const float* magnitude, const float* phase, float* x, float* y, unsigned int n);
MRV_EXPORT void vMRV_vCartToPolarFast(const float* x, const float* y, float* magnitude, float* phase, unsigned int n);
// Soft limiter c·atan(a/c), c = limit·2/π.
MRV_EXPORT void vMRV_vWaveshapeAtan(const double* a, double limit, double* out, unsigned int n);

// dst = src rotated right by shift places (dst[(i + shift) mod n] = src[i]); a shift
// of n or more leaves dst untouched. Throws std::runtime_error when dst is src.
template <class T>
MRV_EXPORT void vMRV_vCircShift(const T* src, unsigned int shift, T* dst, unsigned int n);
extern template MRV_EXPORT void vMRV_vCircShift<float>(const float*, unsigned int, float*, unsigned int);
extern template MRV_EXPORT void vMRV_vCircShift<double>(const double*, unsigned int, double*, unsigned int);

// One processor spin-wait hint, for busy-wait loops.
MRV_EXPORT void vMRV_pause();
