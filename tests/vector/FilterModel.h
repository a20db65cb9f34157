#pragma once

// Plain scalar model of the filter and table family, written from the
// operations' formulas: the biquad recursion, the FIR sums with their exact
// summation order (lane partial sums, lane tree, leftover taps, sequential
// tail), the block and tail formulas of the table lookups, and the rising-power
// polynomial. The file that includes it is compiled with -ffp-contract=off
// -frounding-math.

#include <climits>
#include <cmath>
#include <vector>

namespace mrvtest::model
{
struct FilterMode
{
    bool fused;
    unsigned convBlock;       // outputs per block of vConv (also taps per step)
    unsigned downsampleBlock; // the same for vDownsample(2)
    bool tableBlockForm;      // blocks use their own formulas (all but SSE4.1)
    unsigned tableStep;       // elements per block of vTabi, vTabiExtrp
    unsigned quadStep;        // elements per block of vInterpQuad
};

template <class T> T fmaIf(bool fused, T a, T b, T c) { return fused ? std::fma(a, b, c) : a * b + c; }

// The processor's max and min: the second operand unless the first is larger (smaller).
template <class T> T hwMax(T a, T b) { return a > b ? a : b; }
template <class T> T hwMin(T a, T b) { return a < b ? a : b; }

// cvtt: truncation to int32; NaN and out of range give INT_MIN.
template <class T> int truncToInt(T x)
{
    if (!(double(x) > -2147483649.0 && double(x) < 2147483648.0))
        return INT_MIN;
    return int(x);
}

template <class T>
void biquad(const FilterMode& m, T* x, unsigned n, const T* c, T* s, unsigned sections)
{
    for (unsigned i = 0; i < n; ++i)
    {
        T v = x[i];
        for (unsigned k = 0; k < sections; ++k)
        {
            const T *q = c + 6 * k;
            T &z1 = s[2 * k], &z2 = s[2 * k + 1];
            T y;
            if (m.fused)
            {
                y = std::fma(q[0], v, z1);
                const T nz1 = std::fma(-y, q[4], std::fma(q[1], v, z2));
                const T r = q[5] * y;
                z2 = std::fma(q[2], v, -r);
                z1 = nz1;
            }
            else
            {
                y = q[0] * v + z1;
                z1 = (q[1] * v + z2) - q[4] * y;
                z2 = q[2] * v - q[5] * y;
            }
            v = y;
        }
        x[i] = v;
    }
}

// Lane tree of a block accumulator; 64-byte vectors fold to 32 bytes first.
template <class T> T laneSum(std::vector<T> p)
{
    if (p.size() * sizeof(T) == 64)
    {
        const size_t h = p.size() / 2;
        for (size_t l = 0; l < h; ++l)
            p[l] = p[l] + p[l + h];
        p.resize(h);
    }
    while (p.size() > 1)
    {
        std::vector<T> q(p.size() / 2);
        for (size_t l = 0; l < q.size(); ++l)
            q[l] = p[2 * l] + p[2 * l + 1];
        p = q;
    }
    return p[0];
}

// sum over j < P of in(i, j) * tap(j), with blocks of B outputs and B taps.
template <class T, class In, class Tap>
std::vector<T> firSums(bool fused, unsigned B, unsigned n, unsigned P, In in, Tap tap)
{
    const unsigned nb = int(n & ~(B - 1)) > 0 ? n & ~(B - 1) : 0;
    const unsigned pb = int(P & ~(B - 1)) > 0 ? P & ~(B - 1) : 0;
    std::vector<T> out(n);
    for (unsigned i = 0; i < n; ++i)
    {
        T s = T(0);
        unsigned first = 0;
        if (i < nb)
        {
            std::vector<T> lanes(B, T(0));
            for (unsigned j = 0; j < pb; ++j)
                lanes[j % B] = fmaIf(fused, in(i, j), tap(j), lanes[j % B]);
            s = laneSum(lanes);
            first = pb;
        }
        for (unsigned j = first; j < P; ++j)
            s = fmaIf(fused, in(i, j), tap(j), s);
        out[i] = s;
    }
    return out;
}

template <class T>
std::vector<T> conv(const FilterMode& m, const T* a, const T* f, int stride, unsigned n, unsigned P)
{
    return firSums<T>(m.fused, m.convBlock, n, P, [a](unsigned i, unsigned j) { return a[i + j]; },
                      [f, stride](unsigned j) { return f[long(j) * stride]; });
}

template <class T>
std::vector<T> downsample(const FilterMode& m, const T* x, int D, const T* h, unsigned P, unsigned n)
{
    return firSums<T>(m.fused, m.downsampleBlock, n, P, [x, D](unsigned i, unsigned j) { return x[long(i) * D + j]; },
                      [h](unsigned j) { return h[j]; });
}

template <class T>
struct Table
{
    const T* t;
    unsigned M;
    T upper() const { return T(M - 1u); }
    T lowSlope() const { return M >= 2 ? T(t[1] - t[0]) : T(0); }
    T highSlope() const { return M >= 2 ? T(t[M - 1] - t[M - 2]) : T(0); }
};

// Element i of n: the block formulas below the last whole block, if the back-end has them.
inline bool inBlock(bool blockForm, unsigned step, unsigned i, unsigned n) { return blockForm && i < n / step * step; }

template <class T>
T tabi(const FilterMode& m, bool extrapolate, const Table<T>& tb, T x, T scale, T offset, bool block)
{
    if (tb.M == 0)
        return T(0);
    const T* t = tb.t;
    const T U = tb.upper(), s0 = tb.lowSlope(), s1 = tb.highSlope();
    const T p = fmaIf(m.fused, x, scale, offset);
    if (block)
    {
        const T lo = hwMax(p, T(0)), c = hwMin(lo, U);
        const T tr = std::trunc(c), f = c - tr;
        const int k = int(tr);
        T base = t[k];
        if (extrapolate)
        {
            const T below = p - lo, above = p - hwMin(p, U);
            base = base + fmaIf(m.fused, s1, above, T(s0 * below));
        }
        if (!(c < U))
            return base;
        const T d = t[k + 1] - t[k];
        return extrapolate ? fmaIf(m.fused, f, d, base) : fmaIf(m.fused, d, f, base);
    }
    if (p < T(0))
        return extrapolate ? fmaIf(m.fused, p, s0, t[0]) : t[0];
    if (p < U)
    {
        const T tr = std::trunc(p), f = p - tr;
        const int k = int(tr);
        return fmaIf(m.fused, T(1) - f, t[k], T(f * t[k + 1]));
    }
    return extrapolate ? fmaIf(m.fused, T(p - U), s1, t[tb.M - 1]) : t[tb.M - 1];
}

template <class T> T interpQuad(const FilterMode& m, const T* t, T x, bool block)
{
    T c;
    int b;
    if (block)
    {
        c = hwMax(std::trunc(x), T(1));
        b = int(c);
    }
    else
    {
        b = truncToInt(x);
        if (b < 2)
            b = 1;
        c = T(b);
    }
    const T a = x - c, a2 = a * a;
    const T s = fmaIf(m.fused, T(a2 - a), t[b - 1], T((a + a2) * t[b + 1]));
    if (block)
    {
        const T g = m.fused ? std::fma(-a2, t[b], t[b]) : t[b] - a2 * t[b];
        return fmaIf(m.fused, T(0.5), s, g);
    }
    return fmaIf(m.fused, s, T(0.5), T((T(1) - a2) * t[b]));
}

template <class T> T poly(const FilterMode& m, const T* c, unsigned K, T x)
{
    if (K == 0)
        return T(0);
    T r = c[K - 1], w = x;
    for (unsigned k = K - 1; k-- > 0;)
    {
        r = fmaIf(m.fused, c[k], w, r);
        w = w * x;
    }
    return r;
}
} // namespace mrvtest::model
