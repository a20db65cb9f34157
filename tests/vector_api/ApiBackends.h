#pragma once

// The vector API's tests run on every back-end (OnEveryBackend, installed as
// the active one, since the API reads vMRV_simd) and on a spy back-end that
// records which operations the API reaches.

#include "BackendFixtures.h"
#include "MRVBackend.h"
#include "MRVSIMD.h"

#include <memory>
#include <string>
#include <vector>

namespace mrvtest
{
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
