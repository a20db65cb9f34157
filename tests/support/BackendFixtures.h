#pragma once
// GoogleTest fixtures that run a test once per vector back-end (VectorBackends.h),
// skipping those this processor does not run: PerBackend builds the back-end
// for the test to call directly; OnEveryBackend installs it as the active one
// (what the vector API and the DSP read) and restores the processor's own after.

#include "MRVSIMD.h"
#include "VectorBackends.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

namespace mrvtest
{
inline void PrintTo(const Backend& b, std::ostream* os) { *os << b.name; }

inline std::string backendName(const testing::TestParamInfo<Backend>& info) { return info.param.name; }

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

class OnEveryBackend : public testing::TestWithParam<Backend>
{
protected:
    void SetUp() override
    {
        if (!runsHere(GetParam()) || !vMRV_vSSETestInit(GetParam().level, GetParam().fma))
            GTEST_SKIP() << "this processor does not run the " << GetParam().name << " back-end";
    }
    void TearDown() override { vMRV_wrapperReset(); }
};
} // namespace mrvtest

#define MRV_INSTANTIATE_PER_BACKEND(Suite) \
    INSTANTIATE_TEST_SUITE_P(Backends, Suite, testing::ValuesIn(mrvtest::kBackends), mrvtest::backendName)
#define MRV_INSTANTIATE_ON_EVERY_BACKEND(Suite) \
    INSTANTIATE_TEST_SUITE_P(Backends, Suite, testing::ValuesIn(mrvtest::kBackends), mrvtest::backendName)
