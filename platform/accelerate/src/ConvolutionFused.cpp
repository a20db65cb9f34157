// The fused direct convolution kernel: the block scheme of
// ConvolutionBlocks.inl with AVX-512 lanes and a fused multiply-add per tap
// (compiled with -mavx512f -mfma; Convolution.cpp calls it only where the
// processor and system support AVX-512).

#include "ConvolutionKernels.h"

#include <immintrin.h>

namespace
{
struct FusedLanes
{
    using T = double;
    using V = __m512d;
    static constexpr vDSP_Length width = 8;
    static V zero() { return _mm512_setzero_pd(); }
    static V broadcast(T x) { return _mm512_set1_pd(x); }
    static V load(const T* p) { return _mm512_loadu_pd(p); }
    static void store(T* p, V v) { _mm512_storeu_pd(p, v); }
    static V multiplyAdd(V acc, V x, V y) { return _mm512_fmadd_pd(x, y, acc); }
};

template <typename L, int Vectors>
inline void block(const double* a, const double* lastTap, double* c, vDSP_Length taps)
{
    typename L::V acc[Vectors];
    for (int j = 0; j < Vectors; ++j)
        acc[j] = L::zero();
    for (vDSP_Length p = 0; p < taps; ++p)
    {
        const typename L::V tap = L::broadcast(lastTap[-vDSP_Stride(p)]);
        const double* x = a + p;
        for (int j = 0; j < Vectors; ++j)
            acc[j] = L::multiplyAdd(acc[j], L::load(x + j * L::width), tap);
    }
    for (int j = 0; j < Vectors; ++j)
        L::store(c + j * L::width, acc[j]);
}
} // namespace

namespace mrv::accelerate
{
vDSP_Length convolveFusedAvx512(const double* a, const double* lastTap, double* c, vDSP_Length n, vDSP_Length taps)
{
    vDSP_Length k = 0;
    for (; k + 8 * FusedLanes::width <= n; k += 8 * FusedLanes::width)
        block<FusedLanes, 8>(a + k, lastTap, c + k, taps);
    for (; k + FusedLanes::width <= n; k += FusedLanes::width)
        block<FusedLanes, 1>(a + k, lastTap, c + k, taps);
    _mm256_zeroupper();
    return k;
}
} // namespace mrv::accelerate
