#pragma once
// The five back-ends as the benchmarks select them, and whether this
// processor runs each one.

#include "MRVCPUDetect.h"

namespace mrvbench
{
struct BackendChoice
{
    const char* name;
    int level;
    bool fma;
};

inline constexpr BackendChoice kBackends[] = {
    {"SSE41", 5, false}, {"AVX", 7, false}, {"AVXFMA", 7, true}, {"AVX2FMA", 8, true}, {"AVX512F", 9, true}};

inline bool runsHere(const BackendChoice& b)
{
    if (MRVCPUDetect::instrset_detect() < b.level || (b.fma && !MRVCPUDetect::hasFMA3()))
        return false;
    return b.level < 9 || MRVCPUDetect::hasUsableAVX512F();
}
} // namespace mrvbench
