#pragma once
// The instruction sets code may run, as one process-wide choice that every
// dispatcher follows: the vector back-end, the platform layer's kernels and
// the DSP engine's kernels each run the widest flavour the active kind
// allows. The active kind is the widest back-end the processor runs, lowered
// by a ceiling, so that benchmarks and tests can run this processor as an
// older one would, flavour for flavour, in one process. The ceiling only ever
// lowers the choice: nothing runs what the processor lacks.
//
// The ceiling starts as the environment variable MRV_ISA_CEILING names it
// (a back-end's name below; anything else leaves it open), read at the first
// query, which the vector library's static initialisation makes while the
// binary loads. The environment is the one way in that reaches a built
// plug-in from its host: its internals are hidden, and the choice must be
// made before anything of it runs.
//
// Threads: the queries from any thread; setCeiling only while no other thread
// runs vector or DSP code. Objects may make choices when they are built, so a
// test or benchmark sets the ceiling before building what it measures (a
// lowered ceiling is always safe: every dispatch is made again per call).

#include "MRVExport.h"

// The back-ends, each running the instruction sets of the ones before it:
// SSE4.1; AVX; AVX with FMA; AVX2 with FMA; AVX-512F with AVX2 and FMA.
enum class MRVBackendKind
{
    None,
    SSE41,
    AVX,
    AVXFMA,
    AVX2FMA,
    AVX512F
};

// The choice table: level and FMA flag to back-end, without looking at the processor.
MRV_EXPORT MRVBackendKind MRVChooseBackend(int level, bool fma);
// The choice for the running processor: AVX-512 only where it really executes
// (otherwise the level-8 choice).
MRV_EXPORT MRVBackendKind MRVChooseBackendFor(int level, bool fma, bool avx512Usable);

namespace MRVInstructionSets
{
inline constexpr const char* kCeilingVariable = "MRV_ISA_CEILING";

// The widest back-end this processor runs (None below SSE4.1).
MRVBackendKind processorKind();
// The ceiling now: the environment's, or what setCeiling set.
MRVBackendKind ceiling();
// The widest kind code may run now: the processor's, at most the ceiling.
MRVBackendKind active();
// Whether code built for kind may run now (never for None).
bool allows(MRVBackendKind kind);

// Lowers (or lifts again) the ceiling; AVX512F lifts it altogether. The
// vector library's MRVSetBackendCeiling also installs the matching back-end:
// programs with the vector library call that.
void setCeiling(MRVBackendKind ceiling);
// Back to the environment's ceiling.
void resetCeiling();

// A back-end's name ("SSE41", "AVX", "AVXFMA", "AVX2FMA", "AVX512F"), and the
// kind a name means, in any case (None for anything else).
const char* nameOf(MRVBackendKind kind);
MRVBackendKind kindNamed(const char* name);
} // namespace MRVInstructionSets
