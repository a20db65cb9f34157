// The SSE2 loop of MRVStereoHead (MRVStereoHeadLoop.inl), baseline code for
// the SSE4.1 back-end: blocks of 8 outputs, a rounded product and a rounded
// sum per tap, as vDSP_convD.
#include "MRVStereoHead.h"

#include <emmintrin.h>

namespace
{
struct Lanes
{
    using V = __m128d;
    static constexpr unsigned width = 2;
    static V zero() { return _mm_setzero_pd(); }
    static V load(const double* p) { return _mm_loadu_pd(p); }
    static V broadcast(const double* p) { return _mm_load1_pd(p); }
    static void store(double* p, V v) { _mm_storeu_pd(p, v); }
    static V multiplyAdd(V sum, V x, V h) { return _mm_add_pd(sum, _mm_mul_pd(x, h)); }
};

#include "MRVStereoHeadLoop.inl"
} // namespace

void mrvStereoHeadSse2(const double* a0, const double* a1, const double* windows, unsigned length, double* c0,
                       double* c1, unsigned n, unsigned from, unsigned to)
{
    runBlocks(a0, a1, windows, length, c0, c1, n, from, to);
}
