// Sums over whole arrays: mean, sum of squares and dot products.
//
// The order of additions is part of each result: R vector accumulators (one
// per vector of a step) add their lanes' products block by block; they are
// joined ((A0 + A1) + A2) + A3; a 512-bit sum is folded to 256 bits (lane l plus
// lane l + L/2); the lanes are summed as a balanced tree, ((v0 + v1) + (v2 + v3))
// + ((v4 + v5) + (v6 + v7)); the tail products are summed apart, from +0 in
// ascending order, and added last. The products are fused into the sums in the
// FMA back-ends. mean adds its tail elements onto the lane sum instead.

template <unsigned Count, class T>
MRV_AI T laneTree(const T* v)
{
    if constexpr (Count == 1)
        return v[0];
    else
        return laneTree<Count / 2>(v) + laneTree<Count / 2>(v + Count / 2);
}

template <class V>
static inline typename V::T horizontalSum(typename V::R v)
{
    using T = typename V::T;
    alignas(64) T lanes[V::lanes];
    V::template store<true>(lanes, v);
    if constexpr (V::bytes == 64)
    {
        constexpr unsigned half = V::lanes / 2;
        for (unsigned l = 0; l < half; ++l)
            lanes[l] = lanes[l] + lanes[l + half];
        return laneTree<half>(lanes);
    }
    else
        return laneTree<V::lanes>(lanes);
}

template <class V, unsigned R>
MRV_AI typename V::T joinAndSum(const typename V::R (&acc)[R])
{
    typename V::R v = acc[0];
    for (unsigned k = 1; k < R; ++k)
        v = V::add(v, acc[k]);
    return horizontalSum<V>(v);
}

template <class T>
MRV_AI T lowLane(typename Lane<T>::R r)
{
    T t;
    Lane<T>::store(&t, r);
    return t;
}

struct Reductions
{
    // Sums of x[i]*y[i] for one or two x arrays against y, in one pass.
    template <class V, unsigned R, unsigned Sums, class T>
    static void productSums(const T* const (&x)[Sums], const T* y, T* (&out)[Sums], unsigned n)
    {
        using L = Lane<T>;
        const int m = blockEnd<V, R>(n);
        typename V::R acc[Sums][R];
        for (unsigned s = 0; s < Sums; ++s)
            for (unsigned k = 0; k < R; ++k)
                acc[s][k] = V::set1(T(0));
        uintptr_t addresses = reinterpret_cast<uintptr_t>(y);
        for (unsigned s = 0; s < Sums; ++s)
            addresses |= reinterpret_cast<uintptr_t>(x[s]);
        if ((addresses & (V::bytes - 1)) == 0)
            accumulate<V, R, Sums, true>(x, y, acc, m);
        else
            accumulate<V, R, Sums, false>(x, y, acc, m);
        for (unsigned s = 0; s < Sums; ++s)
        {
            const T h = joinAndSum<V, R>(acc[s]);
            if (m == int(n))
            {
                *out[s] = h;
                continue;
            }
            typename L::R t = L::set1(T(0));
            for (int i = m; i < int(n); ++i)
                t = madd<L>(L::load(x[s] + i), L::load(y + i), t);
            *out[s] = lowLane<T>(L::add(t, L::set1(h)));
        }
    }

    template <class V, unsigned R, unsigned Sums, bool A, class T>
    static inline void accumulate(const T* const (&x)[Sums], const T* y, typename V::R (&acc)[Sums][R], int m)
    {
        constexpr int Lanes = int(V::lanes);
        for (int i = 0; i < m; i += Lanes * int(R))
            for (unsigned k = 0; k < R; ++k)
            {
                const typename V::R yk = V::template load<A>(y + i + int(k) * Lanes);
                for (unsigned s = 0; s < Sums; ++s)
                    acc[s][k] = madd<V>(V::template load<A>(x[s] + i + int(k) * Lanes), yk, acc[s][k]);
            }
    }

    template <class T> static void sumSq(const T* a, T* out, unsigned n)
    {
        const T* const x[1] = {a};
        T* o[1] = {out};
        productSums<Main<T>, 4>(x, a, o, n);
    }

    // float: two accumulators; double: four. 512 bits in the AVX-512 back-end.
    template <class T> static void dotProduct(const T* a, const T* b, T* out, unsigned n)
    {
        constexpr unsigned R = std::is_same_v<T, float> ? 2 : 4;
        const T* const x[1] = {a};
        T* o[1] = {out};
        productSums<Wide<T>, R>(x, b, o, n);
    }

    template <class T> static void dotProduct2(const T* a, const T* b, const T* c, T* out1, T* out2, unsigned n)
    {
        constexpr unsigned R = std::is_same_v<T, float> ? 2 : 4;
        const T* const x[2] = {a, b};
        T* o[2] = {out1, out2};
        productSums<Wide<T>, R>(x, c, o, n);
    }

    // One accumulator, plain additions; the tail is added onto the lane sum.
    template <class T> static void mean(const T* a, T* out, unsigned n)
    {
        using V = Main<T>;
        using L = Lane<T>;
        const int m = blockEnd<V, 1>(n);
        typename V::R acc = V::set1(T(0));
        if (allAligned<V>(a))
            for (int i = 0; i < m; i += int(V::lanes))
                acc = V::add(acc, V::template load<true>(a + i));
        else
            for (int i = 0; i < m; i += int(V::lanes))
                acc = V::add(acc, V::template load<false>(a + i));
        typename L::R s = L::set1(horizontalSum<V>(acc));
        for (int i = m; i < int(n); ++i)
            s = L::add(s, L::load(a + i));
        *out = lowLane<T>(L::div(s, L::set1(T(n))));
    }
};
