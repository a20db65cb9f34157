#pragma once

// Runs a test on every back-end this processor supports, installed as the
// active one (the API reads vMRV_simd), and a spy back-end that records which
// operations the API reaches.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "MRVBackend.h"
#include "MRVSIMD.h"

namespace mrvtest
{
struct ApiBackend
{
    const char* name;
    int level;
    bool fma;
};

inline const ApiBackend kApiBackends[] = {
    {"SSE41", 5, false}, {"AVX", 7, false}, {"AVXFMA", 7, true}, {"AVX2FMA", 8, true}, {"AVX512F", 9, true},
};

inline std::string apiBackendName(const testing::TestParamInfo<ApiBackend>& info) { return info.param.name; }

// Installs the back-end of the parameter for the test and the processor's own afterwards.
class OnEveryBackend : public testing::TestWithParam<ApiBackend>
{
protected:
    void SetUp() override
    {
        if (!vMRV_vSSETestInit(GetParam().level, GetParam().fma))
            GTEST_SKIP() << "this processor does not run the " << GetParam().name << " back-end";
    }
    void TearDown() override { vMRV_wrapperReset(); }
};

#define MRV_INSTANTIATE_ON_EVERY_BACKEND(Suite) \
    INSTANTIATE_TEST_SUITE_P(Backends, Suite, testing::ValuesIn(mrvtest::kApiBackends), mrvtest::apiBackendName)

// A back-end that does nothing but note the name of every operation called.
class SpyBackend final : public MRVSIMD
{
public:
#define MRV_OP(slot, ret, name, params, args)  \
    ret name params const override            \
    {                                          \
        calls.push_back(#name);                \
        return static_cast<ret>(0);            \
    }
#include "simd/MRVSIMDOps.def"
#undef MRV_OP

    mutable std::vector<std::string> calls;
};

// Puts a spy in place of the active back-end for one scope.
class SpyScope
{
public:
    SpyScope() : mSaved(std::move(vMRV_simd)) { vMRV_simd.reset(mSpy = new SpyBackend); }
    ~SpyScope() { vMRV_simd = std::move(mSaved); }
    SpyScope(const SpyScope&) = delete;
    SpyScope& operator=(const SpyScope&) = delete;

    const std::vector<std::string>& calls() const { return mSpy->calls; }

private:
    std::unique_ptr<MRVSIMD> mSaved;
    SpyBackend* mSpy = nullptr;
};
} // namespace mrvtest
