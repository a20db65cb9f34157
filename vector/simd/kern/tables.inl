// Tables and polynomials: linear lookup (clamped or extrapolated), quadratic
// interpolation, and the polynomial by a rising sum of powers.
//
// The table kernels compute positions, limits and weights as vectors, fetch
// the table entries lane by lane into scratch blocks (never from a NaN or
// out-of-table index), then finish with vectors. Blocks and tail use the two
// formulas of the interface; the SSE4.1 back-end, which has one formula, runs
// the tail's formula in its blocks too. Entries past the last
// are never read: where a position sits on the last entry its upper neighbour
// is not fetched.

// max/min with the second operand on NaN, ordered compare and select, on the
// 128- and 256-bit vector types.
template <class V> MRV_AI typename V::R vmax(typename V::R a, typename V::R b)
{
    if constexpr (V::bytes == 16 && V::lanes == 4) return _mm_max_ps(a, b);
    else if constexpr (V::bytes == 16) return _mm_max_pd(a, b);
    else if constexpr (V::lanes == 8) return _mm256_max_ps(a, b);
    else return _mm256_max_pd(a, b);
}

template <class V> MRV_AI typename V::R vmin(typename V::R a, typename V::R b)
{
    if constexpr (V::bytes == 16 && V::lanes == 4) return _mm_min_ps(a, b);
    else if constexpr (V::bytes == 16) return _mm_min_pd(a, b);
    else if constexpr (V::lanes == 8) return _mm256_min_ps(a, b);
    else return _mm256_min_pd(a, b);
}

// where a < b (ordered): ifLess, else otherwise
template <class V>
MRV_AI typename V::R selectLess(typename V::R a, typename V::R b, typename V::R ifLess, typename V::R otherwise)
{
    if constexpr (V::bytes == 16 && V::lanes == 4) return _mm_blendv_ps(otherwise, ifLess, _mm_cmplt_ps(a, b));
    else if constexpr (V::bytes == 16) return _mm_blendv_pd(otherwise, ifLess, _mm_cmplt_pd(a, b));
    else if constexpr (V::lanes == 8) return _mm256_blendv_ps(otherwise, ifLess, _mm256_cmp_ps(a, b, _CMP_LT_OQ));
    else return _mm256_blendv_pd(otherwise, ifLess, _mm256_cmp_pd(a, b, _CMP_LT_OQ));
}

// Blocks use their own formulas in the 256-bit back-ends.
constexpr bool kTableBlockForm = Cfg::alignment > 16;

// The vector of t[i[l] + d] for its lanes l, built in registers: scalar stores
// read back as one vector load would stall store forwarding.
template <class V, class T>
MRV_AI typename V::R lanesAt(const T* t, const int* i, int d)
{
    if constexpr (V::bytes == 16 && V::lanes == 4)
        return _mm_setr_ps(t[i[0] + d], t[i[1] + d], t[i[2] + d], t[i[3] + d]);
    else if constexpr (V::bytes == 16)
        return _mm_setr_pd(t[i[0] + d], t[i[1] + d]);
#ifdef __AVX__
    else if constexpr (V::lanes == 8)
        return _mm256_setr_ps(t[i[0] + d], t[i[1] + d], t[i[2] + d], t[i[3] + d], t[i[4] + d], t[i[5] + d],
                              t[i[6] + d], t[i[7] + d]);
    else
        return _mm256_setr_pd(t[i[0] + d], t[i[1] + d], t[i[2] + d], t[i[3] + d]);
#endif
}

// The int32 values i[l] as a vector of T.
template <class V>
MRV_AI typename V::R indexValues(const int* i)
{
    if constexpr (V::bytes == 16 && V::lanes == 4)
        return _mm_cvtepi32_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(i)));
    else if constexpr (V::bytes == 16)
        return _mm_cvtepi32_pd(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(i)));
#ifdef __AVX__
    else if constexpr (V::lanes == 8)
        return _mm256_cvtepi32_ps(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(i)));
    else
        return _mm256_cvtepi32_pd(_mm_loadu_si128(reinterpret_cast<const __m128i*>(i)));
