// Direct convolution in AVX-512 (compiled with -mavx512f, run only where the
// processor and the system support it).
// No fused multiply-add: each tap rounds its product and its sum as the
// baseline does, so the results are the same bits.

#include "ConvolutionKernels.h"

#include <immintrin.h>

namespace
{
struct FloatLanes
{
    using T = float;
    using V = __m512;
    static constexpr vDSP_Length width = 16;
    static V zero() { return _mm512_setzero_ps(); }
    static V broadcast(T x) { return _mm512_set1_ps(x); }
    static V load(const T* p) { return _mm512_loadu_ps(p); }
    static void store(T* p, V v) { _mm512_storeu_ps(p, v); }
    static V multiplyAdd(V acc, V x, V y) { return _mm512_add_ps(acc, _mm512_mul_ps(x, y)); }
};

struct DoubleLanes
{
    using T = double;
    using V = __m512d;
    static constexpr vDSP_Length width = 8;
    static V zero() { return _mm512_setzero_pd(); }
    static V broadcast(T x) { return _mm512_set1_pd(x); }
    static V load(const T* p) { return _mm512_loadu_pd(p); }
    static void store(T* p, V v) { _mm512_storeu_pd(p, v); }
    static V multiplyAdd(V acc, V x, V y) { return _mm512_add_pd(acc, _mm512_mul_pd(x, y)); }
};

#include "ConvolutionBlocks.inl"
} // namespace

namespace mrv::accelerate
{
void convolveAvx512(const float* a, vDSP_Stride ia, const float* f, vDSP_Stride ifs, float* c, vDSP_Stride ic,
                 vDSP_Length n, vDSP_Length taps)
{
    convolve<FloatLanes>(a, ia, f, ifs, c, ic, n, taps);
    _mm256_zeroupper();
}
void convolveAvx512(const double* a, vDSP_Stride ia, const double* f, vDSP_Stride ifs, double* c, vDSP_Stride ic,
                 vDSP_Length n, vDSP_Length taps)
{
    convolve<DoubleLanes>(a, ia, f, ifs, c, ic, n, taps);
    _mm256_zeroupper();
}
} // namespace mrv::accelerate
