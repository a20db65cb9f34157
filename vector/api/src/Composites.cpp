// Composite functions: fixed chains of back-end and platform passes with their
// constants. Intermediate results live in the output array.

#include <cmath>
#include <cstring>
#include <immintrin.h>
#include <limits>
#include <stdexcept>

#include "MRVVectorAPI.h"

namespace
{
// The constants as stored in each precision.
template <class T>
struct Constants;
// Only float and double have a definition; with another T the primary template stays incomplete
// and any use of it fails to compile.
template <>
struct Constants<float>
{
    static constexpr float lnToDecibels = 8.68588924407959f;      // 20 / ln 10
    static constexpr float decibelsToLn = 0.115129254758358f;     // ln 10 / 20
    static constexpr float ln2 = 0.6931472f;
    static constexpr float pi = 3.1415927f;
    static constexpr float twoPi = 6.2831855f;
};
template <>
struct Constants<double>
{
    static constexpr double lnToDecibels = 8.685889638065037;
    static constexpr double decibelsToLn = 0.11512925464970228;
    static constexpr double ln2 = 0.6931471805599453;
    static constexpr double pi = 3.141592653589793;
    static constexpr double twoPi = 6.283185307179586;
};

template <class T>
using K = Constants<T>;

// 20·log10(a), computed as ln(a) · 20/ln 10: a = 10 gives 2.3026 · 8.6859 = 20, a = 0.5 gives
// −6.02. The second pass works on out alone.
template <class T>
void ampToDecibels(const T* a, T* out, unsigned int n)
{
    vMRV_vLog(a, out, n);
    vMRV_vsMul(out, K<T>::lnToDecibels, out, n);
}

// Inverse of ampToDecibels, so the scaling comes before the exponential: −20 becomes −2.3026, then
// 0.1.
template <class T>
void decibelsToAmp(const T* a, T* out, unsigned int n)
{
    vMRV_vsMul(a, K<T>::decibelsToLn, out, n);
    vMRV_vExp(out, out, n);
}

// Change of base by division: a = 8 gives 2.0794 / 0.6931 = 3.
template <class T>
void log2Of(const T* a, T* out, unsigned int n)
{
    vMRV_vLog(a, out, n);
    vMRV_vsDiv(out, K<T>::ln2, out, n);
}

// out = e^(a·lnBase)
template <class T>
void expScaled(const T* a, T lnBase, T* out, unsigned int n)
{
    // The base enters as its natural logarithm, so one chain serves base 2, a free base and the
    // powers below. With lnBase = 0.6931 and a = 3, the product 2.0794 gives 8.
    vMRV_vsMul(a, lnBase, out, n);
    vMRV_vExp(out, out, n);
}

// out = a^e through the logarithm; exponents 0 and 1 are exact.
template <class T>
void constantPow(const T* a, T e, T* out, unsigned int n)
{
    // Decided before the logarithm is taken, so zero and negative elements give 1 here too.
    if (e == T(0))
        return vMRV_vFill(out, T(1), n);
    if (e == T(1))
    {
        // vMRV_vCopy uses memcpy, whose source and destination must not overlap; in place the
        // values are already right.
        if (out != a)
            vMRV_vCopy(a, out, n);
        return;
    }
    // From here a must not be negative, as a negative number has no real logarithm even when e is
    // whole. Example: a = 9, e = 0.5 gives 2.1972 · 0.5 = 1.0986, whose exponential is 3.
    vMRV_vLog(a, out, n);
    expScaled(out, e, out, n);
}

// e^(re + i·im) = e^re · (cos im + i·sin im). The caller supplies expRe, which holds e^re
// afterwards. It is written before im is read and used after outRe and outIm are written, so it
// must not share memory with those three.
template <class T>
void expComplex(const T* re, const T* im, T* expRe, T* outRe, T* outIm, unsigned int n)
{
    vMRV_vExp(re, expRe, n);
    // The sine goes to the first output and the cosine to the second, hence outIm before outRe.
    vMRV_vSinCos(im, outIm, outRe, n);
    vMRV_vMul(expRe, outRe, n);
    vMRV_vMul(expRe, outIm, n);
}

// 1/√(1 + ratio^(2·order)), ratio = f/fc (low-pass) or fc/f (high-pass).
template <class T>
void butterworthResp(T cutoff, T order, bool highpass, const T* frequency, T* out, unsigned int n)
{
    // The filter types differ only in which way up the ratio is. At f = fc it is 1 for both, so
    // the response there is 1/√2 whatever the order.
    if (highpass)
        vMRV_svDiv(cutoff, frequency, out, n);
    else
        vMRV_vsMul(frequency, T(1) / cutoff, out, n);

    const T power = T(2) * order;
    // Powers 0 and 1 need no logarithm: the first replaces the ratio by 1, the second leaves it as
    // it is.
    if (power == T(0))
        vMRV_vFill(out, T(1), n);
    else if (power != T(1))
    {
        // Example, low-pass of order 2 at f = 2·fc: ratio 2 and power 4 give 0.6931 · 4 = 2.7726,
        // then 16, and the last two passes give 1/√17 = 0.2425.
        vMRV_vLog(out, out, n);
        expScaled(out, power, out, n);
    }

    vMRV_vsAdd(out, T(1), out, n);
    vMRV_vInvSqrt(out, out, n);
}

// Squaring a Butterworth response of half the order gives 1/(1 + ratio^order), so the value at the
// cutoff is 0.5 instead of 0.7071. Order 4, low-pass, at f = 2·fc gives 0.2425² = 1/17.
template <class T>
void linkwitzRileyResp(T cutoff, T order, bool highpass, const T* frequency, T* out, unsigned int n)
{
    butterworthResp(cutoff, order * T(0.5), highpass, frequency, out, n);
    vMRV_vSq(out, n);
}

// Remainder through the fractional part: a = 370 with period 360 gives 1.0278, then 0.0278, then
// 10. The sign for negative input is the one vMRV_vFrac returns. period must not be 0, as its
// reciprocal is used.
template <class T>
void phaseWrap(const T* a, T period, T* out, unsigned int n)
{
    vMRV_vsMul(a, T(1) / period, out, n);
    vMRV_vFrac(out, out, n);
    vMRV_vsMul(out, period, out, n);
}

// The chains of the two wrappers below read a again after writing out; in
// place they compute the same formula element by element instead.
template <class T>
T nearestEven(T x)
{
    // 0.5 gives 0, while 1.5 and 2.5 both give 2. This tie rule decides which end of the range
    // clipWrapII returns for odd integers.
    return std::nearbyint(x); // default rounding: halves to even, as the platform's nint
}

// a − 2·nint(a/2), in [−1, 1].
template <class T>
void clipWrapII(const T* a, T* out, unsigned int n)
{
    if (out == a)
    {
        // a = 1.5: 0.75 rounds to 1, and 1.5 − 2 = −0.5. With ties to even, a = 1 stays 1 but a =
        // 3 becomes 3 − 4 = −1.
        for (unsigned int i = 0; i < n; ++i)
            out[i] = nearestEven(out[i] * T(0.5)) * T(-2) + out[i];
        return;
    }
    // The last pass needs a unchanged, so the arrays must be either identical, as handled above,
    // or fully separate.
    vMRV_vsMul(a, T(0.5), out, n);
    vMRV_vRound(out, out, n);
    vMRV_vsMul(out, T(-2), out, n);
    vMRV_vAdd(out, a, out, n);
}

// |2·nint(a/2) − a| with the sign of a: folds back at ±1.
template <class T>
void clipMirror(const T* a, T* out, unsigned int n)
{
    if (out == a)
    {
        // a = 1.5 gives |2 − 1.5| = 0.5; a = −1.5 gives |−2 + 1.5| = 0.5, returned as −0.5. Inside
        // ±1 the nearest even number is 0 and the value is unchanged.
        for (unsigned int i = 0; i < n; ++i)
            out[i] = std::copysign(std::fabs(nearestEven(out[i] * T(0.5)) * T(2) - out[i]), out[i]);
        return;
    }
    vMRV_vsMul(a, T(0.5), out, n);
    vMRV_vRound(out, out, n);
    vMRV_vsMul(out, T(2), out, n);
    vMRV_vSub(out, a, out, n);
    // Dropping the sign makes the direction of the subtraction irrelevant; the next pass takes the
    // sign from a.
    vMRV_vAbs(out, out, n);
    vMRV_vCopySign(out, a, out, n);
}

// phase is in radians: magnitude 2 at π/2 gives x = 0, y = 2 up to rounding. magnitude is read
// after x and y are written, so it must not share memory with either.
template <class T>
void polarToCart(const T* magnitude, const T* phase, T* x, T* y, unsigned int n)
{
    vMRV_vSinCos(phase, y, x, n);
    vMRV_vMul(magnitude, x, n);
    vMRV_vMul(magnitude, y, n);
}

template <class T>
void cartToPolar(const T* x, const T* y, T* magnitude, T* phase, unsigned int n)
{
    // phase is written last on this path, so it may replace x or y; only magnitude needs the
    // check.
    if (magnitude != x && magnitude != y)
    {
        vMRV_vDist(x, y, magnitude, n);
        vMRV_vAtan2(y, x, phase, n);
        return;
    }
    // The magnitude overwrites an input: read both before writing either result.
    for (unsigned int i = 0; i < n; ++i)
    {
        const T xi = x[i], yi = y[i];
        // The origin is set to 0 explicitly because std::atan2 returns ±π for a zero y with x =
        // −0.
        phase[i] = (xi == T(0) && yi == T(0)) ? T(0) : std::atan2(yi, xi);
        magnitude[i] = std::sqrt(yi * yi + xi * xi);
    }
}

template <class T>
void sineNorm(const T* a, T* out, unsigned int n)
{
    vMRV_vsMul(a, K<T>::twoPi, out, n);
    vMRV_vCos(out, out, n);
    vMRV_vsMulsAdd(out, T(-0.5), T(0.5), out, n);
}

// 1 where sineNorm exceeds 0.5, otherwise 0, for a ≥ 0: a = 0.1 gives 0.35 and rounds to 0, a =
// 0.3 gives 0.55 and rounds to 1, a = 0.8 wraps from 1.05 to 0.05 and gives 0.
template <class T>
void squareNorm(const T* a, T* out, unsigned int n)
{
    vMRV_vsAdd(a, T(0.25), out, n);
    vMRV_vFrac(out, out, n);
    vMRV_vRound(out, out, n);
}

template <class T>
void squareNormBiased(const T* a, T* out, const T* exponent, unsigned int n)
{
    if (out == exponent) // the chain would overwrite the exponents before using them
    {
        // The triangle 2·|a − nint(a)| is 0 at integers and 1 halfway. The exponent shifts where
        // its power passes 0.5: a = 0.3 gives 0.6, which rounds to 1 with exponent 1, but 0.36 and
        // so 0 with exponent 2.
        for (unsigned int i = 0; i < n; ++i)
            out[i] = nearestEven(std::pow(T(2) * std::fabs(a[i] - nearestEven(a[i])), out[i]));
        return;
    }
    vMRV_vTriNorm(a, out, n);
    vMRV_vPow(out, exponent, out, n);
    vMRV_vRound(out, out, n);
}

// sin(πx)/(πx), using x as working space: afterwards x holds πx, or 1 where it was 0. out must be
// a different array, as the sine would otherwise destroy the divisor. x = 0.5 gives 1 / 1.5708 =
// 0.6366.
template <class T>
void sincD(T* x, T* out, unsigned int n)
{
    vMRV_vsMul(x, K<T>::pi, x, n);
    vMRV_vSin(x, out, n);
    // Setting both operands to 1 turns 0/0, which would be NaN, into the limit value 1.
    for (unsigned int i = 0; i < n; ++i)
        if (x[i] == T(0))
            out[i] = x[i] = T(1);
    vMRV_vDiv(out, x, out, n);
}

// A strict comparison: a NaN never replaces the running value.
template <class T, class Measure>
void runningMax(const T* a, T* out, unsigned int n, bool reverse, Measure m)
{
    if (n == 0) // there is no first or last element to start from
        return;
    if (!reverse)
    {
        // The starting element is taken without a comparison, so a NaN there stays in the whole
        // output. Each a[i] is read before out[i] is stored, so out may be a.
        out[0] = m(a[0]);
        for (unsigned int i = 1; i < n; ++i)
            out[i] = m(a[i]) > out[i - 1] ? m(a[i]) : out[i - 1];
        return;
    }
    out[n - 1] = m(a[n - 1]);
    // The test runs before the decrement, so the unsigned index goes from n − 2 down to 0 without
    // wrapping. [1, 3, 2] gives [3, 3, 2] in reverse and [1, 3, 3] forwards.
    for (unsigned int i = n - 1; i-- > 0;)
        out[i] = m(a[i]) > out[i + 1] ? m(a[i]) : out[i + 1];
}

template <class T>
T identity(T x)
{
    return x;
}
// With this measure the output holds magnitudes, not the signed elements: [−3, 2] gives [3, 3].
template <class T>
T magnitude(T x)
{
    return std::fabs(x);
}

template <class T>
void sMin(const T* a, T s, T* out, unsigned int n)
{
    // A NaN in a compares false and is replaced by s.
    for (unsigned int i = 0; i < n; ++i)
        out[i] = a[i] < s ? a[i] : s;
}

// Zeros (−0 too) and subnormals become +0; infinities and NaN pass.
template <class T>
void undenormalize(const T* a, T* out, unsigned int n)
{
    // min() is the smallest positive normal value, about 1.18e−38 for float; that value itself
    // passes unchanged.
    for (unsigned int i = 0; i < n; ++i)
        out[i] = std::fabs(a[i]) < std::numeric_limits<T>::min() ? T(0) : a[i];
}

template <class T>
void wrapGreaterThan(T* a, T* threshold, T* range, T* work, unsigned int n)
{
    const T t = *threshold, r = *range;
    vMRV_vsMax(a, t, work, n);
    vMRV_vNeg(work, work, n);
    vMRV_vsAdd(work, r, work, n);
    vMRV_vAdd(a, work, a, n);
    *range = -r;
    vMRV_vsAdd(a, -r, a, n);
    vMRV_vAdd(a, work, work, n);
}
} // namespace

