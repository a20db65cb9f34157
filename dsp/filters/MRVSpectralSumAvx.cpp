// The AVX flavour without FMA: two bins per register, each term's products
// rounded as the plain flavour rounds them (MRVSpectralSumUnfused.inl).
// Compiled with -mavx and without contraction; called only where the
// instruction-set ceiling allows AVX.
#include "MRVSpectralSum.h"

#include <immintrin.h>

namespace MRVSpectralSum
{
namespace
{
struct Lanes
{
    using V = __m256d;
    static constexpr unsigned bins = 2;
    static V load(const double* p) { return _mm256_loadu_pd(p); }
    static void store(double* p, V v) { _mm256_storeu_pd(p, v); }
    static V mul(V a, V b) { return _mm256_mul_pd(a, b); }
    static V add(V a, V b) { return _mm256_add_pd(a, b); }
    static V swapPairs(V v) { return _mm256_permute_pd(v, 0x5); }
    // Per bin: (a0, b0) and (a1, b1).
    static V firsts(V a, V b) { return _mm256_unpacklo_pd(a, b); }
    static V seconds(V a, V b) { return _mm256_unpackhi_pd(a, b); }
    // Per bin: (u0 − v0, u1 + v1).
    static V subAdd(V u, V v) { return _mm256_addsub_pd(u, v); }
};

#include "MRVSpectralSumUnfused.inl"
} // namespace

void accumulateAvx(double* const* acc, unsigned numChannels, const Term* terms, unsigned numTerms, unsigned numBins)
{
    runChannels(acc, numChannels, terms, numTerms, numBins);
    _mm256_zeroupper();
}
} // namespace MRVSpectralSum
