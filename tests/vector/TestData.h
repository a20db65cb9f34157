/*
 * Supplies seeded inputs and the bitwise comparison that judges results. Every draw comes from the
 * generator's one engine, so a value depends on the seed and on all draws made before it. The
 * mixed set takes about a third of its values from the random path and the rest from a fixed list,
 * so special and ordinary operands meet in the same array.
 */
#pragma once

// Input values for the bit-exact suites: random finite values over wide
// exponents, and a mix of special values.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace mrvtest
{
enum class DataSet
{
    Random,
    Specials
};

template <class T>
std::vector<T> specialValues()
{
    using L = std::numeric_limits<T>;
    // Squaring 1 + tiny gives 1 + 2·tiny + tiny². For float the last term is 2^-24, which rounding
    // to float drops, so fused and separate multiply-adds can differ.
    const T tiny = std::is_same_v<T, float> ? T(0x1p-12) : T(0x1p-27);
    T payloadNaN, negativeNaN;
    if constexpr (sizeof(T) == 4)
    {
        const uint32_t a = 0x7FC12345u, b = 0xFFA00001u;
        std::memcpy(&payloadNaN, &a, 4);
        std::memcpy(&negativeNaN, &b, 4);
    }
    else
    {
        const uint64_t a = 0x7FF8123456789ABCull, b = 0xFFF4000000000001ull;
        std::memcpy(&payloadNaN, &a, 8);
        std::memcpy(&negativeNaN, &b, 8);
    }
    // 2^23 + 1 and 2^52 + 1: odd integers at a magnitude where the type has no fraction bits left.
    const T bigInt = std::is_same_v<T, float> ? T(8388609) : T(4503599627370497.0);
    return {T(0),        -T(0),       L::infinity(), -L::infinity(), L::quiet_NaN(), payloadNaN,  negativeNaN,
            L::denorm_min(), -L::denorm_min() * 3, L::min() / 2, L::max(), -L::max(), T(0.5), std::nextafter(T(0.5), T(0)),
            T(-0.5),     T(2.7),      T(-1.25),      T(1.5),         T(-1.5),       bigInt,      -bigInt,
            T(1) + tiny, T(1) - tiny, T(3),          T(-7),          T(1) / T(3),   T(0.1)};
}

template <class T>
class Generator
{
public:
    explicit Generator(uint32_t seed) : mRng(seed) {}

    T random()
    {
        std::uniform_real_distribution<T> mantissa(T(1), T(2));
        std::uniform_int_distribution<int> exponent(-40, 40);
        const T v = std::ldexp(mantissa(mRng), exponent(mRng));
        return (mRng() & 1) ? -v : v;
    }

    T value(DataSet set)
    {
        if (set == DataSet::Random)
            return random();
        // Built once per T and shared by all generators of that type.
        static const std::vector<T> specials = specialValues<T>();
        if (mRng() % 3 == 0)
            return random();
        return specials[mRng() % specials.size()];
    }

    void fill(T* p, unsigned n, DataSet set)
    {
        for (unsigned i = 0; i < n; ++i)
            p[i] = value(set);
    }

private:
    std::mt19937 mRng;
};

template <class T>
bool sameBits(T a, T b)
{
    // An == here would accept +0 for -0 and reject a NaN with identical bits.
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Bit-exact, +0 and -0 distinguished; NaN matches any NaN unless the bits are pinned.
template <class T>
bool sameResult(T got, T want, bool pinnedBits)
{
    if (!pinnedBits && std::isnan(got) && std::isnan(want))
        return true;
    return sameBits(got, want);
}
} // namespace mrvtest
