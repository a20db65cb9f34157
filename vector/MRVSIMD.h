#pragma once

#include "MRVComplex.h"
#include "MRVExport.h"

// The abstract vector back-end: nothing but its table of 145 const operations
// followed by the destructor. One stateless object serves every thread.
class MRV_EXPORT MRVSIMD
{
public:
#define MRV_OP(slot, ret, name, params, args) virtual ret name params const = 0;
#include "simd/MRVSIMDOps.def"
#undef MRV_OP

    // Not exported: the interface itself publishes only its type information.
    MRV_HIDDEN virtual ~MRVSIMD();
};
