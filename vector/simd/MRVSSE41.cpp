// Compiled with this back-end's own instruction-set flags (see CMakeLists.txt).
#include "MRVSSE41.h"

#include <immintrin.h>

#include <cstdint>
#include <type_traits>
#include <utility>

#include "common/MRVSortIndex.h"

#define MRV_ISA_NS sse41
#define MRV_BACKEND MRVSSE41

namespace mrv::simd::MRV_ISA_NS
{
namespace
{
#include "kern/config.inl"
#include "kern/vec.inl"

// Stands after the config.inl and vec.inl includes because the vector types and ClearBy must
// already be declared here.
struct Cfg
{
    // Only an exact float picks F128; every other T, not just double, falls to D128.
    template <class T> using Main = std::conditional_t<std::is_same_v<T, float>, F128, D128>;
    template <class T> using Wide = Main<T>;
    using Int = I128;
    static constexpr bool fused = false;
    static constexpr bool has512 = false;
    // 128 bits / 8 = 16 bytes, one full vector.
    static constexpr unsigned alignment = 16;
    static constexpr ClearBy clear = ClearBy::memory;
};

#include "kern/impl.inl"
} // namespace
} // namespace mrv::simd::MRV_ISA_NS

#include "kern/methods.inl"
