// The AVX loop of MRVStereoHead without FMA (MRVStereoHeadLoop.inl), compiled
// with -mavx and without contraction: blocks of 16 outputs, a rounded product
// and a rounded sum per tap, as vDSP_convD.
#include "MRVStereoHead.h"

#include <immintrin.h>

namespace
{
struct Lanes
{
    using V = __m256d;
    static constexpr unsigned width = 4;
    static V zero() { return _mm256_setzero_pd(); }
    static V load(const double* p) { return _mm256_loadu_pd(p); }
    static V broadcast(const double* p) { return _mm256_broadcast_sd(p); }
    static void store(double* p, V v) { _mm256_storeu_pd(p, v); }
    static V multiplyAdd(V sum, V x, V h) { return _mm256_add_pd(sum, _mm256_mul_pd(x, h)); }
};

#include "MRVStereoHeadLoop.inl"
} // namespace

void mrvStereoHeadAvx(const double* a0, const double* a1, const double* windows, unsigned length, double* c0,
                      double* c1, unsigned n, unsigned from, unsigned to)
{
    runBlocks(a0, a1, windows, length, c0, c1, n, from, to);
    _mm256_zeroupper();
}
