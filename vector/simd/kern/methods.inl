// The back-end class's members: each forwards to the kernel of this back-end's
// namespace. Included at global scope after the kernels, with MRV_BACKEND naming
// the class and MRV_ISA_NS the namespace.

namespace
{
using K = mrv::simd::MRV_ISA_NS::Impl;
}

#define MRV_OP(slot, ret, name, params, args) \
    ret MRV_BACKEND::name params const { return K::name args; }
#define MRV_OP_VIA_SELF(slot, ret, name, params, args) \
    ret MRV_BACKEND::name params const { K::name(*this, MRV_UNPACK args); }
#define MRV_UNPACK(...) __VA_ARGS__
#include "../MRVSIMDOps.def"
#undef MRV_UNPACK
#undef MRV_OP_VIA_SELF
#undef MRV_OP

MRV_BACKEND::~MRV_BACKEND() = default;
