#pragma once

#include <memory>

#include "MRVExport.h"
#include "MRVInstructionSets.h"
#include "MRVSIMD.h"

// The active back-end: set before main by the library's static initialisation,
// read by every vector call. Empty only when the processor lacks SSE4.1 (or
// while a test has removed it).
extern MRV_EXPORT std::unique_ptr<MRVSIMD> vMRV_simd;

MRV_EXPORT MRVSIMD* MRVMakeBackend(MRVBackendKind kind);

// What the library says when the processor runs none of its back-ends. The
// wording is the library's own; SSE4.1 is what is really required.
inline constexpr const char* vMRV_noBackendMessage = "vMRV: CPU does not support SSE3";

// Builds the back-end for the running processor, under the instruction-set
// ceiling (MRVInstructionSets.h), into p; throws std::runtime_error with
// vMRV_noBackendMessage (leaving p empty) below SSE4.1.
MRV_EXPORT void makeDefaultSIMD(std::unique_ptr<MRVSIMD>& p);
// makeDefaultSIMD for a given processor description (what makeDefaultSIMD
// detects): lets tests exercise the start-up path for any processor. The
// ceiling lowers this choice too.
MRV_EXPORT void MRVInstallDefaultSIMD(std::unique_ptr<MRVSIMD>& p, int level, bool fma, bool avx512Usable);
// A new back-end for (level, fma) by the choice table; the caller owns it; null below level 5.
MRV_EXPORT MRVSIMD* GetSIMDFor(int level, bool fma);
// Replaces the active back-end by the one for (level, fma) if this processor
// runs it, and makes that back-end the instruction-set ceiling, so the
// platform layer's and the DSP engine's kernels follow it too.
MRV_EXPORT bool vMRV_vSSETestInit(int level, bool fma);
// The back-end and ceiling of load time again (the processor's own, under the
// environment's ceiling); false below SSE4.1.
MRV_EXPORT bool vMRV_wrapperReset();
// Sets the instruction-set ceiling (MRVInstructionSets.h) and installs the
// back-end it allows; returns that back-end's kind (None below SSE4.1, where
// nothing is installed). For tests and benchmarks, like vMRV_vSSETestInit:
// not while any other thread uses the vector library.
MRVBackendKind MRVSetBackendCeiling(MRVBackendKind ceiling);
MRV_EXPORT void vMRV_vInit();
MRV_EXPORT unsigned int vMRV_alignment();
MRV_EXPORT void vMRV_setDAZFTZ(bool on);
// Whether a back-end is installed; the plug-in refuses to create an instance without one.
MRV_EXPORT bool vMRV_hasBackend();
// The error static initialisation swallowed when no back-end could be built (empty otherwise).
MRV_EXPORT const char* vMRV_startupError();
