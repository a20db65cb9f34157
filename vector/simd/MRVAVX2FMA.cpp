// Compiled with this back-end's own instruction-set flags (see CMakeLists.txt).
#include "MRVAVX2FMA.h"

#include <immintrin.h>

#include <cstdint>
#include <type_traits>
#include <utility>

#include "common/MRVSortIndex.h"

// The name is unique to this back-end, and the unnamed namespace inside it gives Cfg internal
// linkage, so the linker cannot merge it with another back-end's Cfg.
#define MRV_ISA_NS avx2fma
#define MRV_BACKEND MRVAVX2FMA

namespace mrv::simd::MRV_ISA_NS
{
namespace
{
#include "kern/config.inl"
#include "kern/vec.inl"

struct Cfg
{
    template <class T> using Main = std::conditional_t<std::is_same_v<T, float>, F256, D256>;
    // No wider type here: Wide<float> is F256, like Main<float>.
    template <class T> using Wide = Main<T>;
    using Int = I256;
    static constexpr bool fused = true;
    static constexpr bool has512 = false;
    // 32 bytes, one full 256-bit vector.
    static constexpr unsigned alignment = 32;
    static constexpr ClearBy clear = ClearBy::vector;
};

#include "kern/impl.inl"
} // namespace
} // namespace mrv::simd::MRV_ISA_NS

#include "kern/methods.inl"
