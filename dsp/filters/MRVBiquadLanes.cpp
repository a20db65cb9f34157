// The back-end probe, the dispatch and the unfused flavour (two lanes per
// SSE2 register, a rounded product then a rounded sum, as the non-FMA
// back-ends compute).
#include "MRVBiquadLanes.h"

#include "MRVBackend.h"

#include <emmintrin.h>

namespace MRVBiquadLanes
{
bool backendFuses()
{
    // With no vector back-end installed the answer is unfused, which selects the plain SSE2 path.
    if (!vMRV_simd)
        return false;
    // b0·x + d1 where b0·x needs 2^-60 below its rounding: a fused back-end
    // keeps it, an unfused one rounds the product to exactly −d1 and yields 0.
    double x = 1.0 + 0x1p-30;
    // The product is 1 + 2^-29 + 2^-60. The delay cancels the first two terms, so a fused back-end
    // returns 2^-60 and an unfused one 0.
    const double section[6] = {1.0 + 0x1p-30, 0.0, 0.0, 1.0, 0.0, 0.0};
    double delays[2] = {-(1.0 + 0x1p-29), 0.0};
    vMRV_simd->vBiquadProcess(&x, 1, section, delays, 1);
    return x != 0.0;
}

// The caller passes in the answer of backendFuses(), so one probe can serve many blocks. A wrong
// true may run instructions the processor lacks; a wrong false breaks the bit-for-bit match.
void process(const MRVBiquadLane (&lanes)[4], unsigned n, bool fused)
{
    if (fused)
        processFused(lanes, n);
    else
        processUnfused(lanes, n);
}

namespace
{
// Registers pair lanes 0,1 and 2,3; sections past a lane's count are identity.
template <unsigned S>
void run(const MRVBiquadLane (&lanes)[4], unsigned n)
{
    // Index k is the section and p the lane pair. Delays live in these locals during the call and
    // return to the lanes at the end, so lanes must not share delay or sample arrays.
    __m128d b0[S][2], b1[S][2], b2[S][2], a1[S][2], a2[S][2], z1[S][2], z2[S][2];
    for (unsigned k = 0; k < S; ++k)
        for (unsigned p = 0; p < 2; ++p)
        {
            double v[5][2], z[2][2];
            for (unsigned h = 0; h < 2; ++h)
            {
                const MRVBiquadLane& lane = lanes[2 * p + h];
                const bool active = k < lane.sections;
                const double* c = lane.coefficients + 6 * k;
                v[0][h] = active ? c[0] : 1.0;
                v[1][h] = active ? c[1] : 0.0;
                v[2][h] = active ? c[2] : 0.0;
                // Index 3, a0, is skipped, so the coefficients must already be normalised. Entries
                // past a lane's count are not read.
                v[3][h] = active ? c[4] : 0.0;
                v[4][h] = active ? c[5] : 0.0;
                z[0][h] = active ? lane.delays[2 * k] : 0.0;
                z[1][h] = active ? lane.delays[2 * k + 1] : 0.0;
            }
            b0[k][p] = _mm_loadu_pd(v[0]);
            b1[k][p] = _mm_loadu_pd(v[1]);
            b2[k][p] = _mm_loadu_pd(v[2]);
            a1[k][p] = _mm_loadu_pd(v[3]);
            a2[k][p] = _mm_loadu_pd(v[4]);
            z1[k][p] = _mm_loadu_pd(z[0]);
            z2[k][p] = _mm_loadu_pd(z[1]);
        }

    double* x[4] = {lanes[0].samples, lanes[1].samples, lanes[2].samples, lanes[3].samples};
    const auto step = [&](__m128d (&v)[2]) {
        for (unsigned k = 0; k < S; ++k)
            for (unsigned p = 0; p < 2; ++p)
            {
                // The order matters: y needs the old z1, z1 needs the new y and the old z2, and z2
                // is overwritten last. Regrouping the sums would alter the rounding and lose the
                // match with the back-end.
                const __m128d y = _mm_add_pd(_mm_mul_pd(b0[k][p], v[p]), z1[k][p]);
                z1[k][p] = _mm_sub_pd(_mm_add_pd(_mm_mul_pd(b1[k][p], v[p]), z2[k][p]), _mm_mul_pd(a1[k][p], y));
                z2[k][p] = _mm_sub_pd(_mm_mul_pd(b2[k][p], v[p]), _mm_mul_pd(a2[k][p], y));
                v[p] = y;
            }
    };
    unsigned i = 0;
    // Five samples run as two pairs and one single through the loop below.
    for (; i + 2 <= n; i += 2)
    {
        __m128d r[4];
        for (unsigned l = 0; l < 4; ++l)
            r[l] = _mm_loadu_pd(x[l] + i);
        // Sample-major: s0 holds sample i of every lane, s1 sample i + 1.
        __m128d s0[2] = {_mm_unpacklo_pd(r[0], r[1]), _mm_unpacklo_pd(r[2], r[3])};
        __m128d s1[2] = {_mm_unpackhi_pd(r[0], r[1]), _mm_unpackhi_pd(r[2], r[3])};
        // Sample i must pass through every section before sample i + 1, which depends on the
        // delays it leaves.
        step(s0);
        step(s1);
        // The same unpacking undoes the interleave: the low halves of s0 and s1 are lane 0's two
        // consecutive samples.
        _mm_storeu_pd(x[0] + i, _mm_unpacklo_pd(s0[0], s1[0]));
        _mm_storeu_pd(x[1] + i, _mm_unpackhi_pd(s0[0], s1[0]));
        _mm_storeu_pd(x[2] + i, _mm_unpacklo_pd(s0[1], s1[1]));
        _mm_storeu_pd(x[3] + i, _mm_unpackhi_pd(s0[1], s1[1]));
    }
    for (; i < n; ++i)
    {
        // _mm_set_pd takes the high half first, so the odd lane is named before the even one.
        __m128d s[2] = {_mm_set_pd(x[1][i], x[0][i]), _mm_set_pd(x[3][i], x[2][i])};
        step(s);
        _mm_storel_pd(x[0] + i, s[0]);
        _mm_storeh_pd(x[1] + i, s[0]);
        _mm_storel_pd(x[2] + i, s[1]);
        _mm_storeh_pd(x[3] + i, s[1]);
    }

    for (unsigned k = 0; k < S; ++k)
        for (unsigned p = 0; p < 2; ++p)
        {
            double z[2][2];
            _mm_storeu_pd(z[0], z1[k][p]);
            _mm_storeu_pd(z[1], z2[k][p]);
            for (unsigned h = 0; h < 2; ++h)
            {
                const MRVBiquadLane& lane = lanes[2 * p + h];
                // Identity sections have no slot of their own in the lane's delays, so writing
                // them back would touch inactive or foreign memory.
                if (k < lane.sections)
                {
                    lane.delays[2 * k] = z[0][h];
                    lane.delays[2 * k + 1] = z[1][h];
                }
            }
        }
}
} // namespace

void processUnfused(const MRVBiquadLane (&lanes)[4], unsigned n)
{
    // The longest lane sets the section count for all four: counts 1, 3, 2, 2 run as three
    // sections. If every count is 0 the samples stay as they are.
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
