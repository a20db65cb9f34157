// Direct convolution in AVX (compiled with -mavx, run only where supported).
// No fused multiply-add: each tap rounds its product and its sum as the
// baseline does, so the results are the same bits.

#include "ConvolutionKernels.h"

#include <immintrin.h>

namespace
{
struct FloatLanes
{
    using T = float;
    using V = __m256;
    static constexpr vDSP_Length width = 8;
    static V zero() { return _mm256_setzero_ps(); }
    static V broadcast(T x) { return _mm256_set1_ps(x); }
    static V load(const T* p) { return _mm256_loadu_ps(p); }
    static void store(T* p, V v) { _mm256_storeu_ps(p, v); }
    static V multiplyAdd(V acc, V x, V y) { return _mm256_add_ps(acc, _mm256_mul_ps(x, y)); }
};

struct DoubleLanes
{
    using T = double;
    using V = __m256d;
    static constexpr vDSP_Length width = 4;
    static V zero() { return _mm256_setzero_pd(); }
    static V broadcast(T x) { return _mm256_set1_pd(x); }
    static V load(const T* p) { return _mm256_loadu_pd(p); }
    static void store(T* p, V v) { _mm256_storeu_pd(p, v); }
    static V multiplyAdd(V acc, V x, V y) { return _mm256_add_pd(acc, _mm256_mul_pd(x, y)); }
};

#include "ConvolutionBlocks.inl"
} // namespace

namespace mrv::accelerate
{
void convolveAvx(const float* a, vDSP_Stride ia, const float* f, vDSP_Stride ifs, float* c, vDSP_Stride ic,
                 vDSP_Length n, vDSP_Length taps)
{
    convolve<FloatLanes>(a, ia, f, ifs, c, ic, n, taps);
    _mm256_zeroupper();
}
void convolveAvx(const double* a, vDSP_Stride ia, const double* f, vDSP_Stride ifs, double* c, vDSP_Stride ic,
                 vDSP_Length n, vDSP_Length taps)
{
    convolve<DoubleLanes>(a, ia, f, ifs, c, ic, n, taps);
    _mm256_zeroupper();
}
} // namespace mrv::accelerate
