// The availability probe, in the baseline instruction set.
#include "MRVCutCascade.h"

#include "MRVCPUDetect.h"

bool MRVCutCascade::isAvailable()
{
    return MRVCPUDetect::hasUsableAVX512F() && MRVBiquadLanes::backendFuses();
}