#endif
}

// Truncation toward zero to int32; NaN and out-of-range give INT_MIN.
template <class T> MRV_AI int toIndex(T x)
{
    if constexpr (sizeof(T) == 4)
        return _mm_cvttss_si32(_mm_set_ss(x));
    else
        return _mm_cvttsd_si32(_mm_set_sd(x));
}

// A pack of the indices 0..U-1: Indices<U> passed to a lambda taking
// std::integer_sequence<unsigned, u...>.
template <unsigned U>
using Indices = std::make_integer_sequence<unsigned, U>;

// The per-call constants of a lookup.
template <class T>
struct TableCall
{
    const T* table;
    unsigned count; // M >= 1
    T scale, offset, upper; // upper = M - 1
    T lowSlope, highSlope;  // vTabiExtrp only
};

struct Tables
{
    template <class T> static void vTabi(const T* x, T scale, T offset, const T* table, unsigned M, T* o, unsigned n)
    {
        lookup<false>(x, scale, offset, table, M, o, n);
    }

    template <class T>
    static void vTabiExtrp(const T* x, T scale, T offset, const T* table, unsigned M, T* o, unsigned n)
    {
        lookup<true>(x, scale, offset, table, M, o, n);
    }

    // The parabola through T[b-1], T[b], T[b+1] at offset x - b from b.
    template <class T> static void vInterpQuad(const T* table, const T* x, T* o, unsigned n)
    {
        using V = typename Cfg::template Main<T>;
        using L = Lane<T>;
        constexpr unsigned W = 4 * V::lanes;
        int i = 0; // where the tail starts
        {
            const int m = blockEnd<V, 4>(n);
            if (m > 0)
            {
                if (allAligned<V>(table, x, o))
                    interpQuadBlocks<V, W, true>(table, x, o, m);
                else
                    interpQuadBlocks<V, W, false>(table, x, o, m);
            }
            i = m;
        }
        for (; i < int(n); ++i)
        {
            int b = toIndex(x[i]);
            if (b < 2)
                b = 1;
            const typename L::R a = L::sub(L::load(x + i), L::set1(T(b)));
            const typename L::R a2 = L::mul(a, a);
            const typename L::R s = quadSum<L>(a, a2, L::set1(table[b - 1]), L::set1(table[b + 1]));
            const typename L::R t = L::mul(L::sub(L::set1(T(1)), a2), L::set1(table[b]));
            L::store(o + i, madd<L>(s, L::set1(T(0.5)), t));
        }
    }

    // Rising powers: r = c[K-1]; w = x; r = r + w*c[k] for k = K-2 down to 0,
    // w = w*x after each. The empty polynomial (K = 0) is +0.
    template <class T> static void vPoly(const T* x, const T* c, unsigned K, T* o, unsigned n)
    {
        using V = typename Cfg::template Wide<T>;
        if (K <= 1)
        {
            const T value = K == 0 ? T(0) : c[0];
            map<V, 1>(n, [value](auto v) { return decltype(v)::set1(value); }, o);
            return;
        }
        // Four vectors per step, interleaved for independent dependency chains:
        // every element runs the same chain, so the grouping changes no result.
        constexpr unsigned U = 4;
        const int m = blockEnd<V, U>(n);
        if (m > 0)
        {
            if (allAligned<V>(x, o))
                polyBlocks<V, U, true>(x, c, K, o, m);
            else
                polyBlocks<V, U, false>(x, c, K, o, m);
        }
        using L = Lane<T>;
        for (int i = m; i < int(n); ++i)
        {
            const typename L::R xv = L::load(x + i);
            typename L::R r = L::set1(c[K - 1]), w = xv;
            for (unsigned k = K - 1; k-- > 0;)
            {
                r = madd<L>(L::set1(c[k]), w, r);
                w = L::mul(w, xv);
            }
            L::store(o + i, r);
        }
    }

private:
    // The chain of U vectors side by side, stepping through the coefficients together.
    template <class V, unsigned U, bool A, class T>
    static void polyBlocks(const T* x, const T* c, unsigned K, T* o, int m)
    {
        constexpr int step = int(U * V::lanes);
        for (int i = 0; i < m; i += step)
        {
            typename V::R r[U], w[U], xv[U];
            MRV_UNROLL
            for (unsigned u = 0; u < U; ++u)
            {
                xv[u] = V::template load<A>(x + i + int(u * V::lanes));
                w[u] = xv[u];
                r[u] = V::set1(c[K - 1]);
            }
            for (unsigned k = K - 1; k-- > 0;)
            {
                const typename V::R ck = V::set1(c[k]);
                // Spelled out per vector: g++ keeps a loop here despite the unroll pragma.
                [&]<unsigned... u>(std::integer_sequence<unsigned, u...>) {
                    ((r[u] = madd<V>(ck, w[u], r[u]), w[u] = V::mul(w[u], xv[u])), ...);
                }(Indices<U>{});
            }
            MRV_UNROLL
            for (unsigned u = 0; u < U; ++u)
                V::template store<A>(o + i + int(u * V::lanes), r[u]);
        }
    }

