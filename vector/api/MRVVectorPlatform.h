/*
 * Gives callers one set of function names overloaded on element type, for arrays they own. A macro
 * writes the common signatures once and is expanded for float and for double; the forms tied to
 * particular types follow it. Some names are completed by MRVVectorForwarding.h, where the double
 * overload is defined while the float one is declared here, so code using both types needs both
 * headers. Results leave through pointer arguments, apart from the three bool queries, and the
 * void functions return no status to check.
 */
#pragma once

// The vector API functions that compute through the platform's vector library
// (vDSP, vForce and BLAS-style routines), the memory functions or small element
// loops of their own. Inputs come first, then outputs, the count n, then options.

#include "../MRVComplex.h"
#include "../cpu/MRVExport.h"
#include "MRVVectorEnums.h"

// clang-format off
#define MRV_VECTOR_PLATFORM_DECLARATIONS(T)                                                                      \
/* Reductions and searches; the index searches need n >= 1. */                                                  \
MRV_EXPORT void vMRV_max(const T* a, T* result, unsigned int n);                                                \
MRV_EXPORT void vMRV_min(const T* a, T* result, unsigned int n);                                                \
MRV_EXPORT void vMRV_maxMag(const T* a, T* result, unsigned int n);                                             \
MRV_EXPORT void vMRV_mean(const T* a, T* result, unsigned int n);                                               \
MRV_EXPORT void vMRV_rms(const T* a, T* result, unsigned int n);                                                \
MRV_EXPORT void vMRV_sum(const T* a, T* result, unsigned int n);                                                \
MRV_EXPORT void vMRV_maxIndex(const T* a, T* max, int* index, vMRV_Index_Location where, unsigned int n);      \
MRV_EXPORT void vMRV_maxMagIndex(const T* a, T* max, int* index, vMRV_Index_Location where, unsigned int n);   \
MRV_EXPORT void vMRV_minIndex(const T* a, T* min, int* index, unsigned int n);                                  \
/* Queries: -0 counts as zero, NaN is never equal. */                                                           \
MRV_EXPORT bool vMRV_isZero(const T* a, unsigned int n);                                                        \
MRV_EXPORT bool vMRV_equals(const T* a, const T* b, unsigned int n);                                            \
MRV_EXPORT bool vMRV_containsNaN(const T* a, unsigned int n);                                                   \
/* Element-wise arithmetic. */                                                                                  \
MRV_EXPORT void vMRV_vAbs(const T* a, T* out, unsigned int n);                                                  \
MRV_EXPORT void vMRV_vNeg(const T* a, T* out, unsigned int n);                                                  \
MRV_EXPORT void vMRV_vDiv(const T* a, const T* b, T* out, unsigned int n);                                      \
MRV_EXPORT void vMRV_vsDiv(const T* a, T s, T* out, unsigned int n);                                            \
MRV_EXPORT void vMRV_vMax(const T* a, const T* b, T* out, unsigned int n);                                      \
MRV_EXPORT void vMRV_vMin(const T* a, const T* b, T* out, unsigned int n);                                      \
MRV_EXPORT void vMRV_vMaxMag(const T* a, const T* b, T* out, unsigned int n);                                   \
MRV_EXPORT void vMRV_vDist(const T* a, const T* b, T* out, unsigned int n);                                     \
MRV_EXPORT void vMRV_vAdd(const T* a, int strideA, const T* b, int strideB, T* out, int strideOut,              \
                          unsigned int n);                                                                      \
