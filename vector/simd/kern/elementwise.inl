// The element-wise family: every output element from the input elements at the
// same index and the scalar arguments.
//
// Vector choice per operation: Main<T> is the back-end's main vector (128 bits
// in SSE4.1, 256 bits elsewhere); Wide<T> is the 512-bit vector in the AVX-512
// back-end for the operations that run 512-bit kernels there, Main<T> in the
// others. The second template argument of map is the number of vectors per step;
// it is the same in SSE4.1, AVX and AVX2 for every operation.

template <class T> using Main = typename Cfg::template Main<T>;
template <class T> using Wide = typename Cfg::template Wide<T>;
// 512 bits for float only (svDiv, vRec, vsAdd in the AVX-512 back-end).
template <class T> using WideFloat = std::conditional_t<std::is_same_v<T, float>, Wide<T>, Main<T>>;

#define MRV_V using V = decltype(v)

struct Elementwise
{
    // --- Arithmetic on arrays and scalars -----------------------------------

    template <class T> static void svDiv(T s, const T* a, T* o, unsigned n)
    {
        map<WideFloat<T>, 1>(n, [s](auto v, auto x) { MRV_V; return V::div(V::set1(s), x); }, o, a);
    }

    template <class T> static void vRec(const T* a, T* o, unsigned n) { svDiv(T(1), a, o, n); }

    template <class T> static void vAdd(const T* a, T* io, unsigned n)
    {
        map<Wide<T>, 1>(n, [](auto v, auto x, auto y) { MRV_V; return V::add(x, y); }, io, a, static_cast<const T*>(io));
    }

    template <class T> static void vAdd(const T* a, const T* b, T* o, unsigned n)
    {
        map<Wide<T>, 1>(n, [](auto v, auto x, auto y) { MRV_V; return V::add(x, y); }, o, a, b);
    }

    template <class T> static void vSub(const T* a, const T* b, T* o, unsigned n)
    {
        map<Wide<T>, 1>(n, [](auto v, auto x, auto y) { MRV_V; return V::sub(x, y); }, o, a, b);
    }

    template <class T> static void vMul(const T* a, T* io, unsigned n)
    {
        map<Wide<T>, 1>(n, [](auto v, auto x, auto y) { MRV_V; return V::mul(x, y); }, io, a, static_cast<const T*>(io));
    }

    template <class T> static void vMul(const T* a, const T* b, T* o, unsigned n)
    {
        map<Wide<T>, 1>(n, [](auto v, auto x, auto y) { MRV_V; return V::mul(x, y); }, o, a, b);
    }

    template <class T> static void vDiv(const T* a, const T* b, T* o, unsigned n)
    {
        map<Main<T>, 1>(n, [](auto v, auto x, auto y) { MRV_V; return V::div(x, y); }, o, a, b);
    }

    template <class T> static void vsDiv(const T* a, T s, T* o, unsigned n)
    {
        map<Wide<T>, 1>(n, [s](auto v, auto x) { MRV_V; return V::div(x, V::set1(s)); }, o, a);
    }

    template <class T> static void vsAdd(const T* a, T s, T* o, unsigned n)
    {
        constexpr unsigned U = std::is_same_v<T, float> ? 2 : 4;
        map<WideFloat<T>, U>(n, [s](auto v, auto x) { MRV_V; return V::add(V::set1(s), x); }, o, a);
    }

    template <class T> static void vsMul(const T* a, T s, T* o, unsigned n)
    {
        constexpr unsigned U = (Cfg::has512 && std::is_same_v<T, float>) ? 2 : 4;
        map<Wide<T>, U>(n, [s](auto v, auto x) { MRV_V; return V::mul(V::set1(s), x); }, o, a);
    }

    template <class T> static void vSq(T* io, unsigned n)
    {
        map<Wide<T>, 1>(n, [](auto v, auto x) { MRV_V; return V::mul(x, x); }, io, static_cast<const T*>(io));
    }

    template <class T> static void vSq(const T* a, T* o, unsigned n)
    {
        map<Wide<T>, 1>(n, [](auto v, auto x) { MRV_V; return V::mul(x, x); }, o, a);
    }

    // --- Integer arithmetic: two's complement, wrapping ----------------------

    static void vsAdd(const int* a, int s, int* o, unsigned n)
    {
        map<typename Cfg::Int, 4>(n, [s](auto v, auto x) { MRV_V; return V::add(x, V::set1(s)); }, o, a);
    }

