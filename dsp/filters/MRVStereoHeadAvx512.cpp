// The AVX-512F loop of MRVStereoHead, compiled for that instruction set.
#include "MRVStereoHead.h"

#include <immintrin.h>

void mrvStereoHeadAvx512(const double* a0, const double* a1, const double* windows, unsigned length, double* c0,
                         double* c1, unsigned n, unsigned from, unsigned to)
{
    // Outputs k0 + 8v + e (v = 0, 1) take a[k0 + t]·h[r + e] with
    // r = length − 1 − t + 8v over t = 0 … length + 14: the window starting
    // at u = r + 16 (padded taps), one window back per step. Even and odd
    // steps sum apart so eight multiply-add chains run at once. Only the
    // steps whose input a[k0 + t] lies in [from, to) run.
    for (unsigned k0 = 0; k0 < n; k0 += 16)
    {
        const unsigned t0 = from > k0 ? from - k0 : 0;
        const unsigned end = to > k0 ? to - k0 : 0;
        const unsigned t1 = end < length + 15 ? end : length + 15;
        const unsigned steps = t1 > t0 ? t1 - t0 : 0;
        __m512d sum[2][2][2]; // channel, vector, parity of t
        for (auto& channel : sum)
            for (auto& vector : channel)
                vector[0] = vector[1] = _mm512_setzero_pd();
        const double* x0 = a0 + k0 + t0;
        const double* x1 = a1 + k0 + t0;
        const double* window = windows + 8 * (length + 15 - t0);
        const auto step = [&](unsigned parity) {
            __m512d h0 = _mm512_loadu_pd(window);
            __m512d h1 = _mm512_loadu_pd(window + 64);
            // In registers: GCC would otherwise load each twice, once into
            // each channel's multiply-add, and the loads bound the loop.
            asm("" : "+v"(h0), "+v"(h1));
            const __m512d s0 = _mm512_set1_pd(*x0++);
            const __m512d s1 = _mm512_set1_pd(*x1++);
            sum[0][0][parity] = _mm512_fmadd_pd(s0, h0, sum[0][0][parity]);
            sum[0][1][parity] = _mm512_fmadd_pd(s0, h1, sum[0][1][parity]);
            sum[1][0][parity] = _mm512_fmadd_pd(s1, h0, sum[1][0][parity]);
            sum[1][1][parity] = _mm512_fmadd_pd(s1, h1, sum[1][1][parity]);
            window -= 8;
        };
        // Pairs, then an even one when the count is odd (always for the whole range).
        for (unsigned t = 0; t + 1 < steps; t += 2)
        {
            step(0);
            step(1);
        }
        if (steps % 2 != 0)
            step(0);
        _mm512_storeu_pd(c0 + k0, _mm512_add_pd(sum[0][0][0], sum[0][0][1]));
        _mm512_storeu_pd(c0 + k0 + 8, _mm512_add_pd(sum[0][1][0], sum[0][1][1]));
        _mm512_storeu_pd(c1 + k0, _mm512_add_pd(sum[1][0][0], sum[1][0][1]));
        _mm512_storeu_pd(c1 + k0 + 8, _mm512_add_pd(sum[1][1][0], sum[1][1][1]));
    }
    _mm256_zeroupper();
}