// clang-format off
#define MRV_COMPOSITES(T)                                                                                          \
void vMRV_vAmpToDecibels(const T* a, T* out, unsigned int n) { ampToDecibels(a, out, n); }                         \
void vMRV_vDecibelsToAmp(const T* a, T* out, unsigned int n) { decibelsToAmp(a, out, n); }                         \
void vMRV_vLog2(const T* a, T* out, unsigned int n) { log2Of(a, out, n); }                                           \
void vMRV_vExp2(const T* a, T* out, unsigned int n) { expScaled(a, K<T>::ln2, out, n); }                           \
void vMRV_vExpConstBase(T base, const T* a, T* out, unsigned int n) { expScaled(a, std::log(base), out, n); }      \
void vMRV_vConstantPow(const T* a, T e, T* out, unsigned int n) { constantPow(a, e, out, n); }                     \
void vMRV_vExpComplex(const T* re, const T* im, T* expRe, T* outRe, T* outIm, unsigned int n)                      \
    { expComplex(re, im, expRe, outRe, outIm, n); }                                                                \
void vMRV_vButterworthResp(T cutoff, T order, bool highpass, const T* frequency, T* out, unsigned int n)           \
    { butterworthResp(cutoff, order, highpass, frequency, out, n); }                                               \
void vMRV_vLinkwitzRileyResp(T cutoff, T order, bool highpass, const T* frequency, T* out, unsigned int n)         \
    { linkwitzRileyResp(cutoff, order, highpass, frequency, out, n); }                                             \
