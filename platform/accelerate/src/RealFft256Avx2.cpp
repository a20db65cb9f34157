// The 256-point real transform in AVX2 with FMA: as the AVX-512 flavour, a
// 128-point complex transform of the even and odd samples, on vectors of four
// with real and imaginary parts apart, here split as 128 = 32 × 4 so that
// only the last four-point transforms cross lanes: thirty-two-point
// transforms across vectors (eight-point ones, twiddles, four-point ones),
// twiddles, then 4 × 4 transposes and four-point transforms in registers,
// with three passes through a small work array. The inverse runs the same
// complex transform on swapped parts, which conjugates every twiddle.
//
// Every vector of four consecutive values holds them in the lane order
// 0, 2, 1, 3, the order in which one unpack splits interleaved pairs and
// one unpack joins them again: loads and stores need no lane-crossing
// shuffle, and the tables and the lane-crossing steps follow that order.
#include "RealFft256.h"

#include <immintrin.h>

#include <cmath>

namespace mrv::accelerate
{
namespace
{
using V = __m256d;

struct C
{
    V re, im;
};

// A complex vector's place in memory: four values of each part.
struct Slot
{
    alignas(32) double re[4];
    alignas(32) double im[4];
};

inline C load(const Slot& s) { return {_mm256_load_pd(s.re), _mm256_load_pd(s.im)}; }
inline void store(Slot& s, C c)
{
    _mm256_store_pd(s.re, c.re);
    _mm256_store_pd(s.im, c.im);
}

inline C add(C a, C b) { return {_mm256_add_pd(a.re, b.re), _mm256_add_pd(a.im, b.im)}; }
inline C sub(C a, C b) { return {_mm256_sub_pd(a.re, b.re), _mm256_sub_pd(a.im, b.im)}; }
inline C mul(C a, V wr, V wi)
{
    return {_mm256_fmsub_pd(a.re, wr, _mm256_mul_pd(a.im, wi)), _mm256_fmadd_pd(a.re, wi, _mm256_mul_pd(a.im, wr))};
}

// Every twiddle the transforms use. Made on first use, by
// realFft256PrepareAvx2(): a namespace-scope table would be built at load
// time, on any processor, by code compiled for AVX2.
// The value in lane s of a vector of four (an involution).
constexpr unsigned kLaneValue[4] = {0, 2, 1, 3};

struct Tables
{
    alignas(32) double laneRe[32][4]; // [k2][s]: W128^(l·k2), l the value of lane s
    alignas(32) double laneIm[32][4];
    double stepRe[4][8]; // [a][c]: W32^(a·c)
    double stepIm[4][8];
    alignas(32) double halfCos[32][4]; // [p][s]: cos(2πk / 256) / 2 for k = 4p + the value of lane s
    alignas(32) double halfSin[32][4];
    alignas(32) double cosine[32][4]; // the same without the half, for the inverse
    alignas(32) double sine[32][4];

