#pragma once
// The vector library's five back-ends as tests and benchmarks name them: the
// processor level and FMA flag that select each one, whether this processor
// runs it, and the constants the tests expect of it. Read-only, any thread.

#include "MRVBackend.h"
#include "MRVCPUDetect.h"

namespace mrvtest
{
struct Backend
{
    const char* name;
    int level;
    bool fma;
    MRVBackendKind kind;
    unsigned alignment;
    unsigned lanesFloat, lanesDouble;
    bool fused;
    // Crossfade step W (float / double): blocks and tail group differently.
    unsigned crossfadeFloat, crossfadeDouble;
    // Lanes of the reductions' vectors (float / double): mean and sumSq, dot products.
    unsigned sumLanesFloat, sumLanesDouble, dotLanesFloat, dotLanesDouble;
};

// In order of increasing capability.
inline constexpr Backend kBackends[] = {
    {"SSE41", 5, false, MRVBackendKind::SSE41, 16, 4, 2, false, 8, 4, 4, 2, 4, 2},
    {"AVX", 7, false, MRVBackendKind::AVX, 32, 8, 4, false, 16, 8, 8, 4, 8, 4},
    {"AVXFMA", 7, true, MRVBackendKind::AVXFMA, 32, 8, 4, true, 16, 8, 8, 4, 8, 4},
    {"AVX2FMA", 8, true, MRVBackendKind::AVX2FMA, 32, 8, 4, true, 16, 8, 8, 4, 8, 4},
    {"AVX512F", 9, true, MRVBackendKind::AVX512F, 64, 16, 8, true, 16, 8, 8, 4, 16, 8},
};

// AVX-512 state alone is not enough: the library then picks the AVX2 back-end.
inline bool runsHere(const Backend& b)
{
    if (MRVCPUDetect::instrset_detect() < b.level || (b.fma && !MRVCPUDetect::hasFMA3()))
        return false;
    return b.kind != MRVBackendKind::AVX512F || MRVCPUDetect::hasUsableAVX512F();
}
} // namespace mrvtest
