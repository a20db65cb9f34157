// The AVX-with-FMA flavour: two bins per register; per channel, four bins
// held across all terms as the products' two halves, joined into (re, im)
// once at the end (see the AVX-512F flavour). Every lane adds the same
// products in the same order as the AVX-512F flavour's, so the two give the
// same bits. The joint and lagged sums keep fewer bins and blocks in
// registers than there, sixteen of them holding half as much. Called only where the
// instruction-set ceiling allows AVX and FMA.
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

// Whether every term's block j reads the input that the term before's block
// j + 1 read, for every block but the last: consecutive partitions of a
// convolution, as whole-block runs pass them when no partition between is
// negligible.
template <unsigned Blocks>
bool allFollow(unsigned numChannels, const JointTerm* terms, unsigned numTerms)
{
    for (unsigned t = 1; t < numTerms; ++t)
        for (unsigned j = 0; j + 1 < Blocks; ++j)
            for (unsigned c = 0; c < numChannels; ++c)
                if (terms[t].x[j][c] != terms[t - 1].x[j + 1][c])
                    return false;
    return true;
}

// One register of bins of every block of channel c, each summed over the
// terms exactly as stretch() sums it. Where the terms follow each other, a
// term's blocks but the last take their inputs from the registers the term
// before loaded, so each term loads one input.
template <unsigned Blocks, bool Follow>
void jointStretch(double* const (*acc)[2], unsigned c, const JointTerm* terms, unsigned numTerms, unsigned i)
{
    __m256d a[Blocks], b[Blocks], x[Blocks];
#pragma GCC unroll 4
    for (unsigned j = 0; j < Blocks; ++j)
    {
        a[j] = b[j] = _mm256_setzero_pd();
        x[j] = numTerms > 0 ? _mm256_loadu_pd(terms[0].x[j][c] + i) : _mm256_setzero_pd();
    }
    for (unsigned t = 0; t < numTerms; ++t)
    {
        const __m256d h = _mm256_loadu_pd(terms[t].h + i);
        const __m256d hSwapped = swapPairs(h);
#pragma GCC unroll 4
        for (unsigned j = 0; j < Blocks; ++j)
        {
            if (t > 0)
                x[j] = Follow && j + 1 < Blocks ? x[j + 1] : _mm256_loadu_pd(terms[t].x[j][c] + i);
            a[j] = _mm256_fmadd_pd(x[j], h, a[j]);
            b[j] = _mm256_fmadd_pd(x[j], hSwapped, b[j]);
        }
    }
    for (unsigned j = 0; j < Blocks; ++j)
    {
        double* out = acc[j][c] + i;
        _mm256_storeu_pd(out, _mm256_add_pd(_mm256_loadu_pd(out), join(a[j], b[j])));
    }
}

// Channel by channel within each register of bins, so the second channel's
// kernels come from the cache.
template <unsigned Blocks, bool Follow>
void runJoint(double* const (*acc)[2], unsigned numChannels, const JointTerm* terms, unsigned numTerms,
              unsigned numBins)
{
    for (unsigned i = 0; i < 2 * numBins; i += 4)
        for (unsigned c = 0; c < numChannels; ++c)
            jointStretch<Blocks, Follow>(acc, c, terms, numTerms, i);
}

template <unsigned Blocks>
void runJointBlocks(double* const (*acc)[2], unsigned numChannels, const JointTerm* terms, unsigned numTerms,
                    unsigned numBins)
{
    if (allFollow<Blocks>(numChannels, terms, numTerms))
        runJoint<Blocks, true>(acc, numChannels, terms, numTerms, numBins);
    else
        runJoint<Blocks, false>(acc, numChannels, terms, numTerms, numBins);
}

// One register of bins of both blocks and every channel: block 0 sums each
// term as stretch() does, block 1 each input with the kernel before, kept in
// registers from the term before (a zero kernel before the first, which adds
// exact zeros).
template <unsigned Channels>
void laggedStretch(double* const (*acc)[2], const Term* terms, unsigned numTerms, unsigned i)
{
    __m256d a[2][Channels], b[2][Channels];
    __m256d h = _mm256_setzero_pd(), hSwapped = _mm256_setzero_pd();
    for (unsigned j = 0; j < 2; ++j)
        for (unsigned c = 0; c < Channels; ++c)
            a[j][c] = b[j][c] = _mm256_setzero_pd();
    for (unsigned t = 0; t < numTerms; ++t)
    {
        const __m256d next = _mm256_loadu_pd(terms[t].h + i);
        const __m256d nextSwapped = swapPairs(next);
        for (unsigned c = 0; c < Channels; ++c)
        {
            const __m256d x = _mm256_loadu_pd(terms[t].x[c] + i);
            a[0][c] = _mm256_fmadd_pd(x, next, a[0][c]);
            b[0][c] = _mm256_fmadd_pd(x, nextSwapped, b[0][c]);
            a[1][c] = _mm256_fmadd_pd(x, h, a[1][c]);
            b[1][c] = _mm256_fmadd_pd(x, hSwapped, b[1][c]);
        }
        h = next;
        hSwapped = nextSwapped;
    }
    for (unsigned j = 0; j < 2; ++j)
        for (unsigned c = 0; c < Channels; ++c)
        {
            double* out = acc[j][c] + i;
            _mm256_storeu_pd(out, _mm256_add_pd(_mm256_loadu_pd(out), join(a[j][c], b[j][c])));
        }
}

template <unsigned Channels>
void runLagged(double* const (*acc)[2], const Term* terms, unsigned numTerms, unsigned numBins)
{
    for (unsigned i = 0; i < 2 * numBins; i += 4)
        laggedStretch<Channels>(acc, terms, numTerms, i);
}
} // namespace

void accumulateFma(double* const* acc, unsigned numChannels, const Term* terms, unsigned numTerms, unsigned numBins)
{
    if (numChannels == 2)
        run<2>(acc, terms, numTerms, numBins);
    else
        run<1>(acc, terms, numTerms, numBins);
}

void accumulateJointFma(double* const (*acc)[2], unsigned numBlocks, unsigned numChannels, const JointTerm* terms,
                        unsigned numTerms, unsigned numBins)
{
    static_assert(kMaxJointBlocks == 4);
    switch (numBlocks)
    {
    case 1: runJointBlocks<1>(acc, numChannels, terms, numTerms, numBins); break;
    case 2: runJointBlocks<2>(acc, numChannels, terms, numTerms, numBins); break;
    case 3: runJointBlocks<3>(acc, numChannels, terms, numTerms, numBins); break;
    case 4: runJointBlocks<4>(acc, numChannels, terms, numTerms, numBins); break;
    default: break;
    }
}

void accumulateLaggedFma(double* const (*acc)[2], unsigned numChannels, const Term* terms, unsigned numTerms,
                         unsigned numBins)
{
    if (numTerms == 0)
        return;
    if (numChannels == 2)
        runLagged<2>(acc, terms, numTerms, numBins);
    else
        runLagged<1>(acc, terms, numTerms, numBins);
}
} // namespace MRVSpectralSum
