#pragma once
// Strided views for the routine tables: element k of a view lives at
// base[k·stride], inside a buffer whose other slots hold a guard value that
// must survive every call.

#include "AccelerateTypes.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace mrvtest
{
template <typename T>
class StridedArray
{
public:
    static constexpr T guard = T(-12345.5);

    StridedArray(std::size_t n, vDSP_Stride stride)
        : n(n), stride(stride), storage(n * std::size_t(std::abs(stride)) + 2, guard)
    {
        // A negative stride starts at the far end and walks back.
        offset = 1 + (stride < 0 ? (n - 1) * std::size_t(-stride) : 0);
    }
    StridedArray(const std::vector<T>& values, vDSP_Stride stride) : StridedArray(values.size(), stride)
    {
        for (std::size_t k = 0; k < n; ++k)
            (*this)[k] = values[k];
    }

    T* data() { return storage.data() + offset; }
    T& operator[](std::size_t k) { return storage[offset + std::ptrdiff_t(k) * stride]; }
    std::vector<T> values()
    {
        std::vector<T> v(n);
        for (std::size_t k = 0; k < n; ++k)
            v[k] = (*this)[k];
        return v;
    }
    // Every slot that is not an element still holds the guard.
    bool guardsIntact() const
    {
        std::vector<bool> element(storage.size(), false);
        for (std::size_t k = 0; k < n; ++k)
            element[offset + std::ptrdiff_t(k) * stride] = true;
        for (std::size_t i = 0; i < storage.size(); ++i)
            if (!element[i] && !(storage[i] == guard))
                return false;
        return true;
    }

    std::size_t n;
    vDSP_Stride stride;

private:
    std::vector<T> storage;
    std::size_t offset;
};

// Equal values, NaN equal to NaN, and zeros compared by sign.
template <typename T>
bool same(T a, T b)
{
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) && std::isnan(b);
    return a == b && std::signbit(a) == std::signbit(b);
}

template <typename T>
std::vector<T> testValues()
{
    std::vector<T> v = {T(-3.75), T(-2.5), T(-1),  T(-0.5), T(-0.0), T(0),    T(0.25),
                        T(0.5),   T(1.5),  T(2.5), T(7),    T(1e-3), T(-1e5), T(123.456)};
    for (int k = 0; k < 27; ++k) // enough more to fill vectorised blocks
        v.push_back(T(std::sin(1.7 * k) * 4.0));
    return v;
}

template <typename T, typename F, typename D>
constexpr auto pick(F f, D d)
{
    if constexpr (std::is_same_v<T, float>)
        return f;
    else
        return d;
}
} // namespace mrvtest
