// The complex family: conversion, addition, products and multiply-accumulates,
// on interleaved (re, im, re, im, ...) and split (separate re and im) arrays.
//
// Products are plain (no conjugation): (ar + i ai)(br + i bi) =
// (ar br - ai bi) + i (ar bi + ai br). The products with ai are rounded on
// their own; those with ar are fused into the final step in the FMA back-ends.
// The multiply-accumulates group their sums differently in blocks and in the
// tail, so an element's last bit depends on where it falls; both groupings are
// written out below.

#define MRV_V using V = decltype(v)

// In-pair shuffles of interleaved vectors: each complex value's real part in
// both of its lanes, its imaginary part in both, its two parts exchanged; and
// subtract in the real lanes, add in the imaginary ones (a*b -+ c fused).
template <class V> struct Pairs;

template <> struct Pairs<F128>
{
    using R = __m128;
    MRV_AI R reals(R a) { return _mm_moveldup_ps(a); }
    MRV_AI R imags(R a) { return _mm_movehdup_ps(a); }
    MRV_AI R swapped(R a) { return _mm_shuffle_ps(a, a, _MM_SHUFFLE(2, 3, 0, 1)); }
    MRV_AI R subAdd(R a, R b) { return _mm_addsub_ps(a, b); }
#ifdef __FMA__
    MRV_AI R mulSubAdd(R a, R b, R c) { return _mm_fmaddsub_ps(a, b, c); }
#endif
};

template <> struct Pairs<D128>
{
    using R = __m128d;
    MRV_AI R reals(R a) { return _mm_movedup_pd(a); }
    MRV_AI R imags(R a) { return _mm_unpackhi_pd(a, a); }
    MRV_AI R swapped(R a) { return _mm_shuffle_pd(a, a, 1); }
    MRV_AI R subAdd(R a, R b) { return _mm_addsub_pd(a, b); }
#ifdef __FMA__
    MRV_AI R mulSubAdd(R a, R b, R c) { return _mm_fmaddsub_pd(a, b, c); }
#endif
};

#ifdef __AVX__
template <> struct Pairs<F256>
{
    using R = __m256;
    MRV_AI R reals(R a) { return _mm256_moveldup_ps(a); }
    MRV_AI R imags(R a) { return _mm256_movehdup_ps(a); }
    MRV_AI R swapped(R a) { return _mm256_permute_ps(a, _MM_SHUFFLE(2, 3, 0, 1)); }
    MRV_AI R subAdd(R a, R b) { return _mm256_addsub_ps(a, b); }
#ifdef __FMA__
    MRV_AI R mulSubAdd(R a, R b, R c) { return _mm256_fmaddsub_ps(a, b, c); }
#endif
};

template <> struct Pairs<D256>
{
    using R = __m256d;
    MRV_AI R reals(R a) { return _mm256_movedup_pd(a); }
    MRV_AI R imags(R a) { return _mm256_permute_pd(a, 0xF); }
    MRV_AI R swapped(R a) { return _mm256_permute_pd(a, 0x5); }
    MRV_AI R subAdd(R a, R b) { return _mm256_addsub_pd(a, b); }
#ifdef __FMA__
    MRV_AI R mulSubAdd(R a, R b, R c) { return _mm256_fmaddsub_pd(a, b, c); }
#endif
};
#endif

// K results of one vector type (templated on V: see Two).
template <class V, unsigned K>
struct Outs
{
    typename V::R r[K];
};

// Stores written out one by one: a loop over the output pointers would make the
// compiler keep the results in memory.
template <class V, bool A, class T, unsigned K, size_t... k>
MRV_AI void storeOuts(T* const (&o)[K], int at, const Outs<V, K>& r, std::index_sequence<k...>)
{
    (V::template store<A>(o[k] + at, r.r[k]), ...);
}

