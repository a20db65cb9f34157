// Composite functions on every back-end, against closed-form values.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <stdexcept>
#include <vector>

#include "ApiBackends.h"
#include "MRVVectorAPI.h"

using mrvtest::OnEveryBackend;

namespace
{
// Wraps an array so that one EXPECT_EQ compares all elements and prints them on failure.
template <class T>
std::vector<T> vec(const T* p, unsigned int n)
{
    return std::vector<T>(p, p + n);
}

// An error bound for results of magnitude about 1. Callers multiply it by the expected value, as
// in 20 * tol, or by a small factor for longer computations.
template <class T>
constexpr T tolerance()
{
    return std::is_same_v<T, float> ? T(2e-6) : T(1e-13);
}
} // namespace

// The checks are member templates because a TEST_P body cannot be one; each test below calls its
// template for float and for double.
class VectorApiCompositeAnyType : public OnEveryBackend
{
protected:
    template <class T>
    void levelsAndPowers()
    {
        const T tol = tolerance<T>();
        const T amp[3] = {1, 10, 0};
        T db[3];
        vMRV_vAmpToDecibels(amp, db, 3);
        EXPECT_NEAR(db[0], 0, tol);
        EXPECT_NEAR(db[1], 20, 20 * tol);
        // Amplitude 0 must give exactly minus infinity. EXPECT_NEAR could not check this, since
        // the difference of two equal infinities is NaN.
        EXPECT_EQ(db[2], -std::numeric_limits<T>::infinity());

        const T level[2] = {T(-6.0206), 20};
        T back[2];
        vMRV_vDecibelsToAmp(level, back, 2);
        // -6.0206 is 20·log10(0.5) rounded to four decimals, so the bound here reflects the
        // input's rounding and is the same for both types.
        EXPECT_NEAR(back[0], 0.5, 1e-5);
        EXPECT_NEAR(back[1], 10, 10 * tol);

        const T eight[1] = {8};
        T out[1];
        vMRV_vLog2(eight, out, 1);
        EXPECT_NEAR(out[0], 3, 3 * tol);
        const T three[1] = {3};
        vMRV_vExp2(three, out, 1);
        EXPECT_NEAR(out[0], 8, 8 * tol);
        const T two[1] = {2};
        vMRV_vExpConstBase(T(10), two, out, 1);
        EXPECT_NEAR(out[0], 100, 100 * tol);

        // Exponent 0 fills 1 whatever the input; 1 copies; others go through ln, so negative bases give NaN.
        const T a[3] = {0, -2, 3};
        T p[3];
        vMRV_vConstantPow(a, T(0), p, 3);
        EXPECT_EQ(vec(p, 3), (std::vector<T>{1, 1, 1}));
        vMRV_vConstantPow(a, T(1), p, 3);
        EXPECT_EQ(vec(p, 3), vec(a, 3));
        // The copying case must also work when input and output are one array.
        T same[3] = {0, -2, 3};
        vMRV_vConstantPow(same, T(1), same, 3);
        EXPECT_EQ(vec(same, 3), vec(a, 3));
        vMRV_vConstantPow(a, T(2), p, 3);
        // Zero survives the logarithm: ln 0 is minus infinity, twice that is still minus infinity,
        // and its exponential is exactly 0.
        EXPECT_EQ(p[0], 0);
        EXPECT_TRUE(std::isnan(p[1]));
        EXPECT_NEAR(p[2], 9, 9 * tol);

        // Two points with known results: e^(iπ/2) = i and e^(ln 2) = 2. The real exponential is
        // returned separately in expRe, next to the real and imaginary parts.
        const T re[2] = {0, std::numbers::ln2_v<T>}, im[2] = {std::numbers::pi_v<T> / 2, 0};
        T expRe[2], zRe[2], zIm[2];
        vMRV_vExpComplex(re, im, expRe, zRe, zIm, 2);
        EXPECT_NEAR(expRe[1], 2, 2 * tol);
        EXPECT_NEAR(zRe[0], 0, tol);
        EXPECT_NEAR(zIm[0], 1, tol);
        EXPECT_NEAR(zRe[1], 2, 2 * tol);
        EXPECT_NEAR(zIm[1], 0, tol);
    }