MRV_EXPORT void vMRV_vAddsMul(const T* a, const T* b, T s, T* out, unsigned int n);                             \
MRV_EXPORT void vMRV_vsMulsAdd(const T* a, T s, T t, T* out, unsigned int n);                                   \
MRV_EXPORT void vMRV_vOneMinus(const T* a, T* out, unsigned int n);                                             \
MRV_EXPORT void vMRV_vMulOneMinus(const T* a, const T* b, T* out, unsigned int n);                              \
/* out = b + x·(a − b): a weighted by x, b by 1 − x. */                                                         \
MRV_EXPORT void vMRV_vsCrossfade(const T* a, const T* b, T x, T* out, unsigned int n);                          \
MRV_EXPORT void vMRV_vClip(const T* a, T* out, unsigned int n);                                                 \
MRV_EXPORT void vMRV_vClip(const T* a, T low, T high, T* out, unsigned int n);                                  \
MRV_EXPORT void vMRV_vThreshold(const T* a, T t, T* out, unsigned int n, bool zeroFill);                        \
MRV_EXPORT void vMRV_vsMax(const T* a, T s, T* out, unsigned int n);                                            \
MRV_EXPORT void vMRV_vFrac(const T* a, T* out, unsigned int n);                                                 \
MRV_EXPORT void vMRV_vClipWrapI(const T* a, T* out, unsigned int n);                                            \
MRV_EXPORT void vMRV_vIndex(const T* table, const T* index, T* out, unsigned int n);                            \
MRV_EXPORT void vMRV_vReverse(T* a, unsigned int n);                                                            \
MRV_EXPORT void vMRV_vConv(const T* a, int strideA, const T* f, int strideF, T* out, int strideOut,             \
                           unsigned int n, unsigned int taps);                                                  \
/* Complex. */                                                                                                  \
MRV_EXPORT void vMRV_zvAbs(const T* re, const T* im, T* out, unsigned int n);                                   \
MRV_EXPORT void vMRV_vRealToComplex(const T* re, const T* im, MRVComplex<T>* out, unsigned int n);              \
/* Transcendental and rounding functions. */                                                                    \
MRV_EXPORT void vMRV_vSin(const T* a, T* out, unsigned int n);                                                  \
MRV_EXPORT void vMRV_vCos(const T* a, T* out, unsigned int n);                                                  \
MRV_EXPORT void vMRV_vSinCos(const T* a, T* sinOut, T* cosOut, unsigned int n);                                 \
MRV_EXPORT void vMRV_vAtan(const T* a, T* out, unsigned int n);                                                 \
/* out = atan2(a, b): a is the numerator. */                                                                    \
MRV_EXPORT void vMRV_vAtan2(const T* a, const T* b, T* out, unsigned int n);                                    \
MRV_EXPORT void vMRV_vExp(const T* a, T* out, unsigned int n);                                                  \
MRV_EXPORT void vMRV_vLog(const T* a, T* out, unsigned int n);                                                  \
/* out = a^b: a is the base. */                                                                                 \
MRV_EXPORT void vMRV_vPow(const T* a, const T* b, T* out, unsigned int n);                                      \
MRV_EXPORT void vMRV_vSqrt(const T* a, T* out, unsigned int n);                                                 \
MRV_EXPORT void vMRV_vInvSqrt(const T* a, T* out, unsigned int n);                                              \
MRV_EXPORT void vMRV_vFloor(const T* a, T* out, unsigned int n);                                                \
MRV_EXPORT void vMRV_vRound(const T* a, T* out, unsigned int n);                                                \
MRV_EXPORT void vMRV_vCopySign(const T* a, const T* b, T* out, unsigned int n);                                 \
/* Running and sliding sums. */                                                                                 \
MRV_EXPORT void vMRV_vRunningSum(const T* a, T s, T* out, unsigned int n);                                      \
MRV_EXPORT void vMRV_vrsumMod(T* a, unsigned int n);                                                            \
MRV_EXPORT void vMRV_vSlideWinSum(const T* a, T* out, unsigned int n, unsigned int window);                     \
/* Ramps, windows, interpolation and tables. */                                                                 \
MRV_EXPORT void vMRV_vRamp(T start, T step, T* out, unsigned int n);                                            \
MRV_EXPORT void vMRV_vLinSpace(T* out, MRVRange<T> range, unsigned int n);                                      \
MRV_EXPORT void vMRV_vScale(const T* a, MRVRange<T> from, T* out, MRVRange<T> to, unsigned int n);              \
MRV_EXPORT void vMRV_vHann(T* w, unsigned int n, vMRV_vHann_Type type);                                         \
/* type 0 linear, 1 quadratic; throws std::runtime_error for any other type. */                                 \
MRV_EXPORT void vMRV_vInterp(const T* table, const T* position, T* out, unsigned int n, int type);              \
MRV_EXPORT void vMRV_vTabi(const T* x, MRVRange<T> from, MRVRange<T> to, const T* table,                        \
                           unsigned int tableSize, T* out, unsigned int n);                                     \
