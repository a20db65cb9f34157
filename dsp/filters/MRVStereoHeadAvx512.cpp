// The AVX-512F loop of MRVStereoHead, compiled for that instruction set.
#include "MRVStereoHead.h"

#include <immintrin.h>

void mrvStereoHeadAvx512(const double* a0, const double* a1, const double* copies, unsigned copyLength,
                         unsigned length, double* c0, double* c1, unsigned n)
{
    // Outputs k0 + 8v + e (v = 0, 1) take a[k0 + t]·h[r + e] with
    // r = length − 1 − t + 8v over t = 0 … length + 14. u = r + 16 indexes the
    // padded kernel, read from copy u mod 8 at u − u mod 8, an aligned place:
    // for eight steps from a multiple of 8 (length is one) the copies run
    // 7 … 0 at one place. Even and odd steps sum apart so eight multiply-add
    // chains run at once.
    for (unsigned k0 = 0; k0 < n; k0 += 16)
    {
        __m512d sum[2][2][2]; // channel, vector, parity of t
        for (auto& channel : sum)
            for (auto& vector : channel)
                vector[0] = vector[1] = _mm512_setzero_pd();
        const auto step = [&](const double* kernel, unsigned t, unsigned parity) {
            const __m512d h0 = _mm512_loadu_pd(kernel);
            const __m512d h1 = _mm512_loadu_pd(kernel + 8);
            const __m512d x0 = _mm512_set1_pd(a0[k0 + t]);
            const __m512d x1 = _mm512_set1_pd(a1[k0 + t]);
            sum[0][0][parity] = _mm512_fmadd_pd(x0, h0, sum[0][0][parity]);
            sum[0][1][parity] = _mm512_fmadd_pd(x0, h1, sum[0][1][parity]);
            sum[1][0][parity] = _mm512_fmadd_pd(x1, h0, sum[1][0][parity]);
            sum[1][1][parity] = _mm512_fmadd_pd(x1, h1, sum[1][1][parity]);
        };
        unsigned t = 0;
        for (; t < length + 8; t += 8)
        {
            const double* place = copies + (length + 8 - t);
            for (unsigned j = 0; j < 8; ++j)
                step(place + (7 - j) * copyLength, t + j, j & 1);
        }
        for (; t < length + 15; ++t)
        {
            const unsigned u = length + 15 - t;
            step(copies + (u % 8) * copyLength + (u - u % 8), t, t & 1);
        }
        _mm512_storeu_pd(c0 + k0, _mm512_add_pd(sum[0][0][0], sum[0][0][1]));
        _mm512_storeu_pd(c0 + k0 + 8, _mm512_add_pd(sum[0][1][0], sum[0][1][1]));
        _mm512_storeu_pd(c1 + k0, _mm512_add_pd(sum[1][0][0], sum[1][0][1]));
        _mm512_storeu_pd(c1 + k0 + 8, _mm512_add_pd(sum[1][1][0], sum[1][1][1]));
    }
    _mm256_zeroupper();
}