    template <class T>
    void filterResponses()
    {
        const T tol = 4 * tolerance<T>();
        const T halfPower = T(1) / std::sqrt(T(2));
        const T f[3] = {1000, 2000, 500};
        T out[3];
        // At the cutoff the frequency ratio is 1, and 1 to any power is 1, so every order,
        // fractional ones included, gives 1/√2 for both settings of the flag.
        for (T order : {T(0.5), T(1), T(2), T(3.7), T(8)})
        {
            vMRV_vButterworthResp(T(1000), order, false, f, out, 1);
            EXPECT_NEAR(out[0], halfPower, tol) << "order " << order;
            vMRV_vButterworthResp(T(1000), order, true, f, out, 1);
            EXPECT_NEAR(out[0], halfPower, tol) << "order " << order;
        }
        // The response is 1/√(1 + (f/fc)^(2·order)). At 2000 with order 2 the power is 2^4 = 16,
        // giving 1/√17; at 500 it is 1/16.
        vMRV_vButterworthResp(T(1000), T(2), false, f, out, 3);
        EXPECT_NEAR(out[1], 1 / std::sqrt(T(17)), tol);
        EXPECT_NEAR(out[2], 1 / std::sqrt(T(1) + T(1) / 16), tol);
        // With the flag set the ratio is inverted, so 500 is now the attenuated side and gets the
        // 1/√17 that 2000 had before.
        vMRV_vButterworthResp(T(1000), T(2), true, f, out, 3);
        EXPECT_NEAR(out[2], 1 / std::sqrt(T(17)), tol);
        // Order 0 makes the power 1 at every frequency, so the response is flat at 1/√2 and not at
        // 1.
        vMRV_vButterworthResp(T(1000), T(0), false, f, out, 3);
        EXPECT_NEAR(out[1], halfPower, tol);
        EXPECT_NEAR(out[2], halfPower, tol);

        // This equals the square of a Butterworth response of half the order: 1/(1 + 2^4) = 1/17
        // at twice the cutoff, and 1/2 at the cutoff itself.
        vMRV_vLinkwitzRileyResp(T(1000), T(4), false, f, out, 3);
        EXPECT_NEAR(out[0], 0.5, tol);
        EXPECT_NEAR(out[1], T(1) / 17, tol);
        T inPlace[1] = {2000};
        vMRV_vLinkwitzRileyResp(T(1000), T(2), false, inPlace, inPlace, 1);
        // Order 2 at twice the cutoff gives 1/(1 + 2^2) = 1/5, here with the result written over
        // the frequencies.
        EXPECT_NEAR(inPlace[0], T(1) / 5, tol);
    }

    template <class T>
    void wrappingAndFolding()
    {
        const T tol = 8 * tolerance<T>();
        const T a[2] = {7, -7};
        T out[2];
        vMRV_vPhaseWrap(a, T(3), out, 2);
        EXPECT_NEAR(out[0], 1, tol);
        EXPECT_NEAR(out[1], -1, tol);
        vMRV_vConstantMod(a, T(3), out, 2);
        // The remainder keeps the sign of the input: -7 gives -1, where a floored modulo would
        // give 2.
        EXPECT_NEAR(out[1], -1, tol);

        // Values already in [-1, 1] stay, both ends included. 1.5 moves down by 2 to -0.5, but 3
        // lands on -1 and not on 1. All are exact binary fractions, so equality can be demanded.
        const T w[4] = {T(1.5), 3, T(-0.25), 1};
        T wrapped[4];
        vMRV_vClipWrapII(w, wrapped, 4);
        EXPECT_EQ(vec(wrapped, 4), (std::vector<T>{T(-0.5), -1, T(-0.25), 1}));
        T wrappedInPlace[4] = {T(1.5), 3, T(-0.25), 1};
        vMRV_vClipWrapII(wrappedInPlace, wrappedInPlace, 4);
        EXPECT_EQ(vec(wrappedInPlace, 4), vec(wrapped, 4));

        // The magnitude folds back and forth between 0 and 1 and the sign is kept: 2.5 reflects at
        // 1 to -0.5, then at 0 to 0.5, while 2 folds to 0 and -1 stays.
        const T m[7] = {T(2.5), T(-2.5), T(1.5), 2, T(-1.5), T(0.25), T(-1)};
        const std::vector<T> mirrored = {T(0.5), T(-0.5), T(0.5), 0, T(-0.5), T(0.25), T(-1)};
        T folded[7];
        vMRV_vClipMirror(m, folded, 7);
        EXPECT_EQ(vec(folded, 7), mirrored);
        T foldedInPlace[7];
        // A separate copy is folded in place, so m stays intact and both runs must give the same
        // list.
        vMRV_vCopy(m, foldedInPlace, 7);
        vMRV_vClipMirror(foldedInPlace, foldedInPlace, 7);
        EXPECT_EQ(vec(foldedInPlace, 7), mirrored);
    }