    Tables()
    {
        const long double twoPi = 6.283185307179586476925286766559L;
        for (unsigned k2 = 0; k2 < 32; ++k2)
            for (unsigned s = 0; s < 4; ++s)
            {
                const long double angle = twoPi * (kLaneValue[s] * k2) / 128.0L;
                laneRe[k2][s] = double(std::cos(angle));
                laneIm[k2][s] = double(-std::sin(angle));
            }
        for (unsigned a = 0; a < 4; ++a)
            for (unsigned c = 0; c < 8; ++c)
            {
                const long double angle = twoPi * (a * c) / 32.0L;
                stepRe[a][c] = double(std::cos(angle));
                stepIm[a][c] = double(-std::sin(angle));
            }
        for (unsigned p = 0; p < 32; ++p)
            for (unsigned s = 0; s < 4; ++s)
            {
                const long double angle = twoPi * (4 * p + kLaneValue[s]) / 256.0L;
                cosine[p][s] = double(std::cos(angle));
                sine[p][s] = double(std::sin(angle));
                halfCos[p][s] = 0.5 * cosine[p][s];
                halfSin[p][s] = 0.5 * sine[p][s];
            }
    }
};

const Tables& twiddles()
{
    static const Tables tables;
    return tables;
}

inline void dft4(C& x0, C& x1, C& x2, C& x3)
{
    const C s02 = add(x0, x2), d02 = sub(x0, x2), s13 = add(x1, x3), d13 = sub(x1, x3);
    x0 = add(s02, s13);
    x2 = sub(s02, s13);
    x1 = {_mm256_add_pd(d02.re, d13.im), _mm256_sub_pd(d02.im, d13.re)}; // d02 − i·d13
    x3 = {_mm256_sub_pd(d02.re, d13.im), _mm256_add_pd(d02.im, d13.re)}; // d02 + i·d13
}

// Forward eight-point transform across x[0 … 7], in natural order.
inline void dft8(C* x)
{
    C e0 = x[0], e1 = x[2], e2 = x[4], e3 = x[6];
    C o0 = x[1], o1 = x[3], o2 = x[5], o3 = x[7];
    dft4(e0, e1, e2, e3);
    dft4(o0, o1, o2, o3);
    const V half = _mm256_set1_pd(0.70710678118654752440);
    // o1·W8 = √½ (re + im, im − re); o3·W8³ = √½ (im − re, −(re + im)); o2·W8² = −i·o2
    const C w1 = {_mm256_mul_pd(half, _mm256_add_pd(o1.re, o1.im)), _mm256_mul_pd(half, _mm256_sub_pd(o1.im, o1.re))};
    const V w3re = _mm256_mul_pd(half, _mm256_sub_pd(o3.im, o3.re));
    const V w3negIm = _mm256_mul_pd(half, _mm256_add_pd(o3.re, o3.im));
    x[0] = add(e0, o0);
    x[4] = sub(e0, o0);
    x[1] = add(e1, w1);
    x[5] = sub(e1, w1);
    x[2] = {_mm256_add_pd(e2.re, o2.im), _mm256_sub_pd(e2.im, o2.re)};
    x[6] = {_mm256_sub_pd(e2.re, o2.im), _mm256_add_pd(e2.im, o2.re)};
    x[3] = {_mm256_add_pd(e3.re, w3re), _mm256_sub_pd(e3.im, w3negIm)};
    x[7] = {_mm256_sub_pd(e3.re, w3re), _mm256_add_pd(e3.im, w3negIm)};
}

// r[i] lane j becomes r[j] lane i.
inline void transpose4(V& r0, V& r1, V& r2, V& r3)
{
    const V t0 = _mm256_unpacklo_pd(r0, r1), t1 = _mm256_unpackhi_pd(r0, r1);
    const V t2 = _mm256_unpacklo_pd(r2, r3), t3 = _mm256_unpackhi_pd(r2, r3);
    r0 = _mm256_permute2f128_pd(t0, t2, 0x20);
    r1 = _mm256_permute2f128_pd(t1, t3, 0x20);
    r2 = _mm256_permute2f128_pd(t0, t2, 0x31);
    r3 = _mm256_permute2f128_pd(t1, t3, 0x31);
}

// The 128-point forward complex transform of the values 4p + l, input(p)
// holding them in the lane order, handing output(q, v) values 4q … 4q + 3
// in the lane order, q = 0 … 31.
// Values m = l + 4p, p = a + 4b; outputs k = k2 + 32 k1, k2 = c + 8d:
// eight-point transforms over b, twiddles W32^(a·c), four-point transforms
// over a (thirty-two-point ones over p, in every lane), twiddles W128^(l·k2),
// then four-point transforms over the lanes.
template <class Input, class Output>
void fft128(Input input, Output output)
{
    const Tables& tables = twiddles();
    Slot steps[8][4]; // [c][a]
    for (unsigned a = 0; a < 4; ++a)
    {
        C v[8];
        for (unsigned b = 0; b < 8; ++b)
            v[b] = input(a + 4 * b);
        dft8(v);
        store(steps[0][a], v[0]);
        for (unsigned c = 1; c < 8; ++c)
            store(steps[c][a], a == 0 ? v[c]
                                      : mul(v[c], _mm256_broadcast_sd(&tables.stepRe[a][c]),
                                            _mm256_broadcast_sd(&tables.stepIm[a][c])));
    }
    Slot lanes[32]; // [k2]: lane l
    for (unsigned c = 0; c < 8; ++c)
    {
        C t0 = load(steps[c][0]), t1 = load(steps[c][1]), t2 = load(steps[c][2]), t3 = load(steps[c][3]);
        dft4(t0, t1, t2, t3);
        const C t[4] = {t0, t1, t2, t3};
        for (unsigned d = 0; d < 4; ++d)
        {
            const unsigned k2 = c + 8 * d;
            store(lanes[k2], mul(t[d], _mm256_load_pd(tables.laneRe[k2]), _mm256_load_pd(tables.laneIm[k2])));
        }
    }
    for (unsigned j = 0; j < 8; ++j)
    {
        // Rows k2 = 4j + i, taken in the lane order, to vectors over the
        // lanes s of l; then the transform over l.
        V re[4], im[4];
        for (unsigned s = 0; s < 4; ++s)
        {
            re[s] = _mm256_load_pd(lanes[4 * j + kLaneValue[s]].re);
            im[s] = _mm256_load_pd(lanes[4 * j + kLaneValue[s]].im);
        }
        transpose4(re[0], re[1], re[2], re[3]);
        transpose4(im[0], im[1], im[2], im[3]);
        C x0 = {re[0], im[0]}, x1 = {re[2], im[2]}, x2 = {re[1], im[1]}, x3 = {re[3], im[3]};
        dft4(x0, x1, x2, x3);
        output(j, x0);
        output(j + 8, x1);
        output(j + 16, x2);
        output(j + 24, x3);
    }
}

// Value 0 from second's value 0, value j from first's value 4 − j: lanes
// 0 … 3 hold values 0, 2, 1, 3, so first's lanes 1, 3, 2.
inline V reversed(V first, V second) { return _mm256_blend_pd(_mm256_permute_pd(first, 0x6), second, 0x1); }

inline C reversed(const C& first, const C& second)
{
    return {reversed(first.re, second.re), reversed(first.im, second.im)};
}

// Four interleaved pairs at p as real and imaginary vectors (values 0, 2, 1, 3).
inline C loadPairs(const double* p)
{
    const V lo = _mm256_loadu_pd(p), hi = _mm256_loadu_pd(p + 4); // r0 i0 r1 i1, r2 i2 r3 i3
    return {_mm256_unpacklo_pd(lo, hi), _mm256_unpackhi_pd(lo, hi)}; // r0 r2 r1 r3, i0 i2 i1 i3
}

inline void storePairs(double* p, V re, V im)
{
    _mm256_storeu_pd(p, _mm256_unpacklo_pd(re, im)); // r0 i0 r1 i1
    _mm256_storeu_pd(p + 4, _mm256_unpackhi_pd(re, im)); // r2 i2 r3 i3
}
} // namespace

void realFft256PrepareAvx2() { twiddles(); }

void realFft256ForwardAvx2(const double* x, double* bins)
{
    // z[m] = x[2m] + i·x[2m + 1].
    Slot spectrum[32];
    fft128([x](unsigned p) { return loadPairs(x + 8 * p); }, [&spectrum](unsigned q, C v) { store(spectrum[q], v); });

    // X[k] = E[k] + W256^k O[k] with E, O the even and odd samples' spectra,
    // from Z[k] and conj(Z[128 − k]).
    const V half = _mm256_set1_pd(0.5);
    const Tables& tables = twiddles();
    for (unsigned p = 0; p < 32; ++p)
    {
        const C zk = load(spectrum[p]);
        const C zr = reversed(load(spectrum[31 - p]), load(spectrum[(32 - p) & 31]));
        const V sumRe = _mm256_add_pd(zk.re, zr.re);
        const V diffRe = _mm256_sub_pd(zr.re, zk.re);
        const V sumIm = _mm256_add_pd(zk.im, zr.im);
        const V diffIm = _mm256_sub_pd(zk.im, zr.im);
        const V hc = _mm256_load_pd(tables.halfCos[p]);
        const V hs = _mm256_load_pd(tables.halfSin[p]);
        const V re = _mm256_fmadd_pd(hs, diffRe, _mm256_fmadd_pd(hc, sumIm, _mm256_mul_pd(half, sumRe)));
        const V im = _mm256_fnmadd_pd(hs, sumIm, _mm256_fmadd_pd(hc, diffRe, _mm256_mul_pd(half, diffIm)));
        storePairs(bins + 8 * p, re, im);
    }
    bins[256] = spectrum[0].re[0] - spectrum[0].im[0];
    bins[257] = 0.0;
    _mm256_zeroupper();
}

void realFft256InverseAvx2(const double* bins, double* x)
{
    // 2 Z[k] = (X[k] + conj(X[128 − k])) + i·(X[k] − conj(X[128 − k]))·W256^−k,
    // made as the transform reads it, with its parts swapped for the forward
    // transform.
    Slot v[33]; // v[p] lane j = X[4p + j]; v[32] lane 0 = X[128]
    for (unsigned p = 0; p < 32; ++p)
        store(v[p], loadPairs(bins + 8 * p));
    v[0].im[0] = 0.0;
    store(v[32], {_mm256_set1_pd(bins[256]), _mm256_setzero_pd()});
    const Tables& tables = twiddles();
    const auto input = [&](unsigned p) {
        const C xk = load(v[p]);
        const C xr = reversed(load(v[31 - p]), load(v[32 - p]));
        const V qRe = _mm256_sub_pd(xk.re, xr.re);
        const V qIm = _mm256_add_pd(xk.im, xr.im);
        const V c = _mm256_load_pd(tables.cosine[p]);
        const V s = _mm256_load_pd(tables.sine[p]);
        const V re = _mm256_fnmadd_pd(qIm, c, _mm256_fnmadd_pd(qRe, s, _mm256_add_pd(xk.re, xr.re)));
        const V im = _mm256_fnmadd_pd(qIm, s, _mm256_fmadd_pd(qRe, c, _mm256_sub_pd(xk.im, xr.im)));
        return C{im, re};
    };
    fft128(input, [x](unsigned q, C s) { storePairs(x + 8 * q, s.im, s.re); });
    _mm256_zeroupper();
}
} // namespace mrv::accelerate