// One step: all U vectors of every input loaded and computed, then stored.
// Written as expansions, not loops, so that the results stay in registers.
template <class V, unsigned K, bool A, class F, class T, size_t... u, class... In>
MRV_AI void mapOutsStep(F f, T* const (&o)[K], int i, std::index_sequence<u...>, const In*... in)
{
    constexpr int L = int(V::lanes);
    auto compute = [&](auto step) { return f(V{}, V::template load<A>(in + i + int(step.value) * L)...); };
    const Outs<V, K> r[] = {compute(std::integral_constant<size_t, u>{})...};
    (storeOuts<V, A>(o, i + int(u) * L, r[u], std::make_index_sequence<K>{}), ...);
}

template <class V, unsigned U, unsigned K, bool A, class F, class T, class... In>
static inline void mapOutsBlocks(int m, F f, T* const (&o)[K], const In*... in)
{
    for (int i = 0; i < m; i += int(V::lanes * U))
        mapOutsStep<V, K, A>(f, o, i, std::make_index_sequence<U>{}, in...);
}

// K outputs from split arrays, blocks and tail with their own formulas; every
// input of a step (or tail element) is read before its outputs are written, so
// an output may be the very same array as an input.
template <class V, unsigned U, unsigned K, class FB, class FT, class T, class... In>
static inline void mapOuts(unsigned n, FB block, FT tail, T* const (&o)[K], const In*... in)
{
    using L = Lane<T>;
    const int m = blockEnd<V, U>(n);
    if (m > 0)
    {
        uintptr_t outputs = 0;
        for (unsigned k = 0; k < K; ++k)
            outputs |= reinterpret_cast<uintptr_t>(o[k]);
        if (((outputs | (reinterpret_cast<uintptr_t>(in) | ... | uintptr_t(0))) & (V::bytes - 1)) == 0)
            mapOutsBlocks<V, U, K, true>(m, block, o, in...);
        else
            mapOutsBlocks<V, U, K, false>(m, block, o, in...);
    }
    for (int i = m; i < int(n); ++i)
        storeOuts<L, false>(o, i, tail(L{}, L::load(in + i)...), std::make_index_sequence<K>{});
}

// One interleaved output from interleaved inputs. Blocks work on whole vectors
// (V::lanes / 2 complex values each, U vectors per step); the tail passes each
// input's (re, im) of one value as a Two<Lane<T>>.
template <class V, unsigned U, class FB, class FT, class T, class... In>
static inline void mapInterleaved(unsigned n, FB block, FT tail, T* o, const In*... in)
{
    using L = Lane<T>;
    constexpr int W = int(V::lanes / 2 * U); // complex values per step
    const int values = int(n) / W * W;
    const bool aligned = allAligned<V>(o, in...);
    // 2n values of T may exceed the block loop's int count: run it in chunks
    // of 2^30 values (a whole number of steps, so alignment is kept).
    constexpr long chunk = 1L << 30;
    for (long done = 0; done < 2L * values; done += chunk)
    {
        const int m = int(2L * values - done < chunk ? 2L * values - done : chunk);
        if (aligned)
            mapBlocks<V, U, true>(m, block, o + done, (in + done)...);
        else
            mapBlocks<V, U, false>(m, block, o + done, (in + done)...);
    }
    for (long i = values; i < long(n); ++i)
    {
        const Two<L> r = tail(L{}, Two<L>{L::load(in + 2 * i), L::load(in + 2 * i + 1)}...);
        L::store(o + 2 * i, r.first);
        L::store(o + 2 * i + 1, r.second);
    }
}

// (ar br - ai bi, ar bi + ai br) of interleaved vectors: the products with ai
// rounded first, then one (fused) multiply by the duplicated real parts with
// subtraction in the real lanes and addition in the imaginary ones.
template <class V>
MRV_AI typename V::R interleavedProduct(typename V::R a, typename V::R b)
{
    using P = Pairs<V>;
    const typename V::R p = V::mul(P::imags(a), P::swapped(b));
    if constexpr (Cfg::fused)
        return P::mulSubAdd(P::reals(a), b, p);
    else
        return P::subAdd(V::mul(P::reals(a), b), p);
}