    static void vsMul(const int* a, int s, int* o, unsigned n)
    {
        map<typename Cfg::Int, 4>(n, [s](auto v, auto x) { MRV_V; return V::mul(x, V::set1(s)); }, o, a);
    }

    // int times real, truncated toward zero; NaN or out of range gives INT_MIN
    // (the processor's indefinite integer). A plain loop: sequential for any overlap.
    static void vMul(const int* a, const float* b, int* o, unsigned n)
    {
        for (unsigned i = 0; i < n; ++i)
            o[i] = _mm_cvttss_si32(_mm_mul_ss(_mm_cvtsi32_ss(_mm_setzero_ps(), a[i]), _mm_load_ss(b + i)));
    }

    static void vMul(const int* a, const double* b, int* o, unsigned n)
    {
        for (unsigned i = 0; i < n; ++i)
            o[i] = _mm_cvttsd_si32(_mm_mul_sd(_mm_cvtsi32_sd(_mm_setzero_pd(), a[i]), _mm_load_sd(b + i)));
    }

    // --- Sign bits and rounding to integral values ---------------------------

    template <class T> static void vAbs(const T* a, T* o, unsigned n)
    {
        map<Main<T>, 1>(n, [](auto v, auto x) { MRV_V; return V::bitAnd(x, V::set1(magnitudeBits<T>())); }, o, a);
    }

    template <class T> static void vNeg(const T* a, T* o, unsigned n)
    {
        map<Main<T>, 1>(n, [](auto v, auto x) { MRV_V; return V::bitXor(x, V::set1(signBit<T>())); }, o, a);
    }

    template <class T> static void vCopySign(const T* a, const T* b, T* o, unsigned n)
    {
        map<Main<T>, 1>(
            n,
            [](auto v, auto x, auto y) {
                MRV_V;
                return V::bitOr(V::bitAnd(x, V::set1(magnitudeBits<T>())), V::bitAnd(y, V::set1(signBit<T>())));
            },
            o, a, b);
    }

    template <class T> static void vFloor(const T* a, T* o, unsigned n)
    {
        map<Main<T>, 1>(n, [](auto v, auto x) { MRV_V; return V::floor(x); }, o, a);
    }

    template <class T> static void vFrac(const T* a, T* o, unsigned n)
    {
        map<Main<T>, 1>(n, [](auto v, auto x) { MRV_V; return V::sub(x, V::trunc(x)); }, o, a);
    }

    // --- Clear, fill, swap -----------------------------------------------------

    template <class T> static void vClr(T* o, unsigned n)
    {
        if (n == 0)
            return; // o may be null
        if constexpr (Cfg::clear == ClearBy::memory)
            __builtin_memset(o, 0, size_t(n) * sizeof(T));
        else if constexpr (Cfg::clear == ClearBy::memoryInTwoRuns)
        {
            const int m = blockEnd<Main<T>, 1>(n);
            __builtin_memset(o, 0, size_t(m) * sizeof(T));
            __builtin_memset(o + m, 0, size_t(int(n) - m) * sizeof(T));
        }
        else
            map<Wide<T>, 1>(n, [](auto v) { MRV_V; return V::set1(T(0)); }, o);
    }

    // Stores the bits of s unchanged: a NaN keeps its payload.
    template <class T> static void vFill(T* o, T s, unsigned n)
    {
        map<Wide<T>, 1>(n, [s](auto v) { MRV_V; return V::set1(s); }, o);
    }

    template <class T> static void vSwap(T* a, T* b, unsigned n)
    {
        for (unsigned i = 0; i < n; ++i)
        {
            const T t = a[i];
            a[i] = b[i];
            b[i] = t;
        }
    }

    // --- Multiply-add combinations ----------------------------------------------

    template <class T> static void vMulAdd(const T* a, const T* b, const T* c, T* o, unsigned n)
    {
        map<Main<T>, 1>(n, [](auto v, auto x, auto y, auto z) { MRV_V; return madd<V>(x, y, z); }, o, a, b, c);
    }

    // A plain loop in every back-end.
    template <class T> static void vMulSub(const T* a, const T* b, const T* c, T* o, unsigned n)
    {
        using L = Lane<T>;
        for (unsigned i = 0; i < n; ++i)
            L::store(o + i, msub<L>(L::load(a + i), L::load(b + i), L::load(c + i)));
    }

