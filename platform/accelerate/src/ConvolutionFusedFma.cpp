// The fused direct convolution kernel in AVX with FMA: the block scheme of
// ConvolutionFused.cpp with four lanes, the same fused multiply-add per tap in
// the same order, so every output it writes has the AVX-512 kernel's bits
// (compiled with -mavx -mfma; Convolution.cpp calls it only where the
// instruction-set ceiling allows FMA).

#include "ConvolutionKernels.h"

#include <immintrin.h>

namespace
{
constexpr vDSP_Length kWidth = 4;

template <int Vectors>
inline void block(const double* a, const double* lastTap, double* c, vDSP_Length taps)
{
    __m256d acc[Vectors];
    for (int j = 0; j < Vectors; ++j)
        acc[j] = _mm256_setzero_pd();
    for (vDSP_Length p = 0; p < taps; ++p)
    {
        const __m256d tap = _mm256_broadcast_sd(lastTap - vDSP_Stride(p));
        const double* x = a + p;
        for (int j = 0; j < Vectors; ++j)
            acc[j] = _mm256_fmadd_pd(_mm256_loadu_pd(x + j * kWidth), tap, acc[j]);
    }
    for (int j = 0; j < Vectors; ++j)
        _mm256_storeu_pd(c + j * kWidth, acc[j]);
}
} // namespace

namespace mrv::accelerate
{
vDSP_Length convolveFusedFma(const double* a, const double* lastTap, double* c, vDSP_Length n, vDSP_Length taps)
{
    vDSP_Length k = 0;
    for (; k + 8 * kWidth <= n; k += 8 * kWidth)
        block<8>(a + k, lastTap, c + k, taps);
    for (; k + kWidth <= n; k += kWidth)
        block<1>(a + k, lastTap, c + k, taps);
    _mm256_zeroupper();
    return k;
}
} // namespace mrv::accelerate
