/*
 * Passes calls on float, double and int arrays to the back-end that vMRV_simd points to, which
 * does the arithmetic. One macro holds the shared bodies and is expanded for float and again for
 * double, so an edit to a body changes both. A few bodies add work: packed multiply-adds repair
 * element 0 after the back-end returns, the biquad call is skipped for zero sections, and the lane
 * count is raised to at least 16 for float or 8 for double. vMRV_simd must point to a back-end
 * before the first call, since no body tests it.
 */
#pragma once

// The vector API functions that go straight to the active back-end. They are
// defined inline so the DSP code pays one indirect call and nothing else; each
// reads vMRV_simd afresh, so a back-end installed by a test takes effect on the
// next call. The library also exports one out-of-line copy of every one of them
// (src/ForwardingExports.cpp defines MRV_VECTOR_EMIT_INLINES).

#include <cstdint>

#include "../MRVBackend.h"
#include "../MRVComplex.h"
#include "MRVVectorEnums.h"

#ifdef MRV_VECTOR_EMIT_INLINES
// The used attribute makes the compiler emit a body for each function even when nothing in the
// translation unit calls it. Without it, an inline function with no caller may leave no symbol,
// and code that looks the function up in the library would not find it. Default visibility keeps
// the symbols exported when the build hides others.
#define MRV_API_INLINE inline __attribute__((visibility("default"), used))
#else
// Ordinary includers get a body only where a call is not inlined or an address is taken, so unused
// forwarders need add no code. The visibility matches the branch above, so copies in the library
// and in its users can be merged into one.
#define MRV_API_INLINE inline __attribute__((visibility("default")))
#endif

// A real spectrum in packed split form keeps DC in re[0] and Nyquist in im[0]:
// element 0 of a complex multiply-add must be two independent real products.
// The products are taken before the back-end runs, so an output may alias an input.
#define MRV_PACKED_MULADD_PREPARE(p, s, aIm, bIm, outIm) \
    const auto p = (aIm)[0] * (bIm)[0];                  \
    const auto s = (outIm)[0] + p;
// Repairs element 0 once the back-end has treated it as an ordinary complex number. Its real part
// then holds an unwanted -aIm·bIm, which adding p cancels up to rounding, and its imaginary part
// holds cross terms, which s replaces. With a = (2, 3), b = (4, 5) and out = (10, 20), p is 15 and
// s is 35; the back-end leaves (3, 42) and this step gives (18, 35), that is 10 + 2·4 and 20 +
// 3·5. Element 0 is read and written whatever n is, so a packed call needs n of at least 1.
#define MRV_PACKED_MULADD_FINISH(p, s, outRe, outIm) \
    (outRe)[0] = (outRe)[0] + p;                     \
    (outIm)[0] = s;

// clang-format off
#define MRV_VECTOR_FORWARDERS(T, Lanes, Rad2Deg)                                                                     \
MRV_API_INLINE void vMRV_vAdd(const T* a, T* inout, unsigned int n) { vMRV_simd->vAdd(a, inout, n); }                  \
MRV_API_INLINE void vMRV_vAdd(const T* a, const T* b, T* out, unsigned int n) { vMRV_simd->vAdd(a, b, out, n); }        \
MRV_API_INLINE void vMRV_vSub(const T* a, const T* b, T* out, unsigned int n) { vMRV_simd->vSub(a, b, out, n); }        \
MRV_API_INLINE void vMRV_vMul(const T* a, T* inout, unsigned int n) { vMRV_simd->vMul(a, inout, n); }                  \
MRV_API_INLINE void vMRV_vMul(const T* a, const T* b, T* out, unsigned int n) { vMRV_simd->vMul(a, b, out, n); }        \
MRV_API_INLINE void vMRV_vMul(const int* a, const T* b, int* out, unsigned int n) { vMRV_simd->vMul(a, b, out, n); }    \
MRV_API_INLINE void vMRV_vAddMul(const T* a, const T* b, const T* c, T* out, unsigned int n)                          \
    { vMRV_simd->vAddMul(a, b, c, out, n); }                                                                           \
