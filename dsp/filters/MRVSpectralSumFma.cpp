// The AVX-with-FMA flavour: two bins per register; per channel, four bins
// held across all terms as the products' two halves, joined into (re, im)
// once at the end (see the AVX-512F flavour). Called only where the processor
// runs AVX and FMA.
#include "MRVSpectralSum.h"

#include <immintrin.h>

namespace MRVSpectralSum
{
namespace
{
constexpr unsigned kVectors = 2; // registers of bins per channel and stretch

inline __m256d swapPairs(__m256d v) { return _mm256_shuffle_pd(v, v, 0x5); }

inline __m256d join(__m256d a, __m256d b)
{
    return _mm256_blend_pd(_mm256_sub_pd(a, swapPairs(a)), _mm256_add_pd(b, swapPairs(b)), 0xa);
}

template <unsigned Channels, unsigned Vectors>
void stretch(double* const* acc, const Term* terms, unsigned numTerms, unsigned i)
{
    __m256d a[Channels][Vectors], b[Channels][Vectors];
    for (unsigned c = 0; c < Channels; ++c)
        for (unsigned v = 0; v < Vectors; ++v)
        {
            a[c][v] = _mm256_setzero_pd();
            b[c][v] = _mm256_setzero_pd();
        }
    for (unsigned t = 0; t < numTerms; ++t)
        for (unsigned v = 0; v < Vectors; ++v)
        {
            const __m256d h = _mm256_loadu_pd(terms[t].h + i + 4 * v);
            const __m256d hSwapped = swapPairs(h);
            for (unsigned c = 0; c < Channels; ++c)
            {
                const __m256d x = _mm256_loadu_pd(terms[t].x[c] + i + 4 * v);
                a[c][v] = _mm256_fmadd_pd(x, h, a[c][v]);
                b[c][v] = _mm256_fmadd_pd(x, hSwapped, b[c][v]);
            }
        }
    for (unsigned c = 0; c < Channels; ++c)
        for (unsigned v = 0; v < Vectors; ++v)
        {
            double* out = acc[c] + i + 4 * v;
            _mm256_storeu_pd(out, _mm256_add_pd(_mm256_loadu_pd(out), join(a[c][v], b[c][v])));
        }
}

template <unsigned Channels>
void run(double* const* acc, const Term* terms, unsigned numTerms, unsigned numBins)
{
    const unsigned values = 2 * numBins;
    unsigned i = 0;
    for (; i + 4 * kVectors <= values; i += 4 * kVectors)
        stretch<Channels, kVectors>(acc, terms, numTerms, i);
    for (; i < values; i += 4)
        stretch<Channels, 1>(acc, terms, numTerms, i);
}
} // namespace

void accumulateFma(double* const* acc, unsigned numChannels, const Term* terms, unsigned numTerms, unsigned numBins)
{
    if (numChannels == 2)
        run<2>(acc, terms, numTerms, numBins);
    else
        run<1>(acc, terms, numTerms, numBins);
}
} // namespace MRVSpectralSum
