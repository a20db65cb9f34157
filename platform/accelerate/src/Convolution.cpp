// Direct FIR correlation/convolution, the hot loop of the direct convolvers.
//
// Unit-stride signal and output run in SSE2 blocks: each block keeps its
// outputs in vector accumulators and walks the taps once, broadcasting one tap
// and multiplying it with the signal shifted by that tap. Every output is the
// sum over p in ascending order, starting from zero, both in blocks and in the
// scalar tail, so the result does not depend on where an output falls.

#include "VectorDsp.h"

#include <emmintrin.h>

namespace
{
struct FloatLanes
{
    using T = float;
    using V = __m128;
    static constexpr vDSP_Length width = 4;
    static V zero() { return _mm_setzero_ps(); }
    static V broadcast(T x) { return _mm_set1_ps(x); }
    static V load(const T* p) { return _mm_loadu_ps(p); }
    static void store(T* p, V v) { _mm_storeu_ps(p, v); }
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

// Vectors × width consecutive outputs starting at c.
template <typename L, int Vectors>
inline void block(const typename L::T* a, const typename L::T* f, vDSP_Stride fstride, typename L::T* c,
                  vDSP_Length taps)
{
    typename L::V acc[Vectors];
    for (int j = 0; j < Vectors; ++j)
        acc[j] = L::zero();
    for (vDSP_Length p = 0; p < taps; ++p)
    {
        const typename L::V tap = L::broadcast(f[vDSP_Stride(p) * fstride]);
        const typename L::T* x = a + p;
        for (int j = 0; j < Vectors; ++j)
            acc[j] = L::multiplyAdd(acc[j], L::load(x + j * L::width), tap);
    }
    for (int j = 0; j < Vectors; ++j)
        L::store(c + j * L::width, acc[j]);
}

template <typename T>
inline T output(const T* a, vDSP_Stride astride, const T* f, vDSP_Stride fstride, vDSP_Length taps)
{
    T sum = 0;
    for (vDSP_Length p = 0; p < taps; ++p)
        sum += a[vDSP_Stride(p) * astride] * f[vDSP_Stride(p) * fstride];
    return sum;
}

template <typename L>
void convolve(const typename L::T* a, vDSP_Stride ia, const typename L::T* f, vDSP_Stride ifs, typename L::T* c,
              vDSP_Stride ic, vDSP_Length n, vDSP_Length taps)
{
    vDSP_Length k = 0;
    if (ia == 1 && ic == 1)
    {
        constexpr int wide = 8;
        for (; k + wide * L::width <= n; k += wide * L::width)
            block<L, wide>(a + k, f, ifs, c + k, taps);
        for (; k + L::width <= n; k += L::width)
            block<L, 1>(a + k, f, ifs, c + k, taps);
    }
    for (; k < n; ++k)
        c[vDSP_Stride(k) * ic] = output(a + vDSP_Stride(k) * ia, ia, f, ifs, taps);
}
} // namespace

void vDSP_conv(const float* A, vDSP_Stride IA, const float* F, vDSP_Stride IF, float* C, vDSP_Stride IC,
               vDSP_Length N, vDSP_Length P)
{
    convolve<FloatLanes>(A, IA, F, IF, C, IC, N, P);
}

void vDSP_convD(const double* A, vDSP_Stride IA, const double* F, vDSP_Stride IF, double* C, vDSP_Stride IC,
                vDSP_Length N, vDSP_Length P)
{
    convolve<DoubleLanes>(A, IA, F, IF, C, IC, N, P);
}
