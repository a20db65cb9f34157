// Conversions between integer and floating-point arrays and between precisions.
// Float → integer: saturating at the target's limits, NaN → 0; the nearest
// forms round exact halves to even.

#include "Strided.h"
#include "VectorDsp.h"

#include <cmath>
#include <limits>

using namespace mrv::accelerate;

namespace
{
// Limits compared in double: every int and short value is exact there, and
// so is every float.
template <typename Int, typename T>
Int saturate(T whole)
{
    constexpr double low = std::numeric_limits<Int>::min();
    constexpr double high = std::numeric_limits<Int>::max();
    // Comparing in float would not do for int: 2147483647 has no exact float and would round up to
    // 2147483648.
    const double w = double(whole);
    // NaN has to be caught first: it fails both comparisons below and would reach the cast, which
    // is undefined for it.
    if (std::isnan(w))
        return 0;
    // Infinities end at these two tests as well. For short, −40000 gives −32768 and 40000 gives
    // 32767.
    if (w <= low)
        return std::numeric_limits<Int>::min();
    if (w >= high)
        return std::numeric_limits<Int>::max();
    // Only values strictly between the limits arrive here, already whole from the callers, so the
    // cast is defined and drops nothing.
    return Int(w);
}

// Int is deduced from the output pointer and selects the limits; −2.7 becomes −2 before they are
// tested.
template <typename T, typename Int>
void truncating(const T* a, vDSP_Stride ia, Int* c, vDSP_Stride ic, vDSP_Length n)
{
    map1(a, ia, c, ic, n, [](T x) { return saturate<Int>(std::trunc(x)); });
}

template <typename T, typename Int>
void rounding(const T* a, vDSP_Stride ia, Int* c, vDSP_Stride ic, vDSP_Length n)
{
    map1(a, ia, c, ic, n, [](T x) { return saturate<Int>(roundHalfEven(x)); });
}

// A plain cast with no limit test, used here only for floating-point outputs, where NaN can be
// represented.
template <typename From, typename To>
void convert(const From* a, vDSP_Stride ia, To* c, vDSP_Stride ic, vDSP_Length n)
{
    map1(a, ia, c, ic, n, [](From x) { return To(x); });
}
} // namespace

// A float holds 24 significant bits, so larger ints may be rounded: 16777217 has no exact float.
// The double form below is exact for every int.
void vDSP_vflt32(const int* A, vDSP_Stride IA, float* C, vDSP_Stride IC, vDSP_Length N) { convert(A, IA, C, IC, N); }
void vDSP_vflt32D(const int* A, vDSP_Stride IA, double* C, vDSP_Stride IC, vDSP_Length N) { convert(A, IA, C, IC, N); }
void vDSP_vdpsp(const double* A, vDSP_Stride IA, float* C, vDSP_Stride IC, vDSP_Length N) { convert(A, IA, C, IC, N); }
void vDSP_vspdp(const float* A, vDSP_Stride IA, double* C, vDSP_Stride IC, vDSP_Length N) { convert(A, IA, C, IC, N); }

void vDSP_vfix32(const float* A, vDSP_Stride IA, int* C, vDSP_Stride IC, vDSP_Length N) { truncating(A, IA, C, IC, N); }
void vDSP_vfix32D(const double* A, vDSP_Stride IA, int* C, vDSP_Stride IC, vDSP_Length N)
{
    truncating(A, IA, C, IC, N);
}
void vDSP_vfix16(const float* A, vDSP_Stride IA, short* C, vDSP_Stride IC, vDSP_Length N)
{
    truncating(A, IA, C, IC, N);
}
void vDSP_vfix16D(const double* A, vDSP_Stride IA, short* C, vDSP_Stride IC, vDSP_Length N)
{
    truncating(A, IA, C, IC, N);
}
void vDSP_vfixr32(const float* A, vDSP_Stride IA, int* C, vDSP_Stride IC, vDSP_Length N) { rounding(A, IA, C, IC, N); }
void vDSP_vfixr32D(const double* A, vDSP_Stride IA, int* C, vDSP_Stride IC, vDSP_Length N)
{
    rounding(A, IA, C, IC, N);
}
void vDSP_vfixr16(const float* A, vDSP_Stride IA, short* C, vDSP_Stride IC, vDSP_Length N)
{
    rounding(A, IA, C, IC, N);
}
void vDSP_vfixr16D(const double* A, vDSP_Stride IA, short* C, vDSP_Stride IC, vDSP_Length N)
{
    rounding(A, IA, C, IC, N);
}
