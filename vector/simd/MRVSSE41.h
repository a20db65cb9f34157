#pragma once

#include "../MRVSIMD.h"

// Vector back-end for SSE4.1: 128-bit vectors, no fused multiply-add.
class MRV_EXPORT MRVSSE41 : public MRVSIMD
{
public:
#define MRV_OP(slot, ret, name, params, args) ret name params const override;
#include "MRVSIMDOps.def"
#undef MRV_OP

    ~MRVSSE41() override;
};
