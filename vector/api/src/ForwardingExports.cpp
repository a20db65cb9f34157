// Emits the exported out-of-line copy of every inline forwarder.

#define MRV_VECTOR_EMIT_INLINES
#include "MRVVectorAPI.h"

template MRV_EXPORT bool vMRV_vsMulsMulAdd<float>();
template MRV_EXPORT bool vMRV_vsMulsMulAdd<double>();
