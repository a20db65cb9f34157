// The fused flavour: all four lanes in one AVX register, each product-sum one
// FMA in the operand order of the FMA back-ends. Compiled with -mavx -mfma
// and called only when the active back-end fuses, so the processor has both.
#include "MRVBiquadLanes.h"

#include <immintrin.h>

namespace MRVBiquadLanes
{
namespace
{
template <unsigned S>
void run(const MRVBiquadLane (&lanes)[4], unsigned n)
{
    // Element l of each register belongs to lane l, so one instruction advances section k of all
    // four cascades.
    __m256d b0[S], b1[S], b2[S], a1[S], a2[S], z1[S], z2[S];
    for (unsigned k = 0; k < S; ++k)
    {
        // The aligned loads below fault on an address that is not a multiple of 32.
        alignas(32) double v[7][4];
        for (unsigned l = 0; l < 4; ++l)
        {
            const MRVBiquadLane& lane = lanes[l];
            const bool active = k < lane.sections;
            const double* c = lane.coefficients + 6 * k;
            v[0][l] = active ? c[0] : 1.0;
            v[1][l] = active ? c[1] : 0.0;
            v[2][l] = active ? c[2] : 0.0;
            v[3][l] = active ? c[4] : 0.0;
            v[4][l] = active ? c[5] : 0.0;
            v[5][l] = active ? lane.delays[2 * k] : 0.0;
            v[6][l] = active ? lane.delays[2 * k + 1] : 0.0;
        }
        b0[k] = _mm256_load_pd(v[0]);
        b1[k] = _mm256_load_pd(v[1]);
        b2[k] = _mm256_load_pd(v[2]);
        a1[k] = _mm256_load_pd(v[3]);
        a2[k] = _mm256_load_pd(v[4]);
        z1[k] = _mm256_load_pd(v[5]);
        z2[k] = _mm256_load_pd(v[6]);
    }

    double* x[4] = {lanes[0].samples, lanes[1].samples, lanes[2].samples, lanes[3].samples};
    const auto step = [&](__m256d v) {
        for (unsigned k = 0; k < S; ++k)
        {
            const __m256d y = _mm256_fmadd_pd(b0[k], v, z1[k]);
            // Computes (b1 * v + z2) - a1 * y with one rounding per fused step, reading z2 before
            // the next line replaces it.
            z1[k] = _mm256_fnmadd_pd(a1[k], y, _mm256_fmadd_pd(b1[k], v, z2[k]));
            // Here a2 * y is rounded on its own and b2 * v is fused. Swapping their roles is equal
            // on paper but can change the last bit.
            z2[k] = _mm256_fmsub_pd(b2[k], v, _mm256_mul_pd(a2[k], y));
            v = y;
        }
        return v;
    };
    // Lane-major rows of four samples to sample-major vectors and back: the
    // 4 × 4 transpose is its own inverse.
    const auto transpose = [](__m256d (&r)[4]) {
        // With rows a, b, c, d, t0 is a0 b0 a2 b2 and t2 is c0 d0 c2 d2. Selector 0x20 joins the
        // low halves into a0 b0 c0 d0, and 0x31 the high halves into a2 b2 c2 d2.
        const __m256d t0 = _mm256_unpacklo_pd(r[0], r[1]), t1 = _mm256_unpackhi_pd(r[0], r[1]);
        const __m256d t2 = _mm256_unpacklo_pd(r[2], r[3]), t3 = _mm256_unpackhi_pd(r[2], r[3]);
        r[0] = _mm256_permute2f128_pd(t0, t2, 0x20);
        r[1] = _mm256_permute2f128_pd(t1, t3, 0x20);
        r[2] = _mm256_permute2f128_pd(t0, t2, 0x31);
        r[3] = _mm256_permute2f128_pd(t1, t3, 0x31);
    };
    unsigned i = 0;
    for (; i + 4 <= n; i += 4)
    {
        __m256d r[4];
        for (unsigned l = 0; l < 4; ++l)
            r[l] = _mm256_loadu_pd(x[l] + i);
        transpose(r);
        // After the transpose r[s] is sample i + s of every lane, so the steps must run in
        // ascending order for the recursion to see time in sequence.
        for (unsigned s = 0; s < 4; ++s)
            r[s] = step(r[s]);
        transpose(r);
        for (unsigned l = 0; l < 4; ++l)
            _mm256_storeu_pd(x[l] + i, r[l]);
    }
    // Ten samples take two groups of four and then two single steps; these gather one sample per
    // lane, which needs no transpose.
    for (; i < n; ++i)
    {
        alignas(32) double s[4] = {x[0][i], x[1][i], x[2][i], x[3][i]};
        _mm256_store_pd(s, step(_mm256_load_pd(s)));
        for (unsigned l = 0; l < 4; ++l)
            x[l][i] = s[l];
    }

    for (unsigned k = 0; k < S; ++k)
    {
        alignas(32) double z[2][4];
        _mm256_store_pd(z[0], z1[k]);
        _mm256_store_pd(z[1], z2[k]);
        for (unsigned l = 0; l < 4; ++l)
            if (k < lanes[l].sections)
            {
                lanes[l].delays[2 * k] = z[0][l];
                lanes[l].delays[2 * k + 1] = z[1][l];
            }
    }
}
} // namespace

void processFused(const MRVBiquadLane (&lanes)[4], unsigned n)
{
    // The section count is chosen as in processUnfused(), so both flavours run the same sections
    // and differ in rounding alone. All counts at 0 leave the samples unchanged.
    unsigned sections = 0;
    for (const MRVBiquadLane& lane : lanes)
        sections = lane.sections > sections ? lane.sections : sections;
    switch (sections)
    {
    case 1: run<1>(lanes, n); break;
    case 2: run<2>(lanes, n); break;
    case 3: run<3>(lanes, n); break;
    case 4: run<4>(lanes, n); break;
    default: break;
    }
}
} // namespace MRVBiquadLanes