MRV_API_INLINE void vMRV_vSubMul(const T* a, const T* b, const T* c, T* out, unsigned int n)                          \
    { vMRV_simd->vSubMul(a, b, c, out, n); }                                                                           \
MRV_API_INLINE void vMRV_vSubsMul(const T* a, const T* b, T s, T* out, unsigned int n)                                \
    { vMRV_simd->vSubsMul(a, b, s, out, n); }                                                                          \
MRV_API_INLINE void vMRV_vMulAdd(const T* a, const T* b, const T* c, T* out, unsigned int n)                          \
    { vMRV_simd->vMulAdd(a, b, c, out, n); }                                                                           \
MRV_API_INLINE void vMRV_vMulSub(const T* a, const T* b, const T* c, T* out, unsigned int n)                          \
    { vMRV_simd->vMulSub(a, b, c, out, n); }                                                                           \
MRV_API_INLINE void vMRV_vMulMul(const T* a, const T* b, const T* c, T* out, unsigned int n)                          \
    { vMRV_simd->vMulMul(a, b, c, out, n); }                                                                           \
MRV_API_INLINE void vMRV_vMulMulAdd(const T* a, const T* b, const T* c, const T* d, T* out, unsigned int n)           \
    { vMRV_simd->vMulMulAdd(a, b, c, d, out, n); }                                                                     \
MRV_API_INLINE void vMRV_vMulMulSub(const T* a, const T* b, const T* c, const T* d, T* out, unsigned int n)           \
    { vMRV_simd->vMulMulSub(a, b, c, d, out, n); }                                                                     \
MRV_API_INLINE void vMRV_vsAdd(const T* a, T s, T* out, unsigned int n) { vMRV_simd->vsAdd(a, s, out, n); }             \
MRV_API_INLINE void vMRV_vsMul(const T* a, T s, T* out, unsigned int n) { vMRV_simd->vsMul(a, s, out, n); }             \
MRV_API_INLINE void vMRV_vsMulAdd(const T* a, T s, const T* b, T* out, unsigned int n)                                \
    { vMRV_simd->vsMulAdd(a, s, b, out, n); }                                                                          \
MRV_API_INLINE void vMRV_vsMulsMulAdd(const T* a, T s, const T* b, T t, T* out, unsigned int n)                       \
    { vMRV_simd->vsMulsMulAdd(a, s, b, t, out, n); }                                                                   \
MRV_API_INLINE void vMRV_svDiv(T s, const T* a, T* out, unsigned int n) { vMRV_simd->svDiv(s, a, out, n); }             \
MRV_API_INLINE void vMRV_vRec(const T* a, T* out, unsigned int n) { vMRV_simd->vRec(a, out, n); }                       \
MRV_API_INLINE void vMRV_vSq(T* a, unsigned int n) { vMRV_simd->vSq(a, n); }                                           \
MRV_API_INLINE void vMRV_vSq(const T* a, T* out, unsigned int n) { vMRV_simd->vSq(a, out, n); }                         \
MRV_API_INLINE void vMRV_vRad2Deg(const T* a, T* out, unsigned int n) { vMRV_simd->vsMul(a, Rad2Deg, out, n); }         \
MRV_API_INLINE void vMRV_vCrossfade(const T* a, const T* b, const T* x, T* out, unsigned int n)                       \
    { vMRV_simd->vCrossfade(a, b, x, out, n); }                                                                        \
MRV_API_INLINE void vMRV_vFill(T* a, T value, unsigned int n) { vMRV_simd->vFill(a, value, n); }                        \
MRV_API_INLINE void vMRV_vSwap(T* a, T* b, unsigned int n) { vMRV_simd->vSwap(a, b, n); }                               \
MRV_API_INLINE void vMRV_vTri(const T* x, T a, T b, T* out, unsigned int n) { vMRV_simd->vTri(x, a, b, out, n); }       \
MRV_API_INLINE void vMRV_vTriNorm(const T* x, T* out, unsigned int n) { vMRV_simd->vTriNorm(x, out, n); }               \
MRV_API_INLINE void vMRV_vSignSplit(const T* a, T* positive, T* negative, unsigned int n, bool negate)                 \
    { vMRV_simd->vSignSplit(a, positive, negative, n, negate); }                                                       \
