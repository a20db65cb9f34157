#pragma once

// Scalar model of the reductions' summation order: R accumulators of L lanes
// fed block by block, joined ((A0 + A1) + A2) + A3, a 512-bit sum folded to 256
// bits, the lanes summed as a balanced tree, the tail summed apart and added
// last (mean: added onto the lane sum). Compiled with -ffp-contract=off.

#include <cmath>
#include <vector>

namespace mrvtest::model
{
template <class T>
T laneTree(const T* v, unsigned count)
{
    return count == 1 ? v[0] : laneTree(v, count / 2) + laneTree(v + count / 2, count / 2);
}

template <class T>
T laneSum(std::vector<T> v)
{
    unsigned lanes = unsigned(v.size());
    if (lanes * sizeof(T) == 64) // 512 bits: fold to 256 first
    {
        lanes /= 2;
        for (unsigned l = 0; l < lanes; ++l)
            v[l] = v[l] + v[l + lanes];
    }
    return laneTree(v.data(), lanes);
}

template <class T>
T productSum(const T* x, const T* y, unsigned n, unsigned lanes, unsigned accumulators, bool fused)
{
    const unsigned step = lanes * accumulators, m = n / step * step;
    std::vector<std::vector<T>> acc(accumulators, std::vector<T>(lanes, T(0)));
    for (unsigned i = 0; i < m; i += step)
        for (unsigned k = 0; k < accumulators; ++k)
            for (unsigned l = 0; l < lanes; ++l)
            {
                const unsigned e = i + k * lanes + l;
                acc[k][l] = fused ? std::fma(x[e], y[e], acc[k][l]) : x[e] * y[e] + acc[k][l];
            }
    std::vector<T> joined = acc[0];
    for (unsigned k = 1; k < accumulators; ++k)
        for (unsigned l = 0; l < lanes; ++l)
            joined[l] = joined[l] + acc[k][l];
    const T h = laneSum(joined);
    if (m == n)
        return h;
    T t = 0;
    for (unsigned i = m; i < n; ++i)
        t = fused ? std::fma(x[i], y[i], t) : x[i] * y[i] + t;
    return t + h;
}

template <class T>
T mean(const T* x, unsigned n, unsigned lanes)
{
    const unsigned m = n / lanes * lanes;
    std::vector<T> acc(lanes, T(0));
    for (unsigned i = 0; i < m; i += lanes)
        for (unsigned l = 0; l < lanes; ++l)
            acc[l] = acc[l] + x[i + l];
    T s = laneSum(acc);
    for (unsigned i = m; i < n; ++i)
        s = s + x[i];
    return s / T(n);
}
} // namespace mrvtest::model
