#pragma once

#include "../MRVSIMD.h"

// Vector back-end for AVX with FMA: 256-bit vectors, fused multiply-add where the formulas name it.
class MRV_EXPORT MRVAVXFMA : public MRVSIMD
{
public:
#define MRV_OP(slot, ret, name, params, args) ret name params const override;
#include "MRVSIMDOps.def"
#undef MRV_OP

    ~MRVAVXFMA() override;
};