MRV_API_INLINE void vMRV_vSignedThreshold(const T* a, T t, T* out, unsigned int n)                                     \
    { vMRV_simd->vSignedThreshold(a, t, out, n); }                                                                     \
MRV_API_INLINE void vMRV_vMidSide(const T* a, const T* b, T* out1, T* out2, unsigned int n, vMRV_vMidSide_Mode mode)   \
    { vMRV_simd->vMidSide(a, b, out1, out2, n, mode == vMRV_vMidSide_Encode); }                                        \
MRV_API_INLINE void vMRV_vSortIndex(const T* a, int* index, unsigned int n, vMRV_vSortIndex_Type type)                 \
    { vMRV_simd->vSortIndex(a, index, n, type == vMRV_vSortIndex_Ascending); }                                         \
MRV_API_INLINE void vMRV_vDownsample(const T* x, int factor, const T* h, unsigned int taps, T* out, unsigned int n)    \
    { vMRV_simd->vDownsample(x, factor, h, taps, out, n); }                                                            \
MRV_API_INLINE void vMRV_vDownsample2(const T* x1, const T* x2, int factor, const T* h, unsigned int taps, T* out1,    \
                                      T* out2, unsigned int n)                                                         \
    { vMRV_simd->vDownsample2(x1, x2, factor, h, taps, out1, out2, n); }                                               \
MRV_API_INLINE void vMRV_vPoly(const T* x, const T* coefficients, unsigned int m, T* out, unsigned int n)              \
    { vMRV_simd->vPoly(x, coefficients, m, out, n); }                                                                  \
MRV_API_INLINE void vMRV_vBiquadProcess(T* x, unsigned int n, const T* coefficients, T* state, unsigned int sections)  \
    { if (sections != 0) vMRV_simd->vBiquadProcess(x, n, coefficients, state, sections); }                            \
MRV_API_INLINE void vMRV_vComplexToReal(const T* interleaved, T* re, T* im, unsigned int n)                            \
    { vMRV_simd->vComplexToReal(interleaved, re, im, n); }                                                             \
MRV_API_INLINE void vMRV_vComplexToReal(const MRVComplex<T>* z, T* re, T* im, unsigned int n)                          \
    { vMRV_simd->vComplexToReal(z, re, im, n); }                                                                       \
MRV_API_INLINE void vMRV_vComplexToReal(const MRVComplex<T>* z, MRVSplitComplex<T>* out, unsigned int n)               \
    { vMRV_simd->vComplexToReal(z, out->realp, out->imagp, n); }                                                       \
MRV_API_INLINE void vMRV_zvAdd(const T* aRe, const T* aIm, const T* bRe, const T* bIm, T* outRe, T* outIm,             \
                               unsigned int n)                                                                         \
    { vMRV_simd->zvAdd(aRe, aIm, bRe, bIm, outRe, outIm, n); }                                                         \
MRV_API_INLINE void vMRV_zvMul(const MRVComplex<T>* a, const MRVComplex<T>* b, MRVComplex<T>* out, unsigned int n)     \
    { vMRV_simd->zvMul(a, b, out, n); }                                                                                \
MRV_API_INLINE void vMRV_zvMul(MRVSplitComplex<T>* inout, const MRVSplitComplex<T>* b, unsigned int n)                 \
    { vMRV_simd->zvMul(inout, b, n); }                                                                                 \
MRV_API_INLINE void vMRV_zvMulAdd(const MRVComplex<T>* a, const MRVComplex<T>* b, MRVComplex<T>* inout,                \
                                  unsigned int n)                                                                      \
    { vMRV_simd->zvMulAdd(a, b, inout, n); }                                                                           \