// The same product on split parts (and on one tail value).
template <class V>
MRV_AI Two<V> splitProduct(typename V::R ar, typename V::R ai, typename V::R br, typename V::R bi)
{
    return Two<V>{msub<V>(ar, br, V::mul(ai, bi)), madd<V>(ar, bi, V::mul(ai, br))};
}

// Blocks of the split accumulations: re = ar br + (re - ai bi), im = ar bi + (ai br + im).
template <class V>
MRV_AI Two<V> accumulateBlock(typename V::R ar, typename V::R ai, typename V::R br, typename V::R bi,
                               typename V::R zr, typename V::R zi)
{
    return Two<V>{madd<V>(ar, br, nmadd<V>(ai, bi, zr)), madd<V>(ar, bi, madd<V>(ai, br, zi))};
}

// Tails of every accumulation: re = (ar br + re) - ai bi, im = (ar bi + ai br) + im.
template <class V>
MRV_AI Two<V> accumulateTail(typename V::R ar, typename V::R ai, typename V::R br, typename V::R bi,
                              typename V::R zr, typename V::R zi)
{
    return Two<V>{nmadd<V>(ai, bi, madd<V>(ar, br, zr)), V::add(zi, madd<V>(ar, bi, V::mul(ai, br)))};
}

struct Complex
{
    // A plain loop that moves bits (NaN payloads, signs of zero): element i is
    // read before re[i] and im[i] are written, so re may be the input itself.
    template <class T> static void vComplexToReal(const T* z, T* re, T* im, unsigned n)
    {
        for (unsigned i = 0; i < n; ++i)
        {
            const T r = z[2 * size_t(i)], j = z[2 * size_t(i) + 1];
            re[i] = r;
            im[i] = j;
        }
    }

    template <class T> static void vComplexToReal(const MRVComplex<T>* z, T* re, T* im, unsigned n)
    {
        vComplexToReal(reinterpret_cast<const T*>(z), re, im, n);
    }

    template <class T>
    static void zvAdd(const T* ar, const T* ai, const T* br, const T* bi, T* zr, T* zi, unsigned n)
    {
        auto sum = [](auto v, auto xr, auto xi, auto yr, auto yi) {
            MRV_V;
            return Outs<V, 2>{{V::add(xr, yr), V::add(xi, yi)}};
        };
        T* const out[2] = {zr, zi};
        mapOuts<Wide<T>, 1>(n, sum, sum, out, ar, ai, br, bi);
    }

    template <class T>
    static void zvMul(const MRVComplex<T>* a, const MRVComplex<T>* b, MRVComplex<T>* z, unsigned n)
    {
        mapInterleaved<Main<T>, 2>(
            n, [](auto v, auto x, auto y) { MRV_V; return interleavedProduct<V>(x, y); },
            [](auto v, auto x, auto y) { MRV_V; return splitProduct<V>(x.first, x.second, y.first, y.second); },
            reinterpret_cast<T*>(z), reinterpret_cast<const T*>(a), reinterpret_cast<const T*>(b));
    }

    template <class Vec, class T>
    static void splitMul(const T* ar, const T* ai, const T* br, const T* bi, T* zr, T* zi, unsigned n)
    {
        auto product = [](auto v, auto xr, auto xi, auto yr, auto yi) {
            MRV_V;
            const Two<V> p = splitProduct<V>(xr, xi, yr, yi);
            return Outs<V, 2>{{p.first, p.second}};
        };
        T* const out[2] = {zr, zi};
        mapOuts<Vec, 1>(n, product, product, out, ar, ai, br, bi);
    }

    template <class T>
    static void zvMul(const MRVSplitComplex<T>* a, const MRVSplitComplex<T>* b, const MRVSplitComplex<T>* z, unsigned n)
    {
        splitMul<Main<T>>(a->realp, a->imagp, b->realp, b->imagp, z->realp, z->imagp, n);
    }

