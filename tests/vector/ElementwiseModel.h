#pragma once

// Plain scalar model of the element-wise family, written from the operations'
// formulas: one element at a time, every operation rounded on its own except
// the products the fused back-ends fuse (std::fma, correctly rounded). The file
// that includes it is compiled with -ffp-contract=off -frounding-math, so the
// compiler neither fuses nor folds behind the model's back.

#include <cmath>
#include <cstdint>
#include <cstring>

namespace mrvtest::model
{
struct Mode
{
    bool fused;
    unsigned crossfadeStep; // W: elements below n / W * W are in blocks
};

template <class T> T madd(const Mode& m, T a, T b, T c) { return m.fused ? std::fma(a, b, c) : a * b + c; }
template <class T> T msub(const Mode& m, T a, T b, T c) { return m.fused ? std::fma(a, b, -c) : a * b - c; }

template <class T> using Bits = std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>;
template <class T> Bits<T> bitsOf(T x) { Bits<T> b; std::memcpy(&b, &x, sizeof b); return b; }
template <class T> T fromBits(Bits<T> b) { T x; std::memcpy(&x, &b, sizeof x); return x; }
template <class T> constexpr Bits<T> signMask() { return Bits<T>(1) << (8 * sizeof(T) - 1); }

template <class T> T abs(T a) { return fromBits<T>(bitsOf(a) & ~signMask<T>()); }
template <class T> T neg(T a) { return fromBits<T>(bitsOf(a) ^ signMask<T>()); }
template <class T> T copySign(T a, T b) { return fromBits<T>((bitsOf(a) & ~signMask<T>()) | (bitsOf(b) & signMask<T>())); }
template <class T> T floor(T a) { return std::floor(a); }
template <class T> T frac(T a) { return a - std::trunc(a); }

// Blocks: (b + x*a) - b*x (fused: fma(-b, x, fma(a, x, b))); tail: b + (x*a - x*b).
template <class T> T crossfade(const Mode& m, unsigned i, unsigned n, T a, T b, T x)
{
    const unsigned blockEnd = n / m.crossfadeStep * m.crossfadeStep;
    if (i < blockEnd)
        return m.fused ? std::fma(-b, x, std::fma(a, x, b)) : (b + x * a) - b * x;
    return b + msub(m, x, a, x * b);
}

// int times real, truncated toward zero; NaN or out of range gives INT_MIN.
template <class T> int intTimesReal(int a, T b)
{
    const T p = T(a) * b;
    if (!(double(p) >= -2147483648.0 && double(p) < 2147483648.0))
        return INT32_MIN;
    return int(p);
}
} // namespace mrvtest::model