    template <class T> static void vMulMul(const T* a, const T* b, const T* c, T* o, unsigned n)
    {
        map<Main<T>, 2>(n, [](auto v, auto x, auto y, auto z) { MRV_V; return V::mul(V::mul(x, y), z); }, o, a, b, c);
    }

    // The second product is rounded on its own; the first enters the fused step exactly.
    template <class T> static void vMulMulAdd(const T* a, const T* b, const T* c, const T* d, T* o, unsigned n)
    {
        map<Main<T>, 1>(
            n, [](auto v, auto x, auto y, auto z, auto w) { MRV_V; return madd<V>(x, y, V::mul(z, w)); }, o, a, b, c, d);
    }

    // A plain loop in every back-end.
    template <class T> static void vMulMulSub(const T* a, const T* b, const T* c, const T* d, T* o, unsigned n)
    {
        using L = Lane<T>;
        for (unsigned i = 0; i < n; ++i)
            L::store(o + i, msub<L>(L::load(a + i), L::load(b + i), L::mul(L::load(c + i), L::load(d + i))));
    }

    template <class T> static void vAddMul(const T* a, const T* b, const T* c, T* o, unsigned n)
    {
        map<Wide<T>, 1>(n, [](auto v, auto x, auto y, auto z) { MRV_V; return V::mul(V::add(x, y), z); }, o, a, b, c);
    }

    template <class T> static void vSubMul(const T* a, const T* b, const T* c, T* o, unsigned n)
    {
        map<Main<T>, 2>(n, [](auto v, auto x, auto y, auto z) { MRV_V; return V::mul(V::sub(x, y), z); }, o, a, b, c);
    }

    template <class T> static void vSubsMul(const T* a, const T* b, T s, T* o, unsigned n)
    {
        map<Main<T>, 1>(n, [s](auto v, auto x, auto y) { MRV_V; return V::mul(V::sub(x, y), V::set1(s)); }, o, a, b);
    }

    template <class T> static void vsMulAdd(const T* a, T s, const T* b, T* o, unsigned n)
    {
        constexpr unsigned U = std::is_same_v<T, float> ? 2 : 1;
        map<Main<T>, U>(n, [s](auto v, auto x, auto y) { MRV_V; return madd<V>(x, V::set1(s), y); }, o, a, b);
    }

    template <class T> static void vsMulsAdd(const T* a, T s1, T s2, T* o, unsigned n)
    {
        map<Main<T>, 1>(n, [s1, s2](auto v, auto x) { MRV_V; return madd<V>(x, V::set1(s1), V::set1(s2)); }, o, a);
    }

    template <class T> static void vsMulsMulAdd(const T* a, T s1, const T* b, T s2, T* o, unsigned n)
    {
        map<Main<T>, 1>(
            n, [s1, s2](auto v, auto x, auto y) { MRV_V; return madd<V>(x, V::set1(s1), V::mul(y, V::set1(s2))); }, o, a,
            b);
    }

    // --- Crossfade and mid/side ---------------------------------------------------

    // b + x(a - b) in two groupings: blocks (a*x + b) - b*x, tail b + (x*a - x*b).
    // An element's last bit therefore depends on whether it lies in a block.
    template <class T> static void vCrossfade(const T* a, const T* b, const T* x, T* o, unsigned n)
    {
        mapSplit<Main<T>, 2, Lane<T>>(
            n, [](auto v, auto p, auto q, auto w) { MRV_V; return nmadd<V>(q, w, madd<V>(p, w, q)); },
            [](auto v, auto p, auto q, auto w) { MRV_V; return V::add(q, msub<V>(w, p, V::mul(w, q))); }, o, a, b, x);
    }

    // encode: ((a + b) * 0.5, (a - b) * 0.5); decode: (a + b, a - b).
    template <class T> static void vMidSide(const T* a, const T* b, T* o1, T* o2, unsigned n, bool encode)
    {
        if (encode)
            map2<Wide<T>, 2>(
                n,
                [](auto v, auto x, auto y) {
                    MRV_V;
                    return Two<V>{V::mul(V::add(x, y), V::set1(T(0.5))), V::mul(V::sub(x, y), V::set1(T(0.5)))};
                },
                o1, o2, a, b);
        else
            map2<Wide<T>, 2>(
                n, [](auto v, auto x, auto y) { MRV_V; return Two<V>{V::add(x, y), V::sub(x, y)}; }, o1, o2, a,
                b);
    }
};

#undef MRV_V
