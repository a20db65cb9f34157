// The choice of flavour, in the baseline instruction set.
#include "MRVCutCascade.h"

#include "MRVBackend.h"
#include "MRVInstructionSets.h"

MRVCutCascade::Flavour MRVCutCascade::flavour()
{
    if (vMRV_simd && MRVInstructionSets::allows(MRVBackendKind::AVX512F) && MRVBiquadLanes::backendFuses())
        return processAvx512;
    return nullptr;
}
