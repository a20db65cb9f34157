#pragma once
// The back-ends per-back-end benchmarks report a row for, widest first:
// AVX-512 where the processor has it, AVX2 with FMA, AVX alone, SSE4.1.

#include "MRVInstructionSets.h"

#include <cstdint>
#include <vector>

namespace mrvtest
{
inline constexpr MRVBackendKind kBenchCeilings[] = {MRVBackendKind::AVX512F, MRVBackendKind::AVX2FMA,
                                                    MRVBackendKind::AVX, MRVBackendKind::SSE41};

// The same as a benchmark argument's values (each an MRVBackendKind).
inline std::vector<int64_t> benchCeilingArguments()
{
    std::vector<int64_t> kinds;
    for (MRVBackendKind kind : kBenchCeilings)
        kinds.push_back(int64_t(kind));
    return kinds;
}

// The ceiling lowered for a scope, in programs without the vector library
// (BackendCeiling.h also installs the back-end); the environment's after.
class IsaCeilingScope
{
public:
    explicit IsaCeilingScope(MRVBackendKind ceiling) : mRequested(ceiling)
    {
        MRVInstructionSets::setCeiling(ceiling);
    }
    ~IsaCeilingScope() { MRVInstructionSets::resetCeiling(); }
    IsaCeilingScope(const IsaCeilingScope&) = delete;
    IsaCeilingScope& operator=(const IsaCeilingScope&) = delete;

    // Whether the processor runs the requested kind (otherwise a narrower one runs).
    bool runsRequested() const { return MRVInstructionSets::active() == mRequested; }

private:
    MRVBackendKind mRequested;
};
} // namespace mrvtest
