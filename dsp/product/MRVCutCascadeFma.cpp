// The one-pass cascade in chunks (MRVCutCascadeChunks.inl) with the fused
// recurrence, compiled with -mavx -mfma and without contraction, and called
// only where the instruction-set ceiling allows FMA and the back-end fuses.
#include "MRVCutCascade.h"

#include <immintrin.h>

namespace MRVCutCascade
{
namespace
{
#include "MRVCutCascadeAvxLanes.inl"

struct Lanes : AvxLanes
{
    static constexpr bool fused = true;
    static V fmadd(V a, V b, V c) { return _mm256_fmadd_pd(a, b, c); }
    static V fnmadd(V a, V b, V c) { return _mm256_fnmadd_pd(a, b, c); }
    static V fmsub(V a, V b, V c) { return _mm256_fmsub_pd(a, b, c); }
};

#include "MRVCutCascadeChunks.inl"
} // namespace

void processFma(const MRVCutCascadeStage& first, const MRVCutCascadeStage& second, float* const* channels, unsigned n)
{
    runChunks(first, second, channels, n);
    _mm256_zeroupper();
}
} // namespace MRVCutCascade
