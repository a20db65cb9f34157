// The choice of flavour, in the baseline instruction set.
#include "MRVCutCascade.h"

#include "MRVBackend.h"
#include "MRVInstructionSets.h"

MRVCutCascade::Flavour MRVCutCascade::flavour()
{
    using MRVInstructionSets::allows;
    if (!vMRV_simd)
        return nullptr;
    if (MRVBiquadLanes::backendFuses())
        return allows(MRVBackendKind::AVX512F) ? processAvx512 : allows(MRVBackendKind::AVXFMA) ? processFma : nullptr;
    return allows(MRVBackendKind::AVX) ? processAvx : processSse2;
}