    // (a^2 - a)*T[b-1] + (a + a^2)*T[b+1], the second product rounded first.
    template <class V>
    MRV_AI typename V::R quadSum(typename V::R a, typename V::R a2, typename V::R below, typename V::R above)
    {
        return madd<V>(V::sub(a2, a), below, V::mul(V::add(a, a2), above));
    }

    // The tail's formula on whole blocks (the one formula of the SSE4.1
    // back-end): centre b = trunc(x) as an int, 1 below 2 (and for NaN).
    template <class V, unsigned W, bool A, class T>
    static void interpQuadBlocksTailForm(const T* table, const T* x, T* o, int m)
    {
        constexpr unsigned Lanes = V::lanes, U = W / Lanes;
        alignas(64) T position[W];
        alignas(64) int index[W];
        for (int i = 0; i < m; i += int(W))
        {
            typename V::R xv[U];
            MRV_UNROLL
            for (unsigned u = 0; u < U; ++u)
            {
                xv[u] = V::template load<A>(x + i + int(u * Lanes));
                V::template store<true>(position + u * Lanes, xv[u]);
            }
            for (unsigned l = 0; l < W; ++l)
            {
                const int b = toIndex(position[l]);
                index[l] = b < 2 ? 1 : b;
            }
            MRV_UNROLL
            for (unsigned u = 0; u < U; ++u)
            {
                const int* b = index + u * Lanes;
                const typename V::R a = V::sub(xv[u], indexValues<V>(b));
                const typename V::R a2 = V::mul(a, a);
                const typename V::R s = quadSum<V>(a, a2, lanesAt<V>(table, b, -1), lanesAt<V>(table, b, 1));
                const typename V::R t = V::mul(V::sub(V::set1(T(1)), a2), lanesAt<V>(table, b, 0));
                V::template store<A>(o + i + int(u * Lanes), madd<V>(s, V::set1(T(0.5)), t));
            }
        }
    }

    template <class V, unsigned W, bool A, class T>
    static void interpQuadBlocks(const T* table, const T* x, T* o, int m)
    {
        if constexpr (!kTableBlockForm)
        {
            interpQuadBlocksTailForm<V, W, A>(table, x, o, m);
            return;
        }
        constexpr unsigned Lanes = V::lanes, U = W / Lanes;
        alignas(64) T centre[W];
        alignas(64) int index[W];
        for (int i = 0; i < m; i += int(W))
        {
            typename V::R xv[U], c[U];
            MRV_UNROLL
            for (unsigned u = 0; u < U; ++u)
            {
                xv[u] = V::template load<A>(x + i + int(u * Lanes));
                c[u] = vmax<V>(V::trunc(xv[u]), V::set1(T(1)));
                V::template store<true>(centre + u * Lanes, c[u]);
            }
            for (unsigned l = 0; l < W; ++l)
            {
                const int b = toIndex(centre[l]);
                index[l] = b < 1 ? 1 : b; // beyond int32: outside the table anyway, but never a wild index
            }
            MRV_UNROLL
            for (unsigned u = 0; u < U; ++u)
            {
                const typename V::R a = V::sub(xv[u], c[u]);
                const typename V::R a2 = V::mul(a, a);
                const int* b = index + u * Lanes;
                const typename V::R tb = lanesAt<V>(table, b, 0);
                const typename V::R s = quadSum<V>(a, a2, lanesAt<V>(table, b, -1), lanesAt<V>(table, b, 1));
                const typename V::R g = nmadd<V>(a2, tb, tb);
                V::template store<A>(o + i + int(u * Lanes), madd<V>(V::set1(T(0.5)), s, g));
            }
        }
    }