    template <class T>
    void polarForms()
    {
        const T tol = 4 * tolerance<T>();
        const T x[2] = {3, 0}, y[2] = {4, -2};
        T mag[2], phase[2];
        vMRV_vCartToPolar(x, y, mag, phase, 2);
        EXPECT_NEAR(mag[0], 5, tol);
        EXPECT_NEAR(phase[0], std::atan2(T(4), T(3)), tol);
        // The point (0, -2) lies on the negative y axis, where a plain arctangent of y/x would
        // divide by zero.
        EXPECT_NEAR(phase[1], -std::numbers::pi_v<T> / 2, tol);

        // The magnitude array is x itself, including the (0, 0) point.
        T xs[3] = {3, 0, -1}, ys[3] = {4, 0, 0};
        T ph[3];
        vMRV_vCartToPolar(xs, ys, xs, ph, 3);
        EXPECT_EQ(vec(xs, 3), (std::vector<T>{5, 0, 1}));
        EXPECT_EQ(ph[1], 0);
        // Guards the order of work: if the magnitudes were stored in xs before the phase was
        // computed, the point (-1, 0) would be read as (1, 0) and yield 0 instead of π.
        EXPECT_NEAR(ph[2], std::numbers::pi_v<T>, tol);

        // The angle π/2 is rounded in T, so its cosine is tiny but not zero, and the results are
        // compared within a tolerance.
        const T magnitude[2] = {2, 1}, angle[2] = {0, std::numbers::pi_v<T> / 2};
        T cx[2], cy[2];
        vMRV_vPolarToCart(magnitude, angle, cx, cy, 2);
        EXPECT_NEAR(cx[0], 2, tol);
        EXPECT_NEAR(cy[0], 0, tol);
        EXPECT_NEAR(cx[1], 0, tol);
        EXPECT_NEAR(cy[1], 1, tol);
        vMRV_vRect(magnitude, angle, cx, cy, 2);
        EXPECT_NEAR(cx[0], 2, tol);
    }

    template <class T>
    void periodicShapes()
    {
        const T tol = 8 * tolerance<T>();
        // The shape has period 1 and runs from 0 up to 1 at the half period; the 0.5 at a quarter
        // fits (1 - cos 2πx)/2 and rules out sin πx, which would give about 0.71.
        const T a[3] = {0, T(0.25), T(0.5)};
        T out[3];
        vMRV_vSineNorm(a, out, 3);
        EXPECT_NEAR(out[0], 0, tol);
        EXPECT_NEAR(out[1], 0.5, tol);
        EXPECT_NEAR(out[2], 1, tol);

        T s[5] = {0, T(0.3), T(0.5), T(0.8), T(1.3)};
        T square[5];
        vMRV_vSquareNorm(s, square, 5);
        // The output is 1 where a triangle rising from 0 to 1 at half a period reaches 0.5. Inputs
        // 0.3 and 1.3 give 0.6, hence 1; 0.8 gives 0.4, hence 0.
        EXPECT_EQ(vec(square, 5), (std::vector<T>{0, 1, 1, 0, 1}));

        // Triangle values 0.4, 0.6, 0.8: exponent 1 cuts at 0.5, exponent 2 at 0.5^(1/2).
        T b[3] = {T(0.2), T(0.3), T(0.4)};
        T one[3] = {1, 1, 1}, two[3] = {2, 2, 2};
        T pulse[3];
        vMRV_vSquareNormBiased(b, pulse, one, 3);
        EXPECT_EQ(vec(pulse, 3), (std::vector<T>{0, 1, 1}));
        vMRV_vSquareNormBiased(b, pulse, two, 3);
        EXPECT_EQ(vec(pulse, 3), (std::vector<T>{0, 0, 1}));
        // The aliased calls come last because each destroys an array: this one overwrites the
        // exponents, the next one the inputs.
        vMRV_vSquareNormBiased(b, two, two, 3); // the output is the exponent array
        EXPECT_EQ(vec(two, 3), (std::vector<T>{0, 0, 1}));
        vMRV_vSquareNormBiased(b, b, one, 3); // the output is the input
        EXPECT_EQ(vec(b, 3), (std::vector<T>{0, 1, 1}));

        T sx[3] = {0, T(0.5), 1};
        T sinc[3];
        // The input array doubles as work space: afterwards it holds πx, with 1 in place of a zero
        // so that the division is defined. A caller that still needs x must keep a copy.
        vMRV_vSincD(sx, sinc, 3);
        EXPECT_EQ(sinc[0], 1);
        EXPECT_NEAR(sinc[1], 2 / std::numbers::pi_v<T>, tol);
        EXPECT_NEAR(sinc[2], 0, tol);
        EXPECT_EQ(sx[0], 1);
        EXPECT_NEAR(sx[1], std::numbers::pi_v<T> / 2, tol);
        EXPECT_NEAR(sx[2], std::numbers::pi_v<T>, tol);
    }
};

