// Multiply-add helpers: one fused operation in the FMA back-ends, a rounded
// product and a rounded sum elsewhere. Only products the formulas name as fused
// go through these; every other product is an explicit V::mul.

// a*b + c
template <class V>
MRV_AI typename V::R madd(typename V::R a, typename V::R b, typename V::R c)
{
    if constexpr (Cfg::fused)
        return V::fmadd(a, b, c);
    else
        return V::add(V::mul(a, b), c);
}

// a*b - c
template <class V>
MRV_AI typename V::R msub(typename V::R a, typename V::R b, typename V::R c)
{
    if constexpr (Cfg::fused)
        return V::fmsub(a, b, c);
    else
        return V::sub(V::mul(a, b), c);
}

// c - a*b
template <class V>
MRV_AI typename V::R nmadd(typename V::R a, typename V::R b, typename V::R c)
{
    if constexpr (Cfg::fused)
        return V::fnmadd(a, b, c);
    else
        return V::sub(c, V::mul(a, b));
}

template <class T>
constexpr T signBit()
{
    if constexpr (sizeof(T) == 4)
        return __builtin_bit_cast(float, 0x80000000u);
    else
        return __builtin_bit_cast(double, 0x8000000000000000ull);
}

template <class T>
constexpr T magnitudeBits()
{
    if constexpr (sizeof(T) == 4)
        return __builtin_bit_cast(float, 0x7FFFFFFFu);
    else
        return __builtin_bit_cast(double, 0x7FFFFFFFFFFFFFFFull);
}
