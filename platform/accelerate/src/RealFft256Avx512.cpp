// The 256-point real transform as a 128-point complex one of the even and odd
// samples, with the complex transform in four steps (128 = 16 × 8) on vectors
// of eight: eight-point transforms across vectors, twiddles, two 8 × 8
// transposes, sixteen-point transforms across vectors. Real and imaginary
// parts stay in separate vectors. The inverse runs the same kernels on
// swapped parts, which conjugates every twiddle.
#include "RealFft256.h"

#include <immintrin.h>

#include <cmath>

namespace mrv::accelerate
{
namespace
{
using V = __m512d;

struct C
{
    V re, im;
};

inline C add(C a, C b) { return {_mm512_add_pd(a.re, b.re), _mm512_add_pd(a.im, b.im)}; }
inline C sub(C a, C b) { return {_mm512_sub_pd(a.re, b.re), _mm512_sub_pd(a.im, b.im)}; }
inline C mul(C a, V wr, V wi)
{
    return {_mm512_fmsub_pd(a.re, wr, _mm512_mul_pd(a.im, wi)), _mm512_fmadd_pd(a.re, wi, _mm512_mul_pd(a.im, wr))};
}

// Every twiddle the transforms use. Made on first use, by realFft256PrepareAvx512():
// a namespace-scope table would be built at load time, on any processor, by
// code compiled for AVX-512.
struct Tables
{
    alignas(64) double stageRe[2][8][8]; // [h][k2][l]: W128^((8h + l)·k2)
    alignas(64) double stageIm[2][8][8];
    alignas(64) double halfCos[16][8]; // [k1][j]: cos(2πk / 256) / 2 for k = 8 k1 + j
    alignas(64) double halfSin[16][8];
    alignas(64) double cosine[16][8]; // the same without the half, for the inverse
    alignas(64) double sine[16][8];

