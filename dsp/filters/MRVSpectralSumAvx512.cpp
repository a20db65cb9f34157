// The AVX-512F flavour: four bins per register; per channel, sixteen bins
// held across all terms as the products' two halves, (xr·hr, xi·hi) and
// (xr·hi, xi·hr), joined into (re, im) once at the end. Called only where the
// processor and system run AVX-512F.
#include "MRVSpectralSum.h"

#include <immintrin.h>

namespace MRVSpectralSum
{
namespace
{
constexpr unsigned kVectors = 4; // registers of bins per channel and stretch

inline __m512d swapPairs(__m512d v) { return _mm512_shuffle_pd(v, v, 0x55); }

// (a0 − a1, b0 + b1) per bin from the halves a = (xr·hr, xi·hi), b = (xr·hi, xi·hr).
inline __m512d join(__m512d a, __m512d b)
{
    return _mm512_mask_blend_pd(0xaa, _mm512_sub_pd(a, swapPairs(a)), _mm512_add_pd(b, swapPairs(b)));
}

template <unsigned Channels, unsigned Vectors>
void stretch(double* const* acc, const Term* terms, unsigned numTerms, unsigned i)
{
    __m512d a[Channels][Vectors], b[Channels][Vectors];
    for (unsigned c = 0; c < Channels; ++c)
        for (unsigned v = 0; v < Vectors; ++v)
        {
            a[c][v] = _mm512_setzero_pd();
            b[c][v] = _mm512_setzero_pd();
        }
    for (unsigned t = 0; t < numTerms; ++t)
        for (unsigned v = 0; v < Vectors; ++v)
        {
            const __m512d h = _mm512_loadu_pd(terms[t].h + i + 8 * v);
            const __m512d hSwapped = swapPairs(h);
            for (unsigned c = 0; c < Channels; ++c)
            {
                const __m512d x = _mm512_loadu_pd(terms[t].x[c] + i + 8 * v);
                a[c][v] = _mm512_fmadd_pd(x, h, a[c][v]);
                b[c][v] = _mm512_fmadd_pd(x, hSwapped, b[c][v]);
            }
        }
    for (unsigned c = 0; c < Channels; ++c)
        for (unsigned v = 0; v < Vectors; ++v)
        {
            double* out = acc[c] + i + 8 * v;
            _mm512_storeu_pd(out, _mm512_add_pd(_mm512_loadu_pd(out), join(a[c][v], b[c][v])));
        }
}

template <unsigned Channels>
void run(double* const* acc, const Term* terms, unsigned numTerms, unsigned numBins)
{
    const unsigned values = 2 * numBins;
    unsigned i = 0;
    for (; i + 8 * kVectors <= values; i += 8 * kVectors)
        stretch<Channels, kVectors>(acc, terms, numTerms, i);
    for (; i < values; i += 8)
        stretch<Channels, 1>(acc, terms, numTerms, i);
}
// Whether term's block j reads the input that before's block j + 1 read,
// for every block but the last: consecutive partitions of a convolution.
template <unsigned Channels, unsigned Blocks>
bool follows(const JointTerm& term, const JointTerm& before)
{
    for (unsigned j = 0; j + 1 < Blocks; ++j)
        for (unsigned c = 0; c < Channels; ++c)
            if (term.x[j][c] != before.x[j + 1][c])
                return false;
    return true;
}

// One register of bins of every block and channel, each summed over the
// terms exactly as stretch() sums it. Where a term follows the one before,
// only its last block's input is loaded: the others are in registers.
template <unsigned Channels, unsigned Blocks>
void jointStretch(double* const (*acc)[2], const JointTerm* terms, unsigned numTerms, unsigned i)
{
    __m512d a[Blocks][Channels], b[Blocks][Channels], x[Blocks][Channels];
#pragma GCC unroll 4
    for (unsigned j = 0; j < Blocks; ++j)
#pragma GCC unroll 2
        for (unsigned c = 0; c < Channels; ++c)
        {
            a[j][c] = _mm512_setzero_pd();
            b[j][c] = _mm512_setzero_pd();
            x[j][c] = _mm512_setzero_pd();
        }
    for (unsigned t = 0; t < numTerms; ++t)
    {
        const __m512d h = _mm512_loadu_pd(terms[t].h + i);
        const __m512d hSwapped = swapPairs(h);
        const bool shifted = t > 0 && follows<Channels, Blocks>(terms[t], terms[t - 1]);
#pragma GCC unroll 4
        for (unsigned j = 0; j < Blocks; ++j)
#pragma GCC unroll 2
            for (unsigned c = 0; c < Channels; ++c)
            {
                x[j][c] = j + 1 < Blocks && shifted ? x[j + 1][c] : _mm512_loadu_pd(terms[t].x[j][c] + i);
                a[j][c] = _mm512_fmadd_pd(x[j][c], h, a[j][c]);
                b[j][c] = _mm512_fmadd_pd(x[j][c], hSwapped, b[j][c]);
            }
    }
#pragma GCC unroll 4
    for (unsigned j = 0; j < Blocks; ++j)
#pragma GCC unroll 2
        for (unsigned c = 0; c < Channels; ++c)
        {
            double* out = acc[j][c] + i;
            _mm512_storeu_pd(out, _mm512_add_pd(_mm512_loadu_pd(out), join(a[j][c], b[j][c])));
        }
}

template <unsigned Channels, unsigned Blocks>
void runJoint(double* const (*acc)[2], const JointTerm* terms, unsigned numTerms, unsigned numBins)
{
    for (unsigned i = 0; i < 2 * numBins; i += 8)
        jointStretch<Channels, Blocks>(acc, terms, numTerms, i);
}

// Vectors registers of bins of both blocks and every channel: block 0 sums
// each term as stretch() does, block 1 each input with the kernel before,
// kept in registers from the term before (a zero kernel before the first,
// which adds exact zeros).
template <unsigned Channels, unsigned Vectors>
void laggedStretch(double* const (*acc)[2], const Term* terms, unsigned numTerms, unsigned i)
{
    __m512d a[2][Channels][Vectors], b[2][Channels][Vectors], h[Vectors], hSwapped[Vectors];
    for (unsigned v = 0; v < Vectors; ++v)
    {
        h[v] = hSwapped[v] = _mm512_setzero_pd();
        for (unsigned j = 0; j < 2; ++j)
            for (unsigned c = 0; c < Channels; ++c)
                a[j][c][v] = b[j][c][v] = _mm512_setzero_pd();
    }
    for (unsigned t = 0; t < numTerms; ++t)
        for (unsigned v = 0; v < Vectors; ++v)
        {
            const __m512d next = _mm512_loadu_pd(terms[t].h + i + 8 * v);
            const __m512d nextSwapped = swapPairs(next);
            for (unsigned c = 0; c < Channels; ++c)
            {
                const __m512d x = _mm512_loadu_pd(terms[t].x[c] + i + 8 * v);
                a[0][c][v] = _mm512_fmadd_pd(x, next, a[0][c][v]);
                b[0][c][v] = _mm512_fmadd_pd(x, nextSwapped, b[0][c][v]);
                a[1][c][v] = _mm512_fmadd_pd(x, h[v], a[1][c][v]);
                b[1][c][v] = _mm512_fmadd_pd(x, hSwapped[v], b[1][c][v]);
            }
            h[v] = next;
            hSwapped[v] = nextSwapped;
        }
    for (unsigned j = 0; j < 2; ++j)
        for (unsigned c = 0; c < Channels; ++c)
            for (unsigned v = 0; v < Vectors; ++v)
            {
                double* out = acc[j][c] + i + 8 * v;
                _mm512_storeu_pd(out, _mm512_add_pd(_mm512_loadu_pd(out), join(a[j][c][v], b[j][c][v])));
            }
}

template <unsigned Channels>
void runLagged(double* const (*acc)[2], const Term* terms, unsigned numTerms, unsigned numBins)
{
    constexpr unsigned kLaggedVectors = 2;
    const unsigned values = 2 * numBins;
    unsigned i = 0;
    for (; i + 8 * kLaggedVectors <= values; i += 8 * kLaggedVectors)
        laggedStretch<Channels, kLaggedVectors>(acc, terms, numTerms, i);
    for (; i < values; i += 8)
        laggedStretch<Channels, 1>(acc, terms, numTerms, i);
}

template <unsigned Channels>
void runJointBlocks(double* const (*acc)[2], unsigned numBlocks, const JointTerm* terms, unsigned numTerms,
                    unsigned numBins)
{
    switch (numBlocks)
    {
    case 1: runJoint<Channels, 1>(acc, terms, numTerms, numBins); break;
    case 2: runJoint<Channels, 2>(acc, terms, numTerms, numBins); break;
    case 3: runJoint<Channels, 3>(acc, terms, numTerms, numBins); break;
    case 4: runJoint<Channels, 4>(acc, terms, numTerms, numBins); break;
    default: break;
    }
}
} // namespace

void accumulateJointAvx512(double* const (*acc)[2], unsigned numBlocks, unsigned numChannels, const JointTerm* terms,
                           unsigned numTerms, unsigned numBins)
{
    static_assert(kMaxJointBlocks == 4);
    if (numChannels == 2)
        runJointBlocks<2>(acc, numBlocks, terms, numTerms, numBins);
    else
        runJointBlocks<1>(acc, numBlocks, terms, numTerms, numBins);
}

void accumulateLaggedAvx512(double* const (*acc)[2], unsigned numChannels, const Term* terms, unsigned numTerms,
                            unsigned numBins)
{
    if (numTerms == 0)
        return;
    if (numChannels == 2)
        runLagged<2>(acc, terms, numTerms, numBins);
    else
        runLagged<1>(acc, terms, numTerms, numBins);
}

void accumulateAvx512(double* const* acc, unsigned numChannels, const Term* terms, unsigned numTerms,
                      unsigned numBins)
{
    if (numChannels == 2)
        run<2>(acc, terms, numTerms, numBins);
    else
        run<1>(acc, terms, numTerms, numBins);
}
} // namespace MRVSpectralSum
