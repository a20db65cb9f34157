// The one-pass cascade in chunks (MRVCutCascadeChunks.inl) with the unfused
// recurrence of the SSE4.1 and AVX back-ends, in AVX registers: compiled with
// -mavx and without contraction, and called only where the instruction-set
// ceiling allows AVX and the back-end does not fuse.
#include "MRVCutCascade.h"

#include <immintrin.h>

namespace MRVCutCascade
{
namespace
{
#include "MRVCutCascadeAvxLanes.inl"

struct Lanes : AvxLanes
{
    static constexpr bool fused = false;
};

#include "MRVCutCascadeChunks.inl"
} // namespace

void processAvx(const MRVCutCascadeStage& first, const MRVCutCascadeStage& second, float* const* channels, unsigned n)
{
    runChunks(first, second, channels, n);
    _mm256_zeroupper();
}
} // namespace MRVCutCascade