void vMRV_vPhaseWrap(const T* a, T period, T* out, unsigned int n) { phaseWrap(a, period, out, n); }               \
void vMRV_vConstantMod(const T* a, T period, T* out, unsigned int n) { phaseWrap(a, period, out, n); }             \
void vMRV_vClipWrapII(const T* a, T* out, unsigned int n) { clipWrapII(a, out, n); }                               \
void vMRV_vClipMirror(const T* a, T* out, unsigned int n) { clipMirror(a, out, n); }                               \
void vMRV_vPolarToCart(const T* m, const T* p, T* x, T* y, unsigned int n) { polarToCart(m, p, x, y, n); }         \
void vMRV_vRect(const T* m, const T* p, T* x, T* y, unsigned int n) { polarToCart(m, p, x, y, n); }                \
void vMRV_vCartToPolar(const T* x, const T* y, T* m, T* p, unsigned int n) { cartToPolar(x, y, m, p, n); }         \
void vMRV_vSineNorm(const T* a, T* out, unsigned int n) { sineNorm(a, out, n); }                                   \
void vMRV_vSquareNorm(T* a, T* out, unsigned int n) { squareNorm<T>(a, out, n); }                                  \
void vMRV_vSquareNormBiased(T* a, T* out, T* exponent, unsigned int n) { squareNormBiased<T>(a, out, exponent, n); } \
void vMRV_vSincD(T* x, T* out, unsigned int n) { sincD(x, out, n); }                                               \
void vMRV_vRunningMax(const T* a, T* out, unsigned int n, bool reverse) { runningMax(a, out, n, reverse, identity<T>); }  \
void vMRV_vRunningMaxMag(const T* a, T* out, unsigned int n, bool reverse) { runningMax(a, out, n, reverse, magnitude<T>); } \
void vMRV_vsMin(const T* a, T s, T* out, unsigned int n) { sMin(a, s, out, n); }                                   \
void vMRV_vUndenormalize(const T* a, T* out, unsigned int n) { undenormalize(a, out, n); }                         \
void vMRV_vWrapGreaterThan(T* a, T* threshold, T* range, T* work, unsigned int n)                                  \
    { wrapGreaterThan(a, threshold, range, work, n); }
