// The one-pass cascade in chunks (MRVCutCascadeChunks.inl) with the unfused
// recurrence, two lanes per SSE2 register as MRVBiquadLanes' unfused flavour:
// baseline code, for the SSE4.1 back-end.
#include "MRVCutCascade.h"

#include <emmintrin.h>

namespace MRVCutCascade
{
namespace
{
// Lanes 0 and 1 sit in low and belong to the first channel, lanes 2 and 3 sit in high and belong
// to the second, as loadRows and storeRows lay them out.
struct Lanes
{
    struct V
    {
        __m128d low, high;
    };
    static constexpr bool fused = false;
    // The aligned forms are used here and in store, so p must lie on a 16-byte boundary.
    static V load(const double* p) { return {_mm_load_pd(p), _mm_load_pd(p + 2)}; }
    static void store(double* p, V v)
    {
        _mm_store_pd(p, v.low);
        _mm_store_pd(p + 2, v.high);
    }
    static V add(V a, V b) { return {_mm_add_pd(a.low, b.low), _mm_add_pd(a.high, b.high)}; }
    static V sub(V a, V b) { return {_mm_sub_pd(a.low, b.low), _mm_sub_pd(a.high, b.high)}; }
    static V mul(V a, V b) { return {_mm_mul_pd(a.low, b.low), _mm_mul_pd(a.high, b.high)}; }
    // Exchanges the two lanes within each channel: {a, b, c, d} becomes {b, a, d, c}.
    static V swapPairs(V v) { return {_mm_shuffle_pd(v.low, v.low, 1), _mm_shuffle_pd(v.high, v.high, 1)}; }
    // Going to single precision and back drops the bits a float can't hold, while the lanes stay
    // doubles.
    static __m128d roundToFloat(__m128d v) { return _mm_cvtps_pd(_mm_cvtpd_ps(v)); }
    static V roundToFloat(V v) { return {roundToFloat(v.low), roundToFloat(v.high)}; }
    // Copies each channel's first lane over its second: {a, b, c, d} becomes {a, a, c, c}.
    static V spreadEvenLanes(V v) { return {_mm_unpacklo_pd(v.low, v.low), _mm_unpacklo_pd(v.high, v.high)}; }

    // Each sample fills both lanes of its channel, so a row reads {x0, x0, x1, x1}.
    template <class Row>
    static void loadRows(const float* x0, const float* x1, Row* rows, unsigned count)
    {
        for (unsigned s = 0; s < count; ++s)
            store(rows[s].lane, {_mm_set1_pd(x0[s]), _mm_set1_pd(x1[s])});
    }

    // Only lanes 0 and 2 are read, one result per channel; whatever lanes 1 and 3 hold is dropped.
    template <class Row>
    static void storeRows(const Row* rows, float* x0, float* x1, unsigned count)
    {
        for (unsigned s = 0; s < count; ++s)
        {
            x0[s] = float(rows[s].lane[0]);
            x1[s] = float(rows[s].lane[2]);
        }
    }
};

#include "MRVCutCascadeChunks.inl"
} // namespace

void processSse2(const MRVCutCascadeStage& first, const MRVCutCascadeStage& second, float* const* channels,
                 unsigned n)
{
    runChunks(first, second, channels, n);
}
} // namespace MRVCutCascade
