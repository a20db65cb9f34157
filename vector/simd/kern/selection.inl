// Selections, thresholds, sign split and triangle waves: element-wise maps built
// on the vector maximum, minimum, ordered compare and blend.
//
// A maximum or minimum returns its second operand unless its comparison holds,
// and an ordered compare is false on NaN; the operand orders below are what
// give each operation its results at equality and for NaN. All of these run on
// the main vector (256 bits also in the AVX-512 back-end); the tails use the
// scalar forms of the same instructions.

#define MRV_NEAREST (_MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC)

// max, min, lessEqual (ordered a <= b, an all-ones lane where true), select
// (yes where the mask lane is set, no elsewhere) and nearest (the nearest
// integral value whatever MXCSR's rounding mode says).
template <class V> struct Sel;

#define MRV_SEL_SSE(Vec, S, P, ROUND)                                           \
    template <> struct Sel<Vec>                                                 \
    {                                                                           \
        using R = typename Vec::R;                                              \
        MRV_AI R max(R a, R b) { return _mm_max_##S(a, b); }                    \
        MRV_AI R min(R a, R b) { return _mm_min_##S(a, b); }                    \
        MRV_AI R lessEqual(R a, R b) { return _mm_cmple_##S(a, b); }            \
        MRV_AI R select(R mask, R yes, R no) { return _mm_blendv_##P(no, yes, mask); } \
        MRV_AI R nearest(R a) { return ROUND; }                                 \
    };

MRV_SEL_SSE(F128, ps, ps, _mm_round_ps(a, MRV_NEAREST))
MRV_SEL_SSE(D128, pd, pd, _mm_round_pd(a, MRV_NEAREST))
MRV_SEL_SSE(LaneF, ss, ps, _mm_round_ss(a, a, MRV_NEAREST))
MRV_SEL_SSE(LaneD, sd, pd, _mm_round_sd(a, a, MRV_NEAREST))
#undef MRV_SEL_SSE

#ifdef __AVX__
#define MRV_SEL_AVX(Vec, S)                                                     \
    template <> struct Sel<Vec>                                                 \
    {                                                                           \
        using R = typename Vec::R;                                              \
        MRV_AI R max(R a, R b) { return _mm256_max_##S(a, b); }                 \
        MRV_AI R min(R a, R b) { return _mm256_min_##S(a, b); }                 \
        MRV_AI R lessEqual(R a, R b) { return _mm256_cmp_##S(a, b, _CMP_LE_OQ); } \
        MRV_AI R select(R mask, R yes, R no) { return _mm256_blendv_##S(no, yes, mask); } \
        MRV_AI R nearest(R a) { return _mm256_round_##S(a, MRV_NEAREST); }     \
    };

MRV_SEL_AVX(F256, ps)
MRV_SEL_AVX(D256, pd)
#undef MRV_SEL_AVX
#endif

#define MRV_V using V = decltype(v); using S = Sel<V>

template <class V> MRV_AI typename V::R magnitudeOf(typename V::R x)
{
    return V::bitAnd(x, V::set1(magnitudeBits<typename V::T>()));
}

// The magnitude bits of m with the sign bit of s.
template <class V> MRV_AI typename V::R withSign(typename V::R m, typename V::R s)
{
    using T = typename V::T;
    return V::bitOr(magnitudeOf<V>(m), V::bitAnd(s, V::set1(signBit<T>())));
}

struct Selection
{
    // min(max(x, lo), hi): a NaN element gives lo (then limited by hi).
    template <class T> static void vClip(const T* a, T lo, T hi, T* o, unsigned n)
    {
        map<Main<T>, 4>(
            n, [lo, hi](auto v, auto x) { MRV_V; return S::min(S::max(x, V::set1(lo)), V::set1(hi)); }, o, a);
    }

    template <class T> static void vMax(const T* a, const T* b, T* o, unsigned n)
    {
        map<Main<T>, 1>(n, [](auto v, auto x, auto y) { MRV_V; return S::max(x, y); }, o, a, b);
    }

    template <class T> static void vMaxMag(const T* a, const T* b, T* o, unsigned n)
    {
        map<Main<T>, 1>(
            n, [](auto v, auto x, auto y) { MRV_V; return S::max(magnitudeOf<V>(x), magnitudeOf<V>(y)); }, o, a, b);
    }

    // x where t <= x, else t (NaN elements included).
    template <class T> static void vThreshold(const T* a, T t, T* o, unsigned n)
    {
        map<Main<T>, 1>(
            n,
            [t](auto v, auto x) {
                MRV_V;
                const auto tv = V::set1(t);
                return S::select(S::lessEqual(tv, x), x, tv);
            },
            o, a);
    }

    // +c where t <= x, else -c (NaN elements included); -c has c's sign bit flipped.
    template <class T> static void vThreshSignedConst(const T* a, T t, T c, T* o, unsigned n)
    {
        map<Main<T>, 4>(
            n,
            [t, c](auto v, auto x) {
                MRV_V;
                const auto cv = V::set1(c);
                return S::select(S::lessEqual(V::set1(t), x), cv, V::bitXor(cv, V::set1(signBit<T>())));
            },
            o, a);
    }

    // The larger of |x| and t, ignoring whichever of the two is NaN, with x's
    // sign, in blocks and tails alike. The maximum returns its second operand
    // on NaN, so a NaN t goes first (every element keeps its magnitude) and any
    // other t second (a NaN element takes t's magnitude).
    template <class T> static void vSignedThreshold(const T* a, T t, T* o, unsigned n)
    {
        if (t != t)
            map<Main<T>, 1>(
                n,
                [t](auto v, auto x) { MRV_V; return withSign<V>(S::max(V::set1(t), magnitudeOf<V>(x)), x); }, o, a);
        else
            map<Main<T>, 1>(
                n,
                [t](auto v, auto x) { MRV_V; return withSign<V>(S::max(magnitudeOf<V>(x), V::set1(t)), x); }, o, a);
    }

    // Selected by the ordered compare 0 <= x, not computed: +infinity gives a
    // +0 negative part and a NaN a +0 positive part.
    template <class T> static void vSignSplit(const T* a, T* p, T* q, unsigned n, bool negate)
    {
        auto split = [](auto v, auto x, auto negative) {
            MRV_V;
            const auto zero = V::set1(T(0));
            const auto nonNegative = S::lessEqual(zero, x);
            return Two<V>{S::select(nonNegative, x, zero), S::select(nonNegative, zero, negative)};
        };
        if (negate)
            map2<Main<T>, 4>(
                n, [split](auto v, auto x) { using V = decltype(v); return split(v, x, V::bitXor(x, V::set1(signBit<T>()))); }, p,
                q, a);
        else
            map2<Main<T>, 4>(n, [split](auto v, auto x) { return split(v, x, x); }, p, q, a);
    }

    // (A + A) * |v - r| with v = F*x rounded first and r the integer nearest to v.
    template <class T> static void vTri(const T* a, T amplitude, T rate, T* o, unsigned n)
    {
        const T twice = amplitude + amplitude;
        map<Main<T>, 1>(
            n,
            [twice, rate](auto v, auto x) {
                MRV_V;
                const auto w = V::mul(V::set1(rate), x);
                return V::mul(V::set1(twice), magnitudeOf<V>(V::sub(w, S::nearest(w))));
            },
            o, a);
    }

    // 2 * |x - r|, r the integer nearest to x: always within [0, 1] (both steps exact).
    template <class T> static void vTriNorm(const T* a, T* o, unsigned n)
    {
        map<Main<T>, 1>(
            n,
            [](auto v, auto x) {
                MRV_V;
                const auto d = magnitudeOf<V>(V::sub(x, S::nearest(x)));
                return V::add(d, d);
            },
            o, a);
    }
};

#undef MRV_V
#undef MRV_NEAREST