MRV_EXPORT void vMRV_vTabiExtrp(const T* x, MRVRange<T> from, MRVRange<T> to, const T* table,                   \
                                unsigned int tableSize, T* out, unsigned int n);                                \
/* Copies, conversions and clears. Plain copies must not overlap; vMRV_vMove may. */                            \
MRV_EXPORT void vMRV_vMove(const T* src, T* dst, unsigned int n);                                               \
MRV_EXPORT void vMRV_vCopy(const T* src, unsigned int srcStride, T* dst, unsigned int dstStride,                \
                           unsigned int n);                                                                     \
MRV_EXPORT void vMRV_vCopy(const int* src, T* dst, unsigned int n);                                             \
MRV_EXPORT void vMRV_vCopy(const int* src, int srcStride, T* dst, int dstStride, unsigned int n);               \
MRV_EXPORT void vMRV_vCopy(const short* src, T* dst, unsigned int n);                                           \
MRV_EXPORT void vMRV_vCopy(const T* src, int* dst, unsigned int n, vMRV_RoundingMode mode);                     \
MRV_EXPORT void vMRV_vCopy(const T* src, short* dst, unsigned int n, vMRV_RoundingMode mode);                   \
MRV_EXPORT void vMRV_vCopy(const T* src, int srcStride, int* dst, int dstStride, unsigned int n);               \
MRV_EXPORT void vMRV_vClr(T* a, int stride, unsigned int n);
// clang-format on

MRV_VECTOR_PLATFORM_DECLARATIONS(float)
MRV_VECTOR_PLATFORM_DECLARATIONS(double)
#undef MRV_VECTOR_PLATFORM_DECLARATIONS

// Float-only platform forms; the double forms forward to the back-end.
MRV_EXPORT void vMRV_vThreshSignedConst(const float* a, float t, float c, float* out, unsigned int n);
// The float partner of the inline double form, with the same parameter order, so templated code
// can call either. The macro's vMRV_vTabi also has seven parameters; passing numbers rather than
// MRVRange values in second and third place selects this one.
MRV_EXPORT void vMRV_vTabi(const float* x, float scale, float offset, const float* table, unsigned int tableSize,
                           float* out, unsigned int n);
// The const on out protects the descriptor's two pointers, not the samples they lead to, which
// receive the product. The caller must therefore supply both output arrays before the call.
MRV_EXPORT void vMRV_zvMul(const MRVSplitComplex<float>* a, const MRVSplitComplex<float>* b,
                           const MRVSplitComplex<float>* out, unsigned int n);
// The six pointers go in real and imaginary pairs for a, b and out. The four inputs share one
// type, as do the two outputs, so the compiler cannot report a real array passed in the place of
// an imaginary one.
MRV_EXPORT void vMRV_zvMul(const float* aRe, const float* aIm, const float* bRe, const float* bIm, float* outRe,
                           float* outIm, unsigned int n);

// Lets integer arrays use the name that the forwarding header defines for float and double. Adding
// a single int to an array is vMRV_vsAdd, which goes to the back-end.
MRV_EXPORT void vMRV_vAdd(const int* a, const int* b, int* out, unsigned int n);

