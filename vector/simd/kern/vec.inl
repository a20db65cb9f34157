// Vector value types. Included inside a back-end's private namespace; the
// including file has already included <immintrin.h>.
//
// Every type V offers: T, R (register), lanes, bytes, load<aligned>, store<aligned>,
// set1, add, sub, mul, div, and, or, xor, floor, trunc, and with FMA fmadd,
// fmsub, fnmadd. Operand order is the hardware's.

#define MRV_AI [[gnu::always_inline]] static inline

#define MRV_VEC_ARITH(P, S)                                                    \
    MRV_AI R add(R a, R b) { return P##_add_##S(a, b); }                       \
    MRV_AI R sub(R a, R b) { return P##_sub_##S(a, b); }                       \
    MRV_AI R mul(R a, R b) { return P##_mul_##S(a, b); }                       \
    MRV_AI R div(R a, R b) { return P##_div_##S(a, b); }

#ifdef __FMA__
#define MRV_VEC_FMA(P, S)                                                      \
    MRV_AI R fmadd(R a, R b, R c) { return P##_fmadd_##S(a, b, c); }           \
    MRV_AI R fmsub(R a, R b, R c) { return P##_fmsub_##S(a, b, c); }           \
    MRV_AI R fnmadd(R a, R b, R c) { return P##_fnmadd_##S(a, b, c); }
#else
#define MRV_VEC_FMA(P, S)
#endif

#define MRV_VEC_BITS(P, S)                                                     \
    MRV_AI R bitAnd(R a, R b) { return P##_and_##S(a, b); }                    \
    MRV_AI R bitOr(R a, R b) { return P##_or_##S(a, b); }                      \
    MRV_AI R bitXor(R a, R b) { return P##_xor_##S(a, b); }

#define MRV_VEC_MEMORY(P, S)                                                   \
    template <bool A> MRV_AI R load(const T* p)                                \
    {                                                                          \
        if constexpr (A) return P##_load_##S(p);                               \
        else return P##_loadu_##S(p);                                          \
    }                                                                          \
    template <bool A> MRV_AI void store(T* p, R v)                             \
    {                                                                          \
        if constexpr (A) P##_store_##S(p, v);                                  \
        else P##_storeu_##S(p, v);                                             \
    }                                                                          \
    MRV_AI R set1(T s) { return P##_set1_##S(s); }

#define MRV_ROUND_FLOOR (_MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC)
#define MRV_ROUND_TRUNC (_MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC)

struct F128
{
    using T = float;
    using R = __m128;
    static constexpr unsigned lanes = 4, bytes = 16;
    MRV_VEC_MEMORY(_mm, ps)
    MRV_VEC_ARITH(_mm, ps)
    MRV_VEC_BITS(_mm, ps)
    MRV_VEC_FMA(_mm, ps)
    MRV_AI R floor(R a) { return _mm_round_ps(a, MRV_ROUND_FLOOR); }
    MRV_AI R trunc(R a) { return _mm_round_ps(a, MRV_ROUND_TRUNC); }
};

struct D128
{
    using T = double;
    using R = __m128d;
    static constexpr unsigned lanes = 2, bytes = 16;
    MRV_VEC_MEMORY(_mm, pd)
    MRV_VEC_ARITH(_mm, pd)
    MRV_VEC_BITS(_mm, pd)
    MRV_VEC_FMA(_mm, pd)
    MRV_AI R floor(R a) { return _mm_round_pd(a, MRV_ROUND_FLOOR); }
    MRV_AI R trunc(R a) { return _mm_round_pd(a, MRV_ROUND_TRUNC); }
};

// One element in the low lane of an xmm register: the tails. Scalar SSE
// instructions give the tails exactly the blocks' rounding, NaN and DAZ/FTZ
// behaviour; the upper lanes are don't-care.
struct LaneF
{
    using T = float;
    using R = __m128;
    static constexpr unsigned lanes = 1, bytes = 4;
    template <bool A = false> MRV_AI R load(const T* p) { return _mm_load_ss(p); }
    template <bool A = false> MRV_AI void store(T* p, R v) { _mm_store_ss(p, v); }
    MRV_AI R set1(T s) { return _mm_set_ss(s); }
    MRV_VEC_ARITH(_mm, ss)
    MRV_VEC_BITS(_mm, ps)
    MRV_VEC_FMA(_mm, ss)
    MRV_AI R floor(R a) { return _mm_round_ss(a, a, MRV_ROUND_FLOOR); }
    MRV_AI R trunc(R a) { return _mm_round_ss(a, a, MRV_ROUND_TRUNC); }
};

struct LaneD
{
    using T = double;
    using R = __m128d;
    static constexpr unsigned lanes = 1, bytes = 8;
    template <bool A = false> MRV_AI R load(const T* p) { return _mm_load_sd(p); }
    template <bool A = false> MRV_AI void store(T* p, R v) { _mm_store_sd(p, v); }
    MRV_AI R set1(T s) { return _mm_set_sd(s); }
    MRV_VEC_ARITH(_mm, sd)
    MRV_VEC_BITS(_mm, pd)
    MRV_VEC_FMA(_mm, sd)
    MRV_AI R floor(R a) { return _mm_round_sd(a, a, MRV_ROUND_FLOOR); }
    MRV_AI R trunc(R a) { return _mm_round_sd(a, a, MRV_ROUND_TRUNC); }
};

template <class T> struct LaneOf;
template <> struct LaneOf<float> { using type = LaneF; };
template <> struct LaneOf<double> { using type = LaneD; };
template <class T> using Lane = typename LaneOf<T>::type;

// Four int32 lanes (SSE4.1; VEX-encoded in the AVX back-ends, which have no
// 256-bit integer arithmetic).
struct I128
{
    using T = int;
    using R = __m128i;
    static constexpr unsigned lanes = 4, bytes = 16;
    template <bool A> MRV_AI R load(const T* p)
    {
        if constexpr (A) return _mm_load_si128(reinterpret_cast<const __m128i*>(p));
        else return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    }
    template <bool A> MRV_AI void store(T* p, R v)
    {
        if constexpr (A) _mm_store_si128(reinterpret_cast<__m128i*>(p), v);
        else _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
    }
    MRV_AI R set1(T s) { return _mm_set1_epi32(s); }
    MRV_AI R add(R a, R b) { return _mm_add_epi32(a, b); }
    MRV_AI R mul(R a, R b) { return _mm_mullo_epi32(a, b); }
};

// One int32 element: two's-complement wrap through unsigned arithmetic.
struct LaneI
{
    using T = int;
    using R = unsigned;
    static constexpr unsigned lanes = 1, bytes = 4;
    template <bool A = false> MRV_AI R load(const T* p) { return static_cast<unsigned>(*p); }
    template <bool A = false> MRV_AI void store(T* p, R v) { *p = static_cast<int>(v); }
    MRV_AI R set1(T s) { return static_cast<unsigned>(s); }
    MRV_AI R add(R a, R b) { return a + b; }
    MRV_AI R mul(R a, R b) { return a * b; }
};

#ifdef __AVX__
struct F256
{
    using T = float;
    using R = __m256;
    static constexpr unsigned lanes = 8, bytes = 32;
    MRV_VEC_MEMORY(_mm256, ps)
    MRV_VEC_ARITH(_mm256, ps)
    MRV_VEC_BITS(_mm256, ps)
    MRV_VEC_FMA(_mm256, ps)
    MRV_AI R floor(R a) { return _mm256_round_ps(a, MRV_ROUND_FLOOR); }
    MRV_AI R trunc(R a) { return _mm256_round_ps(a, MRV_ROUND_TRUNC); }
};

struct D256
{
    using T = double;
    using R = __m256d;
    static constexpr unsigned lanes = 4, bytes = 32;
    MRV_VEC_MEMORY(_mm256, pd)
    MRV_VEC_ARITH(_mm256, pd)
    MRV_VEC_BITS(_mm256, pd)
    MRV_VEC_FMA(_mm256, pd)
    MRV_AI R floor(R a) { return _mm256_round_pd(a, MRV_ROUND_FLOOR); }
    MRV_AI R trunc(R a) { return _mm256_round_pd(a, MRV_ROUND_TRUNC); }
};
#endif

#ifdef __AVX2__
struct I256
{
    using T = int;
    using R = __m256i;
    static constexpr unsigned lanes = 8, bytes = 32;
    template <bool A> MRV_AI R load(const T* p)
    {
        if constexpr (A) return _mm256_load_si256(reinterpret_cast<const __m256i*>(p));
        else return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    }
    template <bool A> MRV_AI void store(T* p, R v)
    {
        if constexpr (A) _mm256_store_si256(reinterpret_cast<__m256i*>(p), v);
        else _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
    }
    MRV_AI R set1(T s) { return _mm256_set1_epi32(s); }
    MRV_AI R add(R a, R b) { return _mm256_add_epi32(a, b); }
    MRV_AI R mul(R a, R b) { return _mm256_mullo_epi32(a, b); }
};
#endif

#ifdef __AVX512F__
// Bitwise operations on 512-bit floats are AVX512DQ; these use the integer
// forms of AVX512F instead.
struct F512
{
    using T = float;
    using R = __m512;
    static constexpr unsigned lanes = 16, bytes = 64;
    MRV_VEC_MEMORY(_mm512, ps)
    MRV_VEC_ARITH(_mm512, ps)
    MRV_VEC_FMA(_mm512, ps)
    MRV_AI R bitAnd(R a, R b) { return _mm512_castsi512_ps(_mm512_and_si512(_mm512_castps_si512(a), _mm512_castps_si512(b))); }
    MRV_AI R bitOr(R a, R b) { return _mm512_castsi512_ps(_mm512_or_si512(_mm512_castps_si512(a), _mm512_castps_si512(b))); }
    MRV_AI R bitXor(R a, R b) { return _mm512_castsi512_ps(_mm512_xor_si512(_mm512_castps_si512(a), _mm512_castps_si512(b))); }
    MRV_AI R floor(R a) { return _mm512_roundscale_ps(a, MRV_ROUND_FLOOR); }
    MRV_AI R trunc(R a) { return _mm512_roundscale_ps(a, MRV_ROUND_TRUNC); }
};

struct D512
{
    using T = double;
    using R = __m512d;
    static constexpr unsigned lanes = 8, bytes = 64;
    MRV_VEC_MEMORY(_mm512, pd)
    MRV_VEC_ARITH(_mm512, pd)
    MRV_VEC_FMA(_mm512, pd)
    MRV_AI R bitAnd(R a, R b) { return _mm512_castsi512_pd(_mm512_and_si512(_mm512_castpd_si512(a), _mm512_castpd_si512(b))); }
    MRV_AI R bitOr(R a, R b) { return _mm512_castsi512_pd(_mm512_or_si512(_mm512_castpd_si512(a), _mm512_castpd_si512(b))); }
    MRV_AI R bitXor(R a, R b) { return _mm512_castsi512_pd(_mm512_xor_si512(_mm512_castpd_si512(a), _mm512_castpd_si512(b))); }
    MRV_AI R floor(R a) { return _mm512_roundscale_pd(a, MRV_ROUND_FLOOR); }
    MRV_AI R trunc(R a) { return _mm512_roundscale_pd(a, MRV_ROUND_TRUNC); }
};
#endif

#undef MRV_VEC_ARITH
#undef MRV_VEC_FMA
#undef MRV_VEC_BITS
#undef MRV_VEC_MEMORY
