// The AVX-512F flavour: four bins per register, sixteen bins held in four
// registers across all terms. Called only where the processor and system run
// AVX-512F.
#include "MRVSpectralSum.h"

#include <immintrin.h>

namespace MRVSpectralSum
{
namespace
{
// x · h for four interleaved bins: (xr·hr − xi·hi, xi·hr + xr·hi) as
// x·(hr, hr) + swapped x·(−hi, hi).
inline __m512d multiplyAdd(__m512d sum, const double* x, const double* even, const double* odd)
{
    const __m512d v = _mm512_loadu_pd(x);
    sum = _mm512_fmadd_pd(v, _mm512_loadu_pd(even), sum);
    return _mm512_fmadd_pd(_mm512_shuffle_pd(v, v, 0x55), _mm512_loadu_pd(odd), sum);
}
} // namespace

void accumulateAvx512(double* acc, const Term* terms, unsigned numTerms, unsigned numBins)
{
    const unsigned values = 2 * numBins, half = 2 * numBins;
    unsigned i = 0;
    for (; i + 32 <= values; i += 32)
    {
        __m512d s0 = _mm512_loadu_pd(acc + i), s1 = _mm512_loadu_pd(acc + i + 8);
        __m512d s2 = _mm512_loadu_pd(acc + i + 16), s3 = _mm512_loadu_pd(acc + i + 24);
        for (unsigned t = 0; t < numTerms; ++t)
        {
            const double* x = terms[t].x + i;
            const double* even = terms[t].h + i;
            const double* odd = terms[t].h + half + i;
            s0 = multiplyAdd(s0, x, even, odd);
            s1 = multiplyAdd(s1, x + 8, even + 8, odd + 8);
            s2 = multiplyAdd(s2, x + 16, even + 16, odd + 16);
            s3 = multiplyAdd(s3, x + 24, even + 24, odd + 24);
        }
        _mm512_storeu_pd(acc + i, s0);
        _mm512_storeu_pd(acc + i + 8, s1);
        _mm512_storeu_pd(acc + i + 16, s2);
        _mm512_storeu_pd(acc + i + 24, s3);
    }
    for (; i + 8 <= values; i += 8)
    {
        __m512d s = _mm512_loadu_pd(acc + i);
        for (unsigned t = 0; t < numTerms; ++t)
            s = multiplyAdd(s, terms[t].x + i, terms[t].h + i, terms[t].h + half + i);
        _mm512_storeu_pd(acc + i, s);
    }
}
} // namespace MRVSpectralSum
