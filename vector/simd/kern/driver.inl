// The block-and-tail scheme shared by every streaming kernel.
//
// W = V::lanes * U elements per step; m = (int)n / W * W. One alignment test
// per call ORs every array pointer and tests it against the vector size; the
// blocks then use aligned or unaligned accesses (same arithmetic). Elements m
// to n-1 run one at a time on Lane<T>, in ascending order. A step loads all of
// its inputs before it stores, so an output may be the very same array as an
// input.
//
// The formula is a generic callable f(V{}, inputs...) written once over the
// vector type; kernels whose blocks and tail differ pass two.

template <class V, class... P>
MRV_AI bool allAligned(const P*... p)
{
    return ((reinterpret_cast<uintptr_t>(p) | ... | uintptr_t(0)) & (V::bytes - 1)) == 0;
}

template <class V, unsigned U>
MRV_AI int blockEnd(unsigned n)
{
    constexpr int W = int(V::lanes * U);
    return int(n) / W * W;
}

template <class V, unsigned U, bool A, class F, class T, class... In>
static inline void mapBlocks(int m, F f, T* o, const In*... in)
{
    constexpr int L = int(V::lanes);
    for (int i = 0; i < m; i += L * int(U))
    {
        // Unrolled on purpose: at -O2 a rolled loop keeps r[] on the stack
        // and copies every result through memory.
        typename V::R r[U];
#pragma GCC unroll 16
        for (unsigned u = 0; u < U; ++u)
            r[u] = f(V{}, V::template load<A>(in + i + int(u) * L)...);
#pragma GCC unroll 16
        for (unsigned u = 0; u < U; ++u)
            V::template store<A>(o + i + int(u) * L, r[u]);
    }
}

// One output: o[i] = f(in[i]...), with separate block and tail formulas.
template <class V, unsigned U, class L, class FB, class FT, class T, class... In>
static inline void mapSplit(unsigned n, FB block, FT tail, T* o, const In*... in)
{
    const int m = blockEnd<V, U>(n);
    if (m > 0)
    {
        if (allAligned<V>(o, in...))
            mapBlocks<V, U, true>(m, block, o, in...);
        else
            mapBlocks<V, U, false>(m, block, o, in...);
    }
    for (int i = m; i < int(n); ++i)
        L::store(o + i, tail(L{}, L::load(in + i)...));
}

// One output with one formula for blocks and tail.
template <class V, unsigned U, class F, class T, class... In>
static inline void map(unsigned n, F f, T* o, const In*... in)
{
    if constexpr (std::is_same_v<T, int>)
        mapSplit<V, U, LaneI>(n, f, f, o, in...);
    else
        mapSplit<V, U, Lane<T>>(n, f, f, o, in...);
}

// Two results of one vector type V (templated on V, not on the register type,
// whose alignment attributes a template argument would drop).
template <class V>
struct Two
{
    typename V::R first, second;
};

template <class V, unsigned U, bool A, class F, class T, class... In>
static inline void map2Blocks(int m, F f, T* o1, T* o2, const In*... in)
{
    constexpr int L = int(V::lanes);
    for (int i = 0; i < m; i += L * int(U))
    {
        Two<V> r[U];
#pragma GCC unroll 16
        for (unsigned u = 0; u < U; ++u)
            r[u] = f(V{}, V::template load<A>(in + i + int(u) * L)...);
#pragma GCC unroll 16
        for (unsigned u = 0; u < U; ++u)
        {
            V::template store<A>(o1 + i + int(u) * L, r[u].first);
            V::template store<A>(o2 + i + int(u) * L, r[u].second);
        }
    }
}

// Two outputs per element: f returns Two<V>; each output may be any input.
template <class V, unsigned U, class F, class T, class... In>
static inline void map2(unsigned n, F f, T* o1, T* o2, const In*... in)
{
    using L = Lane<T>;
    const int m = blockEnd<V, U>(n);
    if (m > 0)
    {
        if (allAligned<V>(o1, o2, in...))
            map2Blocks<V, U, true>(m, f, o1, o2, in...);
        else
            map2Blocks<V, U, false>(m, f, o1, o2, in...);
    }
    for (int i = m; i < int(n); ++i)
    {
        const auto r = f(L{}, L::load(in + i)...);
        L::store(o1 + i, r.first);
        L::store(o2 + i, r.second);
    }
}
