// The AVX-with-FMA flavour: two bins per register, eight bins held in four
// registers across all terms. Called only where the processor runs AVX and FMA.
#include "MRVSpectralSum.h"

#include <immintrin.h>

namespace MRVSpectralSum
{
namespace
{
inline __m256d multiplyAdd(__m256d sum, const double* x, const double* even, const double* odd)
{
    const __m256d v = _mm256_loadu_pd(x);
    sum = _mm256_fmadd_pd(v, _mm256_loadu_pd(even), sum);
    return _mm256_fmadd_pd(_mm256_shuffle_pd(v, v, 0x5), _mm256_loadu_pd(odd), sum);
}
} // namespace

void accumulateFma(double* acc, const Term* terms, unsigned numTerms, unsigned numBins)
{
    const unsigned values = 2 * numBins, half = 2 * numBins;
    unsigned i = 0;
    for (; i + 16 <= values; i += 16)
    {
        __m256d s0 = _mm256_loadu_pd(acc + i), s1 = _mm256_loadu_pd(acc + i + 4);
        __m256d s2 = _mm256_loadu_pd(acc + i + 8), s3 = _mm256_loadu_pd(acc + i + 12);
        for (unsigned t = 0; t < numTerms; ++t)
        {
            const double* x = terms[t].x + i;
            const double* even = terms[t].h + i;
            const double* odd = terms[t].h + half + i;
            s0 = multiplyAdd(s0, x, even, odd);
            s1 = multiplyAdd(s1, x + 4, even + 4, odd + 4);
            s2 = multiplyAdd(s2, x + 8, even + 8, odd + 8);
            s3 = multiplyAdd(s3, x + 12, even + 12, odd + 12);
        }
        _mm256_storeu_pd(acc + i, s0);
        _mm256_storeu_pd(acc + i + 4, s1);
        _mm256_storeu_pd(acc + i + 8, s2);
        _mm256_storeu_pd(acc + i + 12, s3);
    }
    for (; i < values; i += 4) // numBins is a multiple of 4
    {
        __m256d s = _mm256_loadu_pd(acc + i);
        for (unsigned t = 0; t < numTerms; ++t)
            s = multiplyAdd(s, terms[t].x + i, terms[t].h + i, terms[t].h + half + i);
        _mm256_storeu_pd(acc + i, s);
    }
}
} // namespace MRVSpectralSum