    template <bool Extrapolate, class T>
    static void lookup(const T* x, T scale, T offset, const T* table, unsigned M, T* o, unsigned n)
    {
        using V = typename Cfg::template Main<T>;
        using L = Lane<T>;
        if (M == 0) // no table: the empty lookup is +0, and nothing is read
        {
            map<V, 1>(n, [](auto v) { return decltype(v)::set1(T(0)); }, o);
            return;
        }
        TableCall<T> k{table, M, scale, offset, T(M - 1u), T(0), T(0)};
        if (Extrapolate && M >= 2) // one entry: both ends extend it flat
        {
            k.lowSlope = lowLane<T>(L::sub(L::set1(table[1]), L::set1(table[0])));
            k.highSlope = lowLane<T>(L::sub(L::set1(table[M - 1]), L::set1(table[M - 2])));
        }
        int i = 0;
        {
            // 32 positions per block in both types where AVX-512 is present.
            constexpr unsigned W = Cfg::has512 ? 32 : 4 * V::lanes;
            const int m = int(n) / int(W) * int(W);
            if (m > 0)
            {
                if (allAligned<V>(x, o))
                    for (; i < m; i += int(W))
                        lookupBlock<Extrapolate, V, W, true>(k, x + i, o + i);
                else
                    for (; i < m; i += int(W))
                        lookupBlock<Extrapolate, V, W, false>(k, x + i, o + i);
            }
        }
        for (; i < int(n); ++i)
            L::store(o + i, lookupTail<Extrapolate>(k, L::load(x + i)));
    }

    // One block of W elements by the tail's formulas (the one formula of the
    // SSE4.1 back-end): only positions inside [0, M-1) index the table.
    template <bool Extrapolate, class V, unsigned W, bool A, class T>
    static void lookupBlockTailForm(const TableCall<T>& k, const T* x, T* o)
    {
        constexpr unsigned Lanes = V::lanes, U = W / Lanes;
        alignas(64) T position[W];
        alignas(64) int index[W], next[W];
        typename V::R p[U];
        MRV_UNROLL
        for (unsigned u = 0; u < U; ++u)
        {
            p[u] = madd<V>(V::template load<A>(x + u * Lanes), V::set1(k.scale), V::set1(k.offset));
            V::template store<true>(position + u * Lanes, p[u]);
        }
        for (unsigned l = 0; l < W; ++l)
        {
            const T q = position[l];
            const bool inside = !(q < T(0)) && q < k.upper;
            index[l] = inside ? toIndex(q) : 0;
            next[l] = inside ? index[l] + 1 : 0;
        }
        const typename V::R zero = V::set1(T(0)), top = V::set1(k.upper);
        const typename V::R first = V::set1(k.table[0]), last = V::set1(k.table[k.count - 1]);
        MRV_UNROLL
        for (unsigned u = 0; u < U; ++u)
        {
            const typename V::R f = V::sub(p[u], V::trunc(p[u]));
            const typename V::R inner = madd<V>(V::sub(V::set1(T(1)), f), lanesAt<V>(k.table, index + u * Lanes, 0),
                                                V::mul(f, lanesAt<V>(k.table, next + u * Lanes, 0)));
            typename V::R low = first, high = last;
            if constexpr (Extrapolate)
            {
                low = madd<V>(p[u], V::set1(k.lowSlope), first);
                high = madd<V>(V::sub(p[u], top), V::set1(k.highSlope), last);
            }
            V::template store<A>(o + u * Lanes, selectLess<V>(p[u], zero, low, selectLess<V>(p[u], top, inner, high)));
        }
    }

