// Direct convolution in SSE2, the x86-64 baseline.

#include "ConvolutionKernels.h"

#include <emmintrin.h>

namespace
{
// The unnamed namespace gives this type internal linkage. The AVX kernels define their own
// FloatLanes with other widths, and sharing one name across translation units would break the
// one-definition rule.
struct FloatLanes
{
    using T = float;
    using V = __m128;
    static constexpr vDSP_Length width = 4;
    static V zero() { return _mm_setzero_ps(); }
    static V broadcast(T x) { return _mm_set1_ps(x); }
    // Unaligned access, because an array of floats need not start on a 16-byte boundary and an
    // aligned load would fault there.
    static V load(const T* p) { return _mm_loadu_ps(p); }
    static void store(T* p, V v) { _mm_storeu_ps(p, v); }
    // Two roundings per tap, product then sum. A fused form would round once and change the low
    // bits.
    static V multiplyAdd(V acc, V x, V y) { return _mm_add_ps(acc, _mm_mul_ps(x, y)); }
};

struct DoubleLanes
{
    using T = double;
    using V = __m128d;
    static constexpr vDSP_Length width = 2;
    static V zero() { return _mm_setzero_pd(); }
    static V broadcast(T x) { return _mm_set1_pd(x); }
    static V load(const T* p) { return _mm_loadu_pd(p); }
    static void store(T* p, V v) { _mm_storeu_pd(p, v); }
    static V multiplyAdd(V acc, V x, V y) { return _mm_add_pd(acc, _mm_mul_pd(x, y)); }
};

#include "ConvolutionBlocks.inl"
} // namespace

namespace mrv::accelerate
{
// No _mm256_zeroupper at the end, unlike the AVX kernels: these lanes use 128-bit registers only.
void convolveSse2(const float* a, vDSP_Stride ia, const float* f, vDSP_Stride ifs, float* c, vDSP_Stride ic,
                  vDSP_Length n, vDSP_Length taps)
{
    convolve<FloatLanes>(a, ia, f, ifs, c, ic, n, taps);
}
void convolveSse2(const double* a, vDSP_Stride ia, const double* f, vDSP_Stride ifs, double* c, vDSP_Stride ic,
                  vDSP_Length n, vDSP_Length taps)
{
    convolve<DoubleLanes>(a, ia, f, ifs, c, ic, n, taps);
}
} // namespace mrv::accelerate
