// The SSE flavour: one bin per register, each term's products rounded as the
// plain flavour rounds them (MRVSpectralSumUnfused.inl). Compiled with
// -msse4.1 (it needs SSE3's addsub) and without contraction; called only
// where the instruction-set ceiling allows SSE4.1.
#include "MRVSpectralSum.h"

#include <pmmintrin.h>

namespace MRVSpectralSum
{
namespace
{
struct Lanes
{
    using V = __m128d;
    static constexpr unsigned bins = 1;
    static V load(const double* p) { return _mm_loadu_pd(p); }
    static void store(double* p, V v) { _mm_storeu_pd(p, v); }
    static V mul(V a, V b) { return _mm_mul_pd(a, b); }
    static V add(V a, V b) { return _mm_add_pd(a, b); }
    static V swapPairs(V v) { return _mm_shuffle_pd(v, v, 1); }
    static V firsts(V a, V b) { return _mm_unpacklo_pd(a, b); }
    static V seconds(V a, V b) { return _mm_unpackhi_pd(a, b); }
    static V subAdd(V u, V v) { return _mm_addsub_pd(u, v); }
};

#include "MRVSpectralSumUnfused.inl"
} // namespace

void accumulateSse(double* const* acc, unsigned numChannels, const Term* terms, unsigned numTerms, unsigned numBins)
{
    runChannels(acc, numChannels, terms, numTerms, numBins);
}
} // namespace MRVSpectralSum