TEST_P(VectorApiCompositeAnyType, LevelsAndPowers)
{
    levelsAndPowers<float>();
    levelsAndPowers<double>();
}

TEST_P(VectorApiCompositeAnyType, ButterworthAndLinkwitzRileyResponses)
{
    filterResponses<float>();
    filterResponses<double>();
}

TEST_P(VectorApiCompositeAnyType, WrappingAndFoldingAlsoInPlace)
{
    wrappingAndFolding<float>();
    wrappingAndFolding<double>();
}

TEST_P(VectorApiCompositeAnyType, PolarAndCartesianForms)
{
    polarForms<float>();
    polarForms<double>();
    // The fast variants are run in float only and as a round trip: the phase found for (0, -1) is
    // fed back and must reproduce the point.
    const float x[1] = {0}, y[1] = {-1};
    float mag[1], phase[1];
    vMRV_vCartToPolarFast(x, y, mag, phase, 1);
    EXPECT_EQ(mag[0], 1);
    float cx[1], cy[1];
    vMRV_vRectFast(mag, phase, cx, cy, 1);
    EXPECT_NEAR(cx[0], 0, 1e-6);
    EXPECT_NEAR(cy[0], -1, 1e-6);
}

TEST_P(VectorApiCompositeAnyType, PeriodicShapes)
{
    periodicShapes<float>();
    periodicShapes<double>();
}

TEST_P(VectorApiCompositeAnyType, SoftLimiterApproachesTheLimit)
{
    // Small inputs pass almost unchanged, 100 must stay strictly below the limit of 1, and a huge
    // negative input comes within 1e-8 of -1.
    const double a[3] = {0.01, 100, -1e9};
    double out[3];
    vMRV_vWaveshapeAtan(a, 1.0, out, 3);
    EXPECT_NEAR(out[0], 0.01, 1e-6);
    EXPECT_LT(out[1], 1);
    EXPECT_GT(out[1], 0.99);
    EXPECT_NEAR(out[2], -1, 1e-8);
}

TEST_P(VectorApiCompositeAnyType, WrapGreaterThanNegatesTheRangeItUses)
{
    double a[2] = {1, 5}, work[2];
    double threshold = 2, range = 10;
    vMRV_vWrapGreaterThan(a, &threshold, &range, work, 2);
    // With m = max(a, threshold), a becomes a - m and work becomes range + (a - m) - m. For a = 1,
    // m is 2, so a = -1 and work = 10 - 1 - 2 = 7; for a = 5, m is 5, giving 0 and 5.
    EXPECT_EQ(vec(a, 2), (std::vector<double>{-1, 0}));
    EXPECT_EQ(vec(work, 2), (std::vector<double>{7, 5}));
    // The range is passed by pointer and comes back negated, so a caller that reuses the variable
    // gets the opposite sign on every second call, as the float case below shows.
    EXPECT_EQ(range, -10);
    EXPECT_EQ(threshold, 2);

    float b[1] = {4}, w[1];
    float t = 0, r = 3;
    vMRV_vWrapGreaterThan(b, &t, &r, w, 1); // m = 4: a = 0, work = 3 - 4 = -1
    EXPECT_EQ(b[0], 0);
    EXPECT_EQ(w[0], -1);
    vMRV_vWrapGreaterThan(b, &t, &r, w, 1); // now with r = -3: m = 0, work = -3 + 0 - 0
    EXPECT_EQ(r, 3);
    EXPECT_EQ(w[0], -3);
}

MRV_INSTANTIATE_ON_EVERY_BACKEND(VectorApiCompositeAnyType);

