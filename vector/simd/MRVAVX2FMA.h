#pragma once

#include "../MRVSIMD.h"

// Vector back-end for AVX2 with FMA: 256-bit vectors and 256-bit integer kernels.
class MRV_EXPORT MRVAVX2FMA : public MRVSIMD
{
public:
#define MRV_OP(slot, ret, name, params, args) ret name params const override;
#include "MRVSIMDOps.def"
#undef MRV_OP

    MRV_HIDDEN ~MRVAVX2FMA() override; // not exported
};
