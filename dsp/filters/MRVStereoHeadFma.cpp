// The AVX-with-FMA loop of MRVStereoHead (MRVStereoHeadLoop.inl), compiled for
// those instruction sets: blocks of 16 outputs, one fused multiply-add per tap.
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
    static V multiplyAdd(V sum, V x, V h) { return _mm256_fmadd_pd(x, h, sum); }
};

#include "MRVStereoHeadLoop.inl"
} // namespace

void mrvStereoHeadFma(const double* a0, const double* a1, const double* windows, unsigned length, double* c0,
                      double* c1, unsigned n, unsigned from, unsigned to)
{
    runBlocks(a0, a1, windows, length, c0, c1, n, from, to);
    _mm256_zeroupper();
}
