#pragma once

#include "../MRVSIMD.h"

// Vector back-end for AVX-512F with AVX2 and FMA: 512-bit kernels for the operations that gain from them.
class MRV_EXPORT MRVAVX512F : public MRVSIMD
{
public:
#define MRV_OP(slot, ret, name, params, args) ret name params const override;
#include "MRVSIMDOps.def"
#undef MRV_OP

    MRV_HIDDEN ~MRVAVX512F() override; // not exported
};
