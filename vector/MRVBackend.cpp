/*
 * Holds the active back-end pointer, fills it during static initialisation and lets tests swap it.
 * The processor's level, FMA and AVX-512 support select a back-end kind, which start-up lowers to
 * the instruction-set ceiling before MRVMakeBackend builds the object. The swapping functions
 * change ceiling and pointer without locking, so no other thread may be using the library
 * meanwhile.
 */
#include "MRVBackend.h"

#include <cstdio>
#include <stdexcept>

#include "MRVCPUDetect.h"
#include "simd/MRVAVX.h"
#include "simd/MRVAVX2FMA.h"
#include "simd/MRVAVX512F.h"
#include "simd/MRVAVXFMA.h"
#include "simd/MRVSSE41.h"

// Constant-initialised to null, so no later dynamic initialisation wipes what the installer
// stores.
std::unique_ptr<MRVSIMD> vMRV_simd;

namespace
{
// A copy: the caught exception, and with it its what(), is gone after the catch.
char startupError[128] = "";

bool processorFMA() { return MRVCPUDetect::instrset_detect() >= 7 && MRVCPUDetect::hasFMA3(); }

MRVBackendKind choiceForThisProcessor(int level, bool fma)
{
    return MRVChooseBackendFor(level, fma, MRVCPUDetect::hasUsableAVX512F());
}

void install(MRVBackendKind kind)
{
    // Destroys the old back-end before building the next, so the pointer is null in between.
    vMRV_simd.reset();
    vMRV_simd.reset(MRVMakeBackend(kind));
}

// Runs before any other static initialiser of the binary. An exception must not
// leave it: escaping static initialisation terminates the host process.
struct BackendInstaller
{
    BackendInstaller()
    {
        try
        {
            makeDefaultSIMD(vMRV_simd);
        }
        catch (const std::exception& e)
        {
            std::snprintf(startupError, sizeof startupError, "%s", e.what());
        }
    }
};
__attribute__((init_priority(101))) BackendInstaller installer;
} // namespace

MRVSIMD* MRVMakeBackend(MRVBackendKind kind)
{
    switch (kind)
    {
        case MRVBackendKind::SSE41: return new MRVSSE41;
        case MRVBackendKind::AVX: return new MRVAVX;
        case MRVBackendKind::AVXFMA: return new MRVAVXFMA;
        case MRVBackendKind::AVX2FMA: return new MRVAVX2FMA;
        case MRVBackendKind::AVX512F: return new MRVAVX512F;
        case MRVBackendKind::None: break;
    }
    return nullptr;
}

void MRVInstallDefaultSIMD(std::unique_ptr<MRVSIMD>& p, int level, bool fma, bool avx512Usable)
{
    if (level < 5)
    {
        // Clears p before throwing, so the caller is not left holding an earlier back-end.
        p.reset();
        throw std::runtime_error(vMRV_noBackendMessage);
    }
    const MRVBackendKind processor = MRVChooseBackendFor(level, fma, avx512Usable);
    const MRVBackendKind ceiling = MRVInstructionSets::ceiling();
    // The comparison relies on the kinds being ordered from least to most capable: an AVX ceiling
    // on an AVX2FMA processor yields AVX.
    p.reset(MRVMakeBackend(ceiling < processor ? ceiling : processor));
}

void makeDefaultSIMD(std::unique_ptr<MRVSIMD>& p)
{
    MRVInstallDefaultSIMD(p, MRVCPUDetect::instrset_detect(), processorFMA(), MRVCPUDetect::hasUsableAVX512F());
}

MRVSIMD* GetSIMDFor(int level, bool fma) { return MRVMakeBackend(MRVChooseBackend(level, fma)); }

// The refusals come before the ceiling or the back-end is touched, so false means nothing changed.
bool vMRV_vSSETestInit(int level, bool fma)
{
    // Below level 5 there is no back-end to install: refuse rather than leave the pointer empty.
    if (level < 5 || MRVCPUDetect::instrset_detect() < level || (fma && !processorFMA()))
        return false;
    const MRVBackendKind kind = choiceForThisProcessor(level, fma);
    MRVInstructionSets::setCeiling(kind);
    install(kind);
    return true;
}

bool vMRV_wrapperReset()
{
    if (MRVCPUDetect::instrset_detect() < 5)
        return false;
    // The ceiling must be reset first, because active() is read under it.
    MRVInstructionSets::resetCeiling();
    install(MRVInstructionSets::active());
    return true;
}

MRVBackendKind MRVSetBackendCeiling(MRVBackendKind ceiling)
{
    MRVInstructionSets::setCeiling(ceiling);
    const MRVBackendKind kind = MRVInstructionSets::active();
    // For None the installed back-end stays, though the new ceiling is already set.
    if (kind != MRVBackendKind::None)
        install(kind);
    return kind;
}

void vMRV_vInit() {}

unsigned int vMRV_alignment() { return vMRV_simd->getAlignment(); }

void vMRV_setDAZFTZ(bool on) { vMRV_simd->setDAZFTZ(on); }

bool vMRV_hasBackend() { return vMRV_simd != nullptr; }

// A later successful install does not clear this text.
const char* vMRV_startupError() { return startupError; }
