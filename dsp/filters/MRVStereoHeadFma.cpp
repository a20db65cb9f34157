// The AVX-with-FMA loop of MRVStereoHead, compiled for those instruction sets:
// blocks of 16 outputs, four registers per channel, each output one chain of
// fused multiply-adds in tap order. The kernel windows past either end of
// the kernel hold zeros, whose products leave a finite sum as it is, so each
// output has the bits of vDSP_convD_fused's chain.
#include "MRVStereoHead.h"

#include <immintrin.h>

void mrvStereoHeadFma(const double* a0, const double* a1, const double* windows, unsigned length, double* c0,
                      double* c1, unsigned n)
{
    // Outputs k0 + e take a[k0 + t]·h[length − 1 − t + e] over
    // t = 0 … length + 14: the window starting at u = length + 15 − t
    // (padded taps) and the one 8 further, one window back per step.
    for (unsigned k0 = 0; k0 < n; k0 += 16)
    {
        __m256d sum[2][4]; // channel, register
        for (auto& channel : sum)
            for (__m256d& s : channel)
                s = _mm256_setzero_pd();
        const double* x0 = a0 + k0;
        const double* x1 = a1 + k0;
        const double* window = windows + 8 * (length + 15);
        for (unsigned t = 0; t < length + 15; ++t)
        {
            __m256d h[4] = {_mm256_loadu_pd(window), _mm256_loadu_pd(window + 4), _mm256_loadu_pd(window + 64),
                            _mm256_loadu_pd(window + 68)};
            // In registers: GCC would otherwise load each twice, once into
            // each channel's multiply-add, and the loads bound the loop.
            for (__m256d& v : h)
                asm("" : "+x"(v));
            const __m256d s0 = _mm256_broadcast_sd(x0 + t);
            const __m256d s1 = _mm256_broadcast_sd(x1 + t);
            for (unsigned v = 0; v < 4; ++v)
            {
                sum[0][v] = _mm256_fmadd_pd(s0, h[v], sum[0][v]);
                sum[1][v] = _mm256_fmadd_pd(s1, h[v], sum[1][v]);
            }
            window -= 8;
        }
        for (unsigned v = 0; v < 4; ++v)
        {
            _mm256_storeu_pd(c0 + k0 + 4 * v, sum[0][v]);
            _mm256_storeu_pd(c1 + k0 + 4 * v, sum[1][v]);
        }
    }
    _mm256_zeroupper();
}