// Loops of the library itself: no back-end involved.
TEST(VectorApiComposite, RunningMaximaKeepTheRunningValueAgainstNaN)
{
    const float a[4] = {1, 3, 2, 5};
    float out[4];
    vMRV_vRunningMax(a, out, 4, false);
    EXPECT_EQ(vec(out, 4), (std::vector<float>{1, 3, 3, 5}));
    // The flag runs the scan from the end: the last element, 5, is the largest and so fills every
    // position.
    vMRV_vRunningMax(a, out, 4, true);
    EXPECT_EQ(vec(out, 4), (std::vector<float>{5, 5, 5, 5}));

    const double m[2] = {-4, 1};
    double mag[2];
    vMRV_vRunningMaxMag(m, mag, 2, false);
    EXPECT_EQ(vec(mag, 2), (std::vector<double>{4, 4}));
    vMRV_vRunningMaxMag(m, mag, 2, true);
    // Scanning backwards starts from |1| = 1 and meets |-4| = 4 only at the first position.
    EXPECT_EQ(vec(mag, 2), (std::vector<double>{4, 1}));

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double withNaN[3] = {2, nan, 1};
    double r[3];
    vMRV_vRunningMax(withNaN, r, 3, false);
    // A comparison with NaN is false, so a later NaN never replaces the running value. For the
    // same reason a NaN in first place is never replaced by the 7 below.
    EXPECT_EQ(vec(r, 3), (std::vector<double>{2, 2, 2}));
    const double nanFirst[2] = {nan, 7};
    vMRV_vRunningMax(nanFirst, r, 2, false);
    EXPECT_TRUE(std::isnan(r[1]));

    double untouched[1] = {7};
    // Length 0 with the backward flag must return before touching anything; with an unsigned
    // count, n - 1 would wrap around to a huge index.
    vMRV_vRunningMax(m, untouched, 0, true);
    EXPECT_EQ(untouched[0], 7);

    double one[1] = {-3};
    vMRV_vRunningMaxMag(one, one, 1, true);
    EXPECT_EQ(one[0], 3);
}

TEST(VectorApiComposite, ScalarMinimumAndUndenormalize)
{
    const float a[3] = {1, 5, std::numeric_limits<float>::quiet_NaN()};
    float out[3];
    vMRV_vsMin(a, 3.0f, out, 3);
    // The NaN element yields the scalar 3, so the result holds no NaN even when the input does.
    EXPECT_EQ(vec(out, 3), (std::vector<float>{1, 3, 3}));

    // 1e-40 is below float's smallest normal value and becomes 0. Negative zero turns into
    // positive zero, which needs the signbit checks, as == treats both zeros alike.
    const float f[5] = {-0.0f, 1e-40f, 1, std::numeric_limits<float>::infinity(), -1.17549435e-38f};
    float u[5];
    vMRV_vUndenormalize(f, u, 5);
    EXPECT_EQ(u[0], 0);
    EXPECT_FALSE(std::signbit(u[0]));
    EXPECT_EQ(u[1], 0);
    EXPECT_FALSE(std::signbit(u[1]));
    EXPECT_EQ(u[2], 1);
    EXPECT_EQ(u[3], std::numeric_limits<float>::infinity());
    EXPECT_EQ(u[4], -1.17549435e-38f); // the smallest normal stays

    // -4e-310 is subnormal in double and loses its sign along with its value; NaN passes through.
    const double d[2] = {-4e-310, std::numeric_limits<double>::quiet_NaN()};
    double du[2];
    vMRV_vUndenormalize(d, du, 2);
    EXPECT_EQ(du[0], 0);
    EXPECT_FALSE(std::signbit(du[0]));
    EXPECT_TRUE(std::isnan(du[1]));
}

TEST(VectorApiComposite, CircularShiftRotatesRightAndRefusesTheSameArray)
{
    const float src[4] = {1, 2, 3, 4};
    float dst[4] = {9, 9, 9, 9};
    vMRV_vCircShift(src, 1, dst, 4);
    EXPECT_EQ(vec(dst, 4), (std::vector<float>{4, 1, 2, 3}));
    vMRV_vCircShift(src, 0, dst, 4);
    EXPECT_EQ(vec(dst, 4), (std::vector<float>{1, 2, 3, 4}));
    // Rotating four elements right by 3 is the same as rotating left by 1; a shift of 0 above is a
    // plain copy.
    vMRV_vCircShift(src, 3, dst, 4);
    EXPECT_EQ(vec(dst, 4), (std::vector<float>{2, 3, 4, 1}));

    // The shift is not reduced modulo the length: at 4 or more nothing is written, so 5 does not
    // act like 1 and the destination keeps its old contents.
    for (unsigned int shift : {4u, 5u, 1000u})
    {
        float untouched[4] = {9, 9, 9, 9};
        vMRV_vCircShift(src, shift, untouched, 4);
        EXPECT_EQ(vec(untouched, 4), (std::vector<float>{9, 9, 9, 9})) << "shift " << shift;
    }

    double same[3] = {1, 2, 3};
    // Caught by hand and not with EXPECT_THROW, so that the message text can be checked too.
    try
    {
        vMRV_vCircShift(same, 1, same, 3);
        ADD_FAILURE() << "no exception";
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ(e.what(), "Overlapping arrays in vMRV_vCircShift");
    }
    // The refusal must leave the array as it was, with no partial rotation.
    EXPECT_EQ(vec(same, 3), (std::vector<double>{1, 2, 3}));
}
