#pragma once

#include "../MRVSIMD.h"

// Vector back-end for AVX: 256-bit vectors, no fused multiply-add, integer work on 128-bit halves.
class MRV_EXPORT MRVAVX : public MRVSIMD
{
public:
#define MRV_OP(slot, ret, name, params, args) ret name params const override;
#include "MRVSIMDOps.def"
#undef MRV_OP

    ~MRVAVX() override;
};