MRV_API_INLINE void vMRV_zvMulAdd(const T* aRe, const T* aIm, const T* bRe, const T* bIm, T* outRe, T* outIm,          \
                                  unsigned int n, bool packed)                                                         \
{                                                                                                                      \
    if (!packed)                                                                                                       \
        return vMRV_simd->zvMulAdd(aRe, aIm, bRe, bIm, outRe, outIm, n);                                               \
    MRV_PACKED_MULADD_PREPARE(p, s, aIm, bIm, outIm)                                                                   \
    vMRV_simd->zvMulAdd(aRe, aIm, bRe, bIm, outRe, outIm, n);                                                          \
    MRV_PACKED_MULADD_FINISH(p, s, outRe, outIm)                                                                       \
}                                                                                                                      \
MRV_API_INLINE void vMRV_zvMulAdd(const MRVSplitComplex<T>* a, const MRVSplitComplex<T>* b, MRVSplitComplex<T>* out,   \
                                  unsigned int n, bool packed)                                                         \
    { vMRV_zvMulAdd(a->realp, a->imagp, b->realp, b->imagp, out->realp, out->imagp, n, packed); }                     \
MRV_API_INLINE void vMRV_zvMulAdd2(const T* aRe, const T* aIm, const T* bRe, const T* bIm, const T* cRe, const T* cIm, \
                                   T* out1Re, T* out1Im, T* out2Re, T* out2Im, unsigned int n, bool packed)            \
{                                                                                                                      \
    if (!packed)                                                                                                       \
        return vMRV_simd->zvMulAdd2(aRe, aIm, bRe, bIm, cRe, cIm, out1Re, out1Im, out2Re, out2Im, n);                 \
    MRV_PACKED_MULADD_PREPARE(p1, s1, aIm, cIm, out1Im)                                                                \
    MRV_PACKED_MULADD_PREPARE(p2, s2, bIm, cIm, out2Im)                                                                \
    vMRV_simd->zvMulAdd2(aRe, aIm, bRe, bIm, cRe, cIm, out1Re, out1Im, out2Re, out2Im, n);                            \
    MRV_PACKED_MULADD_FINISH(p1, s1, out1Re, out1Im)                                                                   \
    MRV_PACKED_MULADD_FINISH(p2, s2, out2Re, out2Im)                                                                   \
}                                                                                                                      \
MRV_API_INLINE void vMRV_dotProduct(const T* a, const T* b, T* result, unsigned int n)                                 \
    { vMRV_simd->dotProduct(a, b, result, n); }                                                                        \
MRV_API_INLINE void vMRV_dotProduct2(const T* a, const T* b, const T* c, T* result1, T* result2, unsigned int n)       \
    { vMRV_simd->dotProduct2(a, b, c, result1, result2, n); }                                                          \
MRV_API_INLINE void vMRV_meanSq(const T* a, T* result, unsigned int n) { vMRV_simd->meanSq(a, result, n); }             \
MRV_API_INLINE void vMRV_sumSq(const T* a, T* result, unsigned int n) { vMRV_simd->sumSq(a, result, n); }               \
/* At least the widest back-end's lane count, so buffers sized by it suit every back-end. */                          \
MRV_API_INLINE unsigned int vMRV_getNumParallel(const T* p)                                                            \
{                                                                                                                      \
    const unsigned int lanes = vMRV_simd->getNumParallel(p);                                                           \
    return lanes > Lanes ? lanes : Lanes;                                                                              \
}
// clang-format on

MRV_VECTOR_FORWARDERS(float, 16u, 57.29578f)
MRV_VECTOR_FORWARDERS(double, 8u, 57.29577951308232)

#undef MRV_VECTOR_FORWARDERS
#undef MRV_PACKED_MULADD_PREPARE
#undef MRV_PACKED_MULADD_FINISH

// Integer arithmetic.
MRV_API_INLINE void vMRV_vsAdd(const int* a, int s, int* out, unsigned int n) { vMRV_simd->vsAdd(a, s, out, n); }
// The pointer type picks the overload, because int*, float* and double* do not convert to one
// another. The scalar has no say: a 2 passed with float arrays still reaches the float form and
// becomes 2.0f, while 2.5 passed with int arrays is cut to 2 before the back-end sees it.
MRV_API_INLINE void vMRV_vsMul(const int* a, int s, int* out, unsigned int n) { vMRV_simd->vsMul(a, s, out, n); }