// Plain copies (memcpy: no overlap).
MRV_EXPORT void vMRV_vCopy(const float* src, float* dst, unsigned int n);
// n counts elements, not bytes: 100 doubles are 800 bytes. To shift data within one buffer use
// vMRV_vMove, which is declared for float and double.
MRV_EXPORT void vMRV_vCopy(const double* src, double* dst, unsigned int n);
// The destination type decides between copying and converting. With an int destination the bits
// are kept; the macro's overloads with a float or double destination turn the integer 1 into 1.0.
MRV_EXPORT void vMRV_vCopy(const int* src, int* dst, unsigned int n);
// Needed because unsigned int* does not convert to int*. Unlike int and short, unsigned sources
// have no converting overload to float or double here.
MRV_EXPORT void vMRV_vCopy(const unsigned int* src, unsigned int* dst, unsigned int n);
// unsigned long is a type of its own, whatever its width. On Apple platforms size_t arrays match
// this overload, while uint64_t arrays, which are unsigned long long there, match none of these.
MRV_EXPORT void vMRV_vCopy(const unsigned long* src, unsigned long* dst, unsigned int n);
// Copies short to short without scaling or rounding. Going from float or double to short uses the
// macro's overload, which has no default for its rounding mode, so the caller must give one.
MRV_EXPORT void vMRV_vCopy(const short* src, short* dst, unsigned int n);
// One byte per element, so n is also the byte count. signed char and unsigned char are distinct
// types, and their pointers do not convert to char* without a cast.
MRV_EXPORT void vMRV_vCopy(const char* src, char* dst, unsigned int n);
// Needs a real bool array; std::vector<bool> packs its elements and has no bool* to offer.
MRV_EXPORT void vMRV_vCopy(const bool* src, bool* dst, unsigned int n);
// Converts rather than copying bytes, as the element sizes differ. A float keeps 24 significant
// bits, so precision can be lost: 16777217.0 has no float of its own and becomes 16777216.0f under
// the usual rounding to nearest.
MRV_EXPORT void vMRV_vCopy(const double* src, float* dst, unsigned int n);
// Widening is exact for finite values, so a trip to double and back returns the same float. It
// adds no precision: 0.1f arrives as about 0.1000000015, not as the double nearest to 0.1.
MRV_EXPORT void vMRV_vCopy(const float* src, double* dst, unsigned int n);

// Clears (all bytes 0) and integer fills; the float and double fills forward to the back-end.
MRV_EXPORT void vMRV_vClr(float* a, unsigned int n);
// All bytes zero is +0.0 in IEEE 754, so the cleared elements are ordinary numeric zeros. The
// macro's three-argument form takes a stride between the array and the count.
MRV_EXPORT void vMRV_vClr(double* a, unsigned int n);
// Strided clears are declared for float and double; the integer clears cover contiguous elements.
MRV_EXPORT void vMRV_vClr(int* a, unsigned int n);
MRV_EXPORT void vMRV_vClr(unsigned int* a, unsigned int n);
// n counts elements here too: 100 shorts are 200 bytes.
MRV_EXPORT void vMRV_vClr(short* a, unsigned int n);
MRV_EXPORT void vMRV_vClr(char* a, unsigned int n);
// Value and count are both integers, so swapping them compiles: (a, 0, 64) asks for 64 zeros, but
// (a, 64, 0) asks for no elements at all.
MRV_EXPORT void vMRV_vFill(int* a, int value, unsigned int n);
// An int argument is narrowed to char before the call, so 300 arrives as 44.
MRV_EXPORT void vMRV_vFill(char* a, char value, unsigned int n);
// A value of -1 converts to 4294967295, which sets every bit of a 32-bit element.
MRV_EXPORT void vMRV_vFill(unsigned int* a, unsigned int value, unsigned int n);
// Values outside -32768 to 32767 are narrowed before the call; 40000 arrives as -25536.
MRV_EXPORT void vMRV_vFill(short* a, short value, unsigned int n);
