#pragma once
// Tests and benchmarks that run code as a given back-end's processor would:
// the instruction-set ceiling (MRVInstructionSets.h) lowered to a back-end for
// a scope, with that back-end installed, and load time's choice put back
// after. Not while other threads run vector or DSP code.

#include "BenchCeilings.h"
#include "MRVBackend.h"

namespace mrvtest
{
class BackendCeilingScope
{
public:
    explicit BackendCeilingScope(MRVBackendKind ceiling) : mRequested(ceiling), mActive(MRVSetBackendCeiling(ceiling))
    {
    }
    ~BackendCeilingScope() { vMRV_wrapperReset(); }
    BackendCeilingScope(const BackendCeilingScope&) = delete;
    BackendCeilingScope& operator=(const BackendCeilingScope&) = delete;

    // Whether the processor runs the requested back-end (otherwise a narrower one runs).
    bool runsRequested() const { return mActive == mRequested; }

private:
    MRVBackendKind mRequested, mActive;
};
} // namespace mrvtest