    // The spectrum-times-filter step of the FFT convolution.
    template <class T> static void zvMul(MRVSplitComplex<T>* a, const MRVSplitComplex<T>* b, unsigned n)
    {
        splitMul<Wide<T>>(a->realp, a->imagp, b->realp, b->imagp, a->realp, a->imagp, n);
    }

    // Blocks round the product, then add it: re = re + (ar br - ai bi).
    template <class T>
    static void zvMulAdd(const MRVComplex<T>* a, const MRVComplex<T>* b, MRVComplex<T>* z, unsigned n)
    {
        mapInterleaved<Main<T>, 2>(
            n, [](auto v, auto x, auto y, auto w) { MRV_V; return V::add(w, interleavedProduct<V>(x, y)); },
            [](auto v, auto x, auto y, auto w) {
                MRV_V;
                return accumulateTail<V>(x.first, x.second, y.first, y.second, w.first, w.second);
            },
            reinterpret_cast<T*>(z), reinterpret_cast<const T*>(a), reinterpret_cast<const T*>(b),
            reinterpret_cast<const T*>(z));
    }

    // float one vector per array and step, double two (the same W for both).
    template <class T>
    static void zvMulAdd(const T* ar, const T* ai, const T* br, const T* bi, T* zr, T* zi, unsigned n)
    {
        constexpr unsigned U = std::is_same_v<T, float> ? 1 : 2;
        T* const out[2] = {zr, zi};
        mapOuts<Wide<T>, U>(
            n,
            [](auto v, auto xr, auto xi, auto yr, auto yi, auto wr, auto wi) {
                MRV_V;
                const Two<V> s = accumulateBlock<V>(xr, xi, yr, yi, wr, wi);
                return Outs<V, 2>{{s.first, s.second}};
            },
            [](auto v, auto xr, auto xi, auto yr, auto yi, auto wr, auto wi) {
                MRV_V;
                const Two<V> s = accumulateTail<V>(xr, xi, yr, yi, wr, wi);
                return Outs<V, 2>{{s.first, s.second}};
            },
            out, ar, ai, br, bi, static_cast<const T*>(zr), static_cast<const T*>(zi));
    }

    // The partitioned convolution's channel pair: c is read once for both sums.
    template <class T>
    static void zvMulAdd2(const T* ar, const T* ai, const T* br, const T* bi, const T* cr, const T* ci, T* z1r, T* z1i,
                          T* z2r, T* z2i, unsigned n)
    {
        T* const out[4] = {z1r, z1i, z2r, z2i};
        mapOuts<Wide<T>, 1>(
            n,
            [](auto v, auto xr, auto xi, auto yr, auto yi, auto cr_, auto ci_, auto w1r, auto w1i, auto w2r, auto w2i) {
                MRV_V;
                const Two<V> s1 = accumulateBlock<V>(xr, xi, cr_, ci_, w1r, w1i);
                const Two<V> s2 = accumulateBlock<V>(yr, yi, cr_, ci_, w2r, w2i);
                return Outs<V, 4>{{s1.first, s1.second, s2.first, s2.second}};
            },
            [](auto v, auto xr, auto xi, auto yr, auto yi, auto cr_, auto ci_, auto w1r, auto w1i, auto w2r, auto w2i) {
                MRV_V;
                const Two<V> s1 = accumulateTail<V>(xr, xi, cr_, ci_, w1r, w1i);
                const Two<V> s2 = accumulateTail<V>(yr, yi, cr_, ci_, w2r, w2i);
                return Outs<V, 4>{{s1.first, s1.second, s2.first, s2.second}};
            },
            out, ar, ai, br, bi, cr, ci, static_cast<const T*>(z1r), static_cast<const T*>(z1i),
            static_cast<const T*>(z2r), static_cast<const T*>(z2i));
    }
};

#undef MRV_V