// clang-format on

MRV_COMPOSITES(float)
MRV_COMPOSITES(double)
#undef MRV_COMPOSITES

void vMRV_vRectFast(const float* magnitude, const float* phase, float* x, float* y, unsigned int n)
{
    // Same chain as vMRV_vRect, so the results are the same.
    polarToCart(magnitude, phase, x, y, n);
}
void vMRV_vCartToPolarFast(const float* x, const float* y, float* magnitude, float* phase, unsigned int n)
{
    cartToPolar(x, y, magnitude, phase, n);
}

// c · atan(a/c) has slope 1 at 0 and tends to ±limit, since c · π/2 = limit. With limit = 1, a = 1
// gives atan(1.5708) · 0.6366 = 0.639. limit must not be 0, as c is a divisor.
void vMRV_vWaveshapeAtan(const double* a, double limit, double* out, unsigned int n)
{
    const double c = limit * 0.6366197723675814; // 2/π
    vMRV_vsDiv(a, c, out, n);
    vMRV_vAtan(out, out, n);
    vMRV_vsMul(out, c, out, n);
}

// Rotates towards higher indices: [1, 2, 3, 4] with shift 1 gives [4, 1, 2, 3]. The check finds
// only identical pointers; callers must avoid partial overlap too, as both parts are copied with
// memcpy.
template <class T>
void vMRV_vCircShift(const T* src, unsigned int shift, T* dst, unsigned int n)
{
    if (src == dst)
        throw std::runtime_error("Overlapping arrays in vMRV_vCircShift");
    // The shift is not reduced modulo n: from n upwards dst is left untouched. This also keeps n −
    // shift from wrapping.
    if (shift >= n)
        return;
    std::memcpy(dst + shift, src, std::size_t(n - shift) * sizeof(T));
    if (shift != 0)
        std::memcpy(dst, src + (n - shift), std::size_t(shift) * sizeof(T));
}
// The body is in this source file, so callers elsewhere link against these two instantiations.
template MRV_EXPORT void vMRV_vCircShift<float>(const float*, unsigned int, float*, unsigned int);
template MRV_EXPORT void vMRV_vCircShift<double>(const double*, unsigned int, double*, unsigned int);

// Processor hint for spin-wait loops; it does not yield the thread to the scheduler.
void vMRV_pause() { _mm_pause(); }
