#pragma once

// The five back-ends as the tests see them: how to build each one, whether this
// processor runs it, and the constants the tests expect of it.

#include <gtest/gtest.h>

#include <memory>
#include <string>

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

inline const Backend kBackends[] = {
    {"SSE41", 5, false, MRVBackendKind::SSE41, 16, 4, 2, false, 8, 4, 4, 2, 4, 2},
    {"AVX", 7, false, MRVBackendKind::AVX, 32, 8, 4, false, 16, 8, 8, 4, 8, 4},
    {"AVXFMA", 7, true, MRVBackendKind::AVXFMA, 32, 8, 4, true, 16, 8, 8, 4, 8, 4},
    {"AVX2FMA", 8, true, MRVBackendKind::AVX2FMA, 32, 8, 4, true, 16, 8, 8, 4, 8, 4},
    {"AVX512F", 9, true, MRVBackendKind::AVX512F, 64, 16, 8, true, 16, 8, 8, 4, 16, 8},
};

inline void PrintTo(const Backend& b, std::ostream* os) { *os << b.name; }

inline bool runsHere(const Backend& b)
{
    if (MRVCPUDetect::instrset_detect() < b.level || (b.fma && !MRVCPUDetect::hasFMA3()))
        return false;
    return b.kind != MRVBackendKind::AVX512F || MRVCPUDetect::hasUsableAVX512F();
}

inline std::string backendName(const testing::TestParamInfo<Backend>& info) { return info.param.name; }

// Fixture parameterised by back-end: builds it, or skips when the CPU lacks it.
class PerBackend : public testing::TestWithParam<Backend>
{
protected:
    void SetUp() override
    {
        if (!runsHere(GetParam()))
            GTEST_SKIP() << "this processor does not run the " << GetParam().name << " back-end";
        simd.reset(GetSIMDFor(GetParam().level, GetParam().fma));
        ASSERT_NE(simd, nullptr);
    }

    std::unique_ptr<MRVSIMD> simd;
};

#define MRV_INSTANTIATE_PER_BACKEND(Suite) \
    INSTANTIATE_TEST_SUITE_P(Backends, Suite, testing::ValuesIn(mrvtest::kBackends), mrvtest::backendName)
} // namespace mrvtest