// Double-only forwarders; the float forms compute through the platform.
MRV_API_INLINE void vMRV_vThreshSignedConst(const double* a, double t, double c, double* out, unsigned int n)
{
    // t and c are both doubles, so the compiler cannot notice a swap here or at a call site. Float
    // arrays reach the overload declared in MRVVectorPlatform.h instead.
    vMRV_simd->vThreshSignedConst(a, t, c, out, n);
}
// Takes a scale and an offset, where the overloads in MRVVectorPlatform.h take a from and a to
// range. Both kinds have seven parameters with the table in fourth place, so the types of the
// second and third arguments decide: plain numbers come here, MRVRange<double> values go there.
MRV_API_INLINE void vMRV_vTabi(const double* x, double scale, double offset, const double* table, unsigned int tableSize,
                               double* out, unsigned int n)
{
    vMRV_simd->vTabi(x, scale, offset, table, tableSize, out, n);
}
// Writes the product to a third operand, unlike the two-operand split form in the macro, which
// works on inout. The const on out covers the descriptor's two pointers and not the samples behind
// them, so a caller can pass a const descriptor, as the raw-pointer overload below does.
MRV_API_INLINE void vMRV_zvMul(const MRVSplitComplex<double>* a, const MRVSplitComplex<double>* b,
                               const MRVSplitComplex<double>* out, unsigned int n)
{
    vMRV_simd->zvMul(a, b, out, n);
}
// Wraps separate arrays in split descriptors, so that both forms end in the same back-end method.
// Real and imaginary pointers have the same type, so the compiler cannot catch a swapped pair; the
// order is real, then imaginary, for a, b and out.
MRV_API_INLINE void vMRV_zvMul(const double* aRe, const double* aIm, const double* bRe, const double* bIm,
                               double* outRe, double* outIm, unsigned int n)
{
    // MRVSplitComplex holds writable pointers, so the const of the inputs has to be cast away to
    // fill one. The cast changes no data; it rests on the back-end reading a and b without writing
    // through them.
    const MRVSplitComplex<double> a{const_cast<double*>(aRe), const_cast<double*>(aIm)};
    const MRVSplitComplex<double> b{const_cast<double*>(bRe), const_cast<double*>(bIm)};
    const MRVSplitComplex<double> out{outRe, outIm};
    // The descriptors are locals, so the addresses passed here are valid until this function
    // returns and no longer. A back-end that kept them for later, or handed them to another
    // thread, would have to copy the descriptors first.
    vMRV_simd->zvMul(&a, &b, &out, n);
}

// Tells whether an address suits the active back-end's alignment. The answer can change with
// vMRV_simd, so don't keep it across a change of back-end: an address divisible by 16 but not by
// 32 meets one requirement and fails the other.
MRV_API_INLINE bool vMRV_isAligned(const void* p)
{
    // Subtracting 1 turns a power of two into a mask of the bits below it, and an aligned address
    // has none of those set. For an alignment of 32 the mask is 31: address 0x1040 gives 0 and is
    // aligned, 0x1048 gives 8 and is not. The test holds only if getAlignment() returns a power of
    // two. A null pointer counts as aligned.
    return (reinterpret_cast<std::uintptr_t>(p) & (vMRV_simd->getAlignment() - 1)) == 0;
}

// Always true; part of the exported interface.
template <class T>
inline bool vMRV_vsMulsMulAdd()
{
    // T appears in no parameter and cannot be deduced, so a caller has to name it, as in
    // vMRV_vsMulsMulAdd<float>(). The empty argument list keeps this apart from the forwarders of
    // the same name, which take six arguments and process arrays.
    return true;
}
// Keeps each includer from emitting its own copy of this instantiation. A call that is not inlined
// links to the exported one, so the library must hold one explicit instantiation definition. As
// the template is inline, a compiler may still put the body in place of the call.
extern template MRV_EXPORT bool vMRV_vsMulsMulAdd<float>();
// float and double are the two types covered this way; another T would be instantiated implicitly
// in the code that names it.
extern template MRV_EXPORT bool vMRV_vsMulsMulAdd<double>();

#undef MRV_API_INLINE
