// Compiled with this back-end's own instruction-set flags (see CMakeLists.txt).
#include "MRVAVX512F.h"

#include <immintrin.h>

#include <cstdint>
#include <type_traits>
#include <utility>

#include "common/MRVSortIndex.h"

#define MRV_ISA_NS avx512f
#define MRV_BACKEND MRVAVX512F

namespace mrv::simd::MRV_ISA_NS
{
namespace
{
#include "kern/config.inl"
#include "kern/vec.inl"

// 256-bit kernels like the AVX2 back-end, 512-bit ones (Wide) where they pay.
struct Cfg
{
    template <class T> using Main = std::conditional_t<std::is_same_v<T, float>, F256, D256>;
    template <class T> using Wide = std::conditional_t<std::is_same_v<T, float>, F512, D512>;
    using Int = I256;
    static constexpr bool fused = true;
    static constexpr bool has512 = true;
    static constexpr unsigned alignment = 64;
    static constexpr ClearBy clear = ClearBy::vector;
};

#include "kern/impl.inl"
} // namespace
} // namespace mrv::simd::MRV_ISA_NS

#include "kern/methods.inl"
