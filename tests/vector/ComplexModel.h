#pragma once

// Plain scalar model of the complex family, one value at a time. The products
// with the imaginary part of the first factor are rounded on their own; in the
// fused back-ends the products with its real part enter one fused step
// (std::fma). The accumulations group their sums one way in blocks (index
// below n / W * W) and another way in the tail.

#include <cmath>
#include <utility>

#include "ElementwiseModel.h"

namespace mrvtest::model
{
template <class T> using Pair = std::pair<T, T>; // real, imaginary

// (ar br - ai bi, ar bi + ai br)
template <class T> Pair<T> product(const Mode& m, T ar, T ai, T br, T bi)
{
    if (m.fused)
        return {std::fma(ar, br, -(ai * bi)), std::fma(ar, bi, ai * br)};
    return {ar * br - ai * bi, ar * bi + ai * br};
}

// Interleaved blocks: the product rounded, then added to z.
template <class T> Pair<T> accumulateRounded(const Mode& m, T ar, T ai, T br, T bi, T zr, T zi)
{
    const Pair<T> p = product(m, ar, ai, br, bi);
    return {zr + p.first, zi + p.second};
}

// Split blocks: re = ar br + (zr - ai bi), im = ar bi + (ai br + zi).
template <class T> Pair<T> accumulateSplitBlock(const Mode& m, T ar, T ai, T br, T bi, T zr, T zi)
{
    if (m.fused)
        return {std::fma(ar, br, std::fma(-ai, bi, zr)), std::fma(ar, bi, std::fma(ai, br, zi))};
    return {ar * br + (zr - ai * bi), ar * bi + (ai * br + zi)};
}

// Every tail: re = (ar br + zr) - ai bi, im = (ar bi + ai br) + zi.
template <class T> Pair<T> accumulateTail(const Mode& m, T ar, T ai, T br, T bi, T zr, T zi)
{
    const T re = m.fused ? std::fma(-ai, bi, std::fma(ar, br, zr)) : (ar * br + zr) - ai * bi;
    const T im = (m.fused ? std::fma(ar, bi, ai * br) : ar * bi + ai * br) + zi;
    return {re, im};
}
} // namespace mrvtest::model
