#pragma once

// Plain scalar model of the selection family, written from the operations'
// rules: "p if (comparison), else q" with ordered comparisons (false on NaN,
// +0 equal to -0), sign work on the bits, and triangle waves from the distance
// to the nearest integer (std::round: ties do not matter, the distance is 0.5
// either way, and it ignores the rounding mode).

#include <cmath>

#include "ElementwiseModel.h"

namespace mrvtest::model
{
template <class T> T clip(T x, T lo, T hi)
{
    const T t = x > lo ? x : lo;
    return t < hi ? t : hi;
}

template <class T> T max(T x, T y) { return x > y ? x : y; }
template <class T> T maxMag(T x, T y) { return abs(x) > abs(y) ? abs(x) : abs(y); }
template <class T> T threshold(T x, T t) { return t <= x ? x : t; }
template <class T> T threshSignedConst(T x, T t, T c) { return t <= x ? c : neg(c); }

// The larger of |x| and t, ignoring whichever is NaN, as a magnitude with x's sign.
template <class T> T signedThreshold(T x, T t)
{
    const T m = abs(x);
    const T larger = std::isnan(t) ? m : std::isnan(m) ? t : (m > t ? m : t);
    return copySign(larger, x);
}

// {positive part, negative part}
template <class T> std::pair<T, T> signSplit(T x, bool negate)
{
    if (x >= T(0))
        return {x, T(0)};
    return {T(0), negate ? neg(x) : x};
}

template <class T> T tri(T x, T amplitude, T rate)
{
    const T v = rate * x;
    return (amplitude + amplitude) * abs(v - std::round(v));
}

template <class T> T triNorm(T x) { return T(2) * abs(x - std::round(x)); }
} // namespace mrvtest::model