    // One block of W elements by the block formulas: the position clamped to
    // [0, M-1] (NaN to 0), its entry and the next, the weight f = c - trunc(c).
    template <bool Extrapolate, class V, unsigned W, bool A, class T>
    static void lookupBlock(const TableCall<T>& k, const T* x, T* o)
    {
        if constexpr (!kTableBlockForm)
        {
            lookupBlockTailForm<Extrapolate, V, W, A>(k, x, o);
            return;
        }
        constexpr unsigned Lanes = V::lanes, U = W / Lanes;
        alignas(64) T entry[W]; // the truncated positions
        typename V::R p[U], c[U], t[U];
        const typename V::R zero = V::set1(T(0)), top = V::set1(k.upper);
        MRV_UNROLL
        for (unsigned u = 0; u < U; ++u)
        {
            p[u] = madd<V>(V::template load<A>(x + u * Lanes), V::set1(k.scale), V::set1(k.offset));
            c[u] = vmin<V>(vmax<V>(p[u], zero), top);
            t[u] = V::trunc(c[u]);
            V::template store<true>(entry + u * Lanes, t[u]);
        }
        const int last = int(k.count - 1u);
        alignas(64) int index[W], upper[W];
        for (unsigned l = 0; l < W; ++l)
        {
            index[l] = toIndex(entry[l]);
            upper[l] = index[l] < last ? index[l] + 1 : last; // never past the last entry
        }
        MRV_UNROLL
        for (unsigned u = 0; u < U; ++u)
        {
            const typename V::R a = lanesAt<V>(k.table, index + u * Lanes, 0);
            const typename V::R d = V::sub(lanesAt<V>(k.table, upper + u * Lanes, 0), a);
            const typename V::R f = V::sub(c[u], t[u]);
            typename V::R r;
            if constexpr (Extrapolate)
            {
                const typename V::R below = V::sub(p[u], vmax<V>(p[u], zero));
                const typename V::R above = V::sub(p[u], vmin<V>(p[u], top));
                const typename V::R e = madd<V>(V::set1(k.highSlope), above, V::mul(V::set1(k.lowSlope), below));
                const typename V::R base = V::add(a, e);
                r = selectLess<V>(c[u], top, madd<V>(f, d, base), base);
            }
            else
                r = selectLess<V>(c[u], top, madd<V>(d, f, a), a);
            V::template store<A>(o + u * Lanes, r);
        }
    }

    // One element by the tail formulas: p < 0 gives the first entry (or its
    // extension), p inside interpolates, p at or beyond M-1 or NaN the last entry
    // (or its extension, NaN for NaN).
    template <bool Extrapolate, class T>
    MRV_AI typename Lane<T>::R lookupTail(const TableCall<T>& k, typename Lane<T>::R xv)
    {
        using L = Lane<T>;
        const typename L::R p = madd<L>(xv, L::set1(k.scale), L::set1(k.offset));
        const T pv = lowLane<T>(p);
        if (pv < T(0))
            return Extrapolate ? madd<L>(p, L::set1(k.lowSlope), L::set1(k.table[0])) : L::set1(k.table[0]);
        if (pv < k.upper)
        {
            const typename L::R t = L::trunc(p);
            const int i = toIndex(pv);
            const typename L::R f = L::sub(p, t);
            return madd<L>(L::sub(L::set1(T(1)), f), L::set1(k.table[i]), L::mul(f, L::set1(k.table[i + 1])));
        }
        const typename L::R last = L::set1(k.table[k.count - 1]);
        return Extrapolate ? madd<L>(L::sub(p, L::set1(k.upper)), L::set1(k.highSlope), last) : last;
    }
};