    Tables()
    {
        const long double twoPi = 6.283185307179586476925286766559L;
        for (unsigned h = 0; h < 2; ++h)
            for (unsigned k2 = 0; k2 < 8; ++k2)
                for (unsigned l = 0; l < 8; ++l)
                {
                    const long double angle = twoPi * (((8 * h + l) * k2) % 128) / 128.0L;
                    stageRe[h][k2][l] = double(std::cos(angle));
                    stageIm[h][k2][l] = double(-std::sin(angle));
                }
        for (unsigned k = 0; k < 128; ++k)
        {
            const long double angle = twoPi * k / 256.0L;
            cosine[k / 8][k % 8] = double(std::cos(angle));
            sine[k / 8][k % 8] = double(std::sin(angle));
            halfCos[k / 8][k % 8] = 0.5 * cosine[k / 8][k % 8];
            halfSin[k / 8][k % 8] = 0.5 * sine[k / 8][k % 8];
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
    x1 = {_mm512_add_pd(d02.re, d13.im), _mm512_sub_pd(d02.im, d13.re)}; // d02 − i·d13
    x3 = {_mm512_sub_pd(d02.re, d13.im), _mm512_add_pd(d02.im, d13.re)}; // d02 + i·d13
}

// Forward eight-point transform across x[0 … 7], in natural order.
inline void dft8(C* x)
{
    C e0 = x[0], e1 = x[2], e2 = x[4], e3 = x[6];
    C o0 = x[1], o1 = x[3], o2 = x[5], o3 = x[7];
    dft4(e0, e1, e2, e3);
    dft4(o0, o1, o2, o3);
    const V half = _mm512_set1_pd(0.70710678118654752440);
    // o1·W8 = √½ (re + im, im − re); o3·W8³ = √½ (im − re, −(re + im)); o2·W8² = −i·o2
    const C w1 = {_mm512_mul_pd(half, _mm512_add_pd(o1.re, o1.im)), _mm512_mul_pd(half, _mm512_sub_pd(o1.im, o1.re))};
    const V w3re = _mm512_mul_pd(half, _mm512_sub_pd(o3.im, o3.re));
    const V w3negIm = _mm512_mul_pd(half, _mm512_add_pd(o3.re, o3.im));
    x[0] = add(e0, o0);
    x[4] = sub(e0, o0);
    x[1] = add(e1, w1);
    x[5] = sub(e1, w1);
    x[2] = {_mm512_add_pd(e2.re, o2.im), _mm512_sub_pd(e2.im, o2.re)};
    x[6] = {_mm512_sub_pd(e2.re, o2.im), _mm512_add_pd(e2.im, o2.re)};
    x[3] = {_mm512_add_pd(e3.re, w3re), _mm512_sub_pd(e3.im, w3negIm)};
    x[7] = {_mm512_sub_pd(e3.re, w3re), _mm512_add_pd(e3.im, w3negIm)};
}

// x·W16^j.
template <unsigned j>
inline C twiddle16(C x)
{
    if constexpr (j == 0)
        return x;
    else if constexpr (j == 2)
    {
        const V half = _mm512_set1_pd(0.70710678118654752440);
        return {_mm512_mul_pd(half, _mm512_add_pd(x.re, x.im)), _mm512_mul_pd(half, _mm512_sub_pd(x.im, x.re))};
    }
    else if constexpr (j == 4)
        return {x.im, _mm512_sub_pd(_mm512_setzero_pd(), x.re)};
    else
    {
        constexpr double c1 = 0.92387953251128675613; // cos(π/8)
        constexpr double s1 = 0.38268343236508977173; // sin(π/8)
        constexpr double h = 0.70710678118654752440;
        constexpr double re = j == 1 ? c1 : j == 3 ? s1 : j == 6 ? -h : -c1;
        constexpr double im = j == 1 ? -s1 : j == 3 ? -c1 : j == 6 ? -h : s1;
        static_assert(j == 1 || j == 3 || j == 6 || j == 9);
        return mul(x, _mm512_set1_pd(re), _mm512_set1_pd(im));
    }
}

// Forward sixteen-point transform across x[0 … 15], in natural order: four
// four-point transforms of every fourth value, twiddles, four more.
inline void dft16(C* x)
{
    C t[4][4];
    for (unsigned b = 0; b < 4; ++b)
    {
        t[b][0] = x[b];
        t[b][1] = x[b + 4];
        t[b][2] = x[b + 8];
        t[b][3] = x[b + 12];
        dft4(t[b][0], t[b][1], t[b][2], t[b][3]);
    }
    t[1][1] = twiddle16<1>(t[1][1]);
    t[1][2] = twiddle16<2>(t[1][2]);
    t[1][3] = twiddle16<3>(t[1][3]);
    t[2][1] = twiddle16<2>(t[2][1]);
    t[2][2] = twiddle16<4>(t[2][2]);
    t[2][3] = twiddle16<6>(t[2][3]);
    t[3][1] = twiddle16<3>(t[3][1]);
    t[3][2] = twiddle16<6>(t[3][2]);
    t[3][3] = twiddle16<9>(t[3][3]);
    for (unsigned a = 0; a < 4; ++a)
    {
        dft4(t[0][a], t[1][a], t[2][a], t[3][a]);
        for (unsigned b = 0; b < 4; ++b)
            x[a + 4 * b] = t[b][a];
    }
}

inline V permute(V a, __m512i index, V b) { return _mm512_permutex2var_pd(a, index, b); }

// r[i] lane j becomes r[j] lane i: pairs of lanes, then pairs of pairs, then
// halves. (Two-source permutes throughout: GCC 12 warns on the unpack and
// shuffle intrinsics.)
inline void transpose8(V* r)
{
    const __m512i evenPairs = _mm512_setr_epi64(0, 8, 2, 10, 4, 12, 6, 14);
    const __m512i oddPairs = _mm512_setr_epi64(1, 9, 3, 11, 5, 13, 7, 15);
    const __m512i pairLow = _mm512_setr_epi64(0, 1, 8, 9, 4, 5, 12, 13);
    const __m512i pairHigh = _mm512_setr_epi64(2, 3, 10, 11, 6, 7, 14, 15);
    const __m512i lowHalves = _mm512_setr_epi64(0, 1, 2, 3, 8, 9, 10, 11);
    const __m512i highHalves = _mm512_setr_epi64(4, 5, 6, 7, 12, 13, 14, 15);
    V a[8], b[8];
    for (unsigned i = 0; i < 8; i += 2)
    {
        a[i] = permute(r[i], evenPairs, r[i + 1]);
        a[i + 1] = permute(r[i], oddPairs, r[i + 1]);
    }
    // b[0]: lanes 0 and 4 of rows 0 … 3; b[1]: lanes 1, 5; b[2]: 2, 6; b[3]: 3, 7; b[4 …]: rows 4 … 7
    for (unsigned half = 0; half < 8; half += 4)
    {
        b[half + 0] = permute(a[half + 0], pairLow, a[half + 2]);
        b[half + 2] = permute(a[half + 0], pairHigh, a[half + 2]);
        b[half + 1] = permute(a[half + 1], pairLow, a[half + 3]);
        b[half + 3] = permute(a[half + 1], pairHigh, a[half + 3]);
    }
    for (unsigned i = 0; i < 4; ++i)
    {
        r[i] = permute(b[i], lowHalves, b[i + 4]);
        r[i + 4] = permute(b[i], highHalves, b[i + 4]);
    }
}

inline void transpose8(C* x)
{
    V re[8], im[8];
    for (unsigned i = 0; i < 8; ++i)
    {
        re[i] = x[i].re;
        im[i] = x[i].im;
    }
    transpose8(re);
    transpose8(im);
    for (unsigned i = 0; i < 8; ++i)
        x[i] = {re[i], im[i]};
}

inline __m512i evenLanes() { return _mm512_setr_epi64(0, 2, 4, 6, 8, 10, 12, 14); }
inline __m512i oddLanes() { return _mm512_setr_epi64(1, 3, 5, 7, 9, 11, 13, 15); }
// Lane 0 from the second vector's lane 0, lane j from the first's lane 8 − j.
inline __m512i reversedLanes() { return _mm512_setr_epi64(8, 7, 6, 5, 4, 3, 2, 1); }

// Sixteen interleaved pairs at p as real and imaginary vectors.
inline C loadPairs(const double* p)
{
    const V lo = _mm512_loadu_pd(p), hi = _mm512_loadu_pd(p + 8);
    return {permute(lo, evenLanes(), hi), permute(lo, oddLanes(), hi)};
}

inline void storePairs(double* p, V re, V im)
{
    _mm512_storeu_pd(p, permute(re, _mm512_setr_epi64(0, 8, 1, 9, 2, 10, 3, 11), im));
    _mm512_storeu_pd(p + 8, permute(re, _mm512_setr_epi64(4, 12, 5, 13, 6, 14, 7, 15), im));
}

inline C reversed(const C& first, const C& second)
{
    return {permute(first.re, reversedLanes(), second.re), permute(first.im, reversedLanes(), second.im)};
}

inline void twiddleStage(C (&a)[2][8])
{
    const Tables& tables = twiddles();
    for (unsigned h = 0; h < 2; ++h)
        for (unsigned k2 = 1; k2 < 8; ++k2)
            a[h][k2] = mul(a[h][k2], _mm512_load_pd(tables.stageRe[h][k2]), _mm512_load_pd(tables.stageIm[h][k2]));
}
} // namespace

void realFft256PrepareAvx512() { twiddles(); }

void realFft256ForwardAvx512(const double* x, double* bins)
{
    // z[m] = x[2m] + i·x[2m + 1] with m = n1 + 16 n2, n1 = 8h + lane: a[h][n2].
    C a[2][8];
    for (unsigned n2 = 0; n2 < 8; ++n2)
        for (unsigned h = 0; h < 2; ++h)
            a[h][n2] = loadPairs(x + 32 * n2 + 16 * h);
    dft8(a[0]);
    dft8(a[1]);
    twiddleStage(a);
    C z[16]; // z[n1] lane k2, then z[k1] lane k2 = Z[8 k1 + k2]
    for (unsigned h = 0; h < 2; ++h)
    {
        transpose8(a[h]);
        for (unsigned l = 0; l < 8; ++l)
            z[8 * h + l] = a[h][l];
    }
    dft16(z);

    // X[k] = E[k] + W256^k O[k] with E, O the even and odd samples' spectra,
    // from Z[k] and conj(Z[128 − k]).
    const V half = _mm512_set1_pd(0.5);
    const Tables& tables = twiddles();
    for (unsigned k1 = 0; k1 < 16; ++k1)
    {
        const C& zk = z[k1];
        const C zr = reversed(z[15 - k1], z[(16 - k1) & 15]);
        const V sumRe = _mm512_add_pd(zk.re, zr.re);
        const V diffRe = _mm512_sub_pd(zr.re, zk.re);
        const V sumIm = _mm512_add_pd(zk.im, zr.im);
        const V diffIm = _mm512_sub_pd(zk.im, zr.im);
        const V hc = _mm512_load_pd(tables.halfCos[k1]);
        const V hs = _mm512_load_pd(tables.halfSin[k1]);
        const V re = _mm512_fmadd_pd(hs, diffRe, _mm512_fmadd_pd(hc, sumIm, _mm512_mul_pd(half, sumRe)));
        const V im = _mm512_fnmadd_pd(hs, sumIm, _mm512_fmadd_pd(hc, diffRe, _mm512_mul_pd(half, diffIm)));
        storePairs(bins + 16 * k1, re, im);
    }
    const double z0re = _mm512_cvtsd_f64(z[0].re);
    const double z0im = _mm512_cvtsd_f64(z[0].im);
    bins[256] = z0re - z0im;
    bins[257] = 0.0;
}

void realFft256InverseAvx512(const double* bins, double* x)
{
    C v[17]; // v[k1] lane j = X[8 k1 + j]; v[16] lane 0 = X[128]
    for (unsigned k1 = 0; k1 < 16; ++k1)
        v[k1] = loadPairs(bins + 16 * k1);
    v[0].im = _mm512_mask_mov_pd(v[0].im, 1, _mm512_setzero_pd());
    v[16] = {_mm512_set1_pd(bins[256]), _mm512_setzero_pd()};

    // 2 Z[k] = (X[k] + conj(X[128 − k])) + i·(X[k] − conj(X[128 − k]))·W256^−k,
    // held with its parts swapped for the forward kernels.
    C z[16];
    const Tables& tables = twiddles();
    for (unsigned k1 = 0; k1 < 16; ++k1)
    {
        const C& xk = v[k1];
        const C xr = reversed(v[15 - k1], v[16 - k1]);
        const V qRe = _mm512_sub_pd(xk.re, xr.re);
        const V qIm = _mm512_add_pd(xk.im, xr.im);
        const V c = _mm512_load_pd(tables.cosine[k1]);
        const V s = _mm512_load_pd(tables.sine[k1]);
        const V re = _mm512_fnmadd_pd(qIm, c, _mm512_fnmadd_pd(qRe, s, _mm512_add_pd(xk.re, xr.re)));
        const V im = _mm512_fnmadd_pd(qIm, s, _mm512_fmadd_pd(qRe, c, _mm512_sub_pd(xk.im, xr.im)));
        z[k1] = {im, re};
    }
    dft16(z); // z[n1] lane k2
    C a[2][8];
    for (unsigned h = 0; h < 2; ++h)
    {
        for (unsigned l = 0; l < 8; ++l)
            a[h][l] = z[8 * h + l];
        transpose8(a[h]); // a[h][k2] lane l
    }
    twiddleStage(a);
    dft8(a[0]);
    dft8(a[1]);
    for (unsigned n2 = 0; n2 < 8; ++n2)
        for (unsigned h = 0; h < 2; ++h)
            storePairs(x + 32 * n2 + 16 * h, a[h][n2].im, a[h][n2].re);
}
} // namespace mrv::accelerate
