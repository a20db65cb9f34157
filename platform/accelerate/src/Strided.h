#pragma once
// Element loops shared by the vDSP-like routines. Each has a unit-stride path
// the compiler vectorises and a general strided path; element k of every
// argument is read before element k of the output is written, so the output
// may be one of the inputs.

#include "AccelerateTypes.h"

#include <cmath>

namespace mrv::accelerate
{
template <typename In, typename Out, typename Op>
inline void map1(const In* a, vDSP_Stride ia, Out* c, vDSP_Stride ic, vDSP_Length n, Op op)
{
    if (ia == 1 && ic == 1)
    {
        for (vDSP_Length k = 0; k < n; ++k)
            c[k] = op(a[k]);
        return;
    }
    for (vDSP_Length k = 0; k < n; ++k)
        c[vDSP_Stride(k) * ic] = op(a[vDSP_Stride(k) * ia]);
}

template <typename T, typename Op>
inline void map2(const T* a, vDSP_Stride ia, const T* b, vDSP_Stride ib, T* c, vDSP_Stride ic, vDSP_Length n, Op op)
{
    if (ia == 1 && ib == 1 && ic == 1)
    {
        for (vDSP_Length k = 0; k < n; ++k)
            c[k] = op(a[k], b[k]);
        return;
    }
    for (vDSP_Length k = 0; k < n; ++k)
        c[vDSP_Stride(k) * ic] = op(a[vDSP_Stride(k) * ia], b[vDSP_Stride(k) * ib]);
}

template <typename T, typename Op>
inline void map3(const T* a, vDSP_Stride ia, const T* b, vDSP_Stride ib, const T* c, vDSP_Stride ic, T* d,
                 vDSP_Stride id, vDSP_Length n, Op op)
{
    if (ia == 1 && ib == 1 && ic == 1 && id == 1)
    {
        for (vDSP_Length k = 0; k < n; ++k)
            d[k] = op(a[k], b[k], c[k]);
        return;
    }
    for (vDSP_Length k = 0; k < n; ++k)
        d[vDSP_Stride(k) * id] = op(a[vDSP_Stride(k) * ia], b[vDSP_Stride(k) * ib], c[vDSP_Stride(k) * ic]);
}

// Nearest integer value with exact halves to even, whatever the current
// rounding mode: trunc and the difference x − trunc(x) are both exact.
template <typename T>
inline T roundHalfEven(T x)
{
    const T whole = std::trunc(x);
    const T rest = std::fabs(x - whole);
    const bool odd = std::trunc(whole * T(0.5)) != whole * T(0.5);
    if (rest > T(0.5) || (rest == T(0.5) && odd))
        return whole + std::copysign(T(1), x);
    return whole;
}
} // namespace mrv::accelerate
