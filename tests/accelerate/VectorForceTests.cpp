// vForce-like functions: results within tolerance of long-double references,
// in place and out of place, and the exact rules (argument order, rounding of
// halves, output order).

#include "Accelerate.h"
#include "Reference.h"
#include "StridedArray.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

using mrvtest::pick;

namespace
{
// One row of the element-function table. run takes the output, the input and a pointer to the
// count, a shape shared by all the listed routines, so one loop can drive every row.
template <typename T>
struct ElementCase
{
    const char* name;
    void (*run)(T*, const T*, const int*);
    std::function<long double(long double)> model;
    T low, high; // input range
};

template <typename T>
std::vector<ElementCase<T>> elementCases()
{
    // The ranges keep the results finite: log and rsqrt start at 1e-6 because they diverge at 0,
    // while sqrt may start at 0 itself. exp stops at 30, where the result is about 1.07e13, well
    // within float.
    return {
        {"sin", pick<T>(vvsinf, vvsin), [](long double x) { return std::sin(x); }, T(-20), T(20)},
        {"cos", pick<T>(vvcosf, vvcos), [](long double x) { return std::cos(x); }, T(-20), T(20)},
        {"atan", pick<T>(vvatanf, vvatan), [](long double x) { return std::atan(x); }, T(-50), T(50)},
        {"exp", pick<T>(vvexpf, vvexp), [](long double x) { return std::exp(x); }, T(-30), T(30)},
        {"log", pick<T>(vvlogf, vvlog), [](long double x) { return std::log(x); }, T(1e-6), T(1e6)},
        {"sqrt", pick<T>(vvsqrtf, vvsqrt), [](long double x) { return std::sqrt(x); }, T(0), T(1e6)},
        {"rsqrt", pick<T>(vvrsqrtf, vvrsqrt), [](long double x) { return 1 / std::sqrt(x); }, T(1e-6), T(1e6)},
        {"floor", pick<T>(vvfloorf, vvfloor), [](long double x) { return std::floor(x); }, T(-100), T(100)},
    };
}

// Roughly 3.4 machine epsilons for float and 4.5 for double.
template <typename T>
constexpr long double tolerance = std::is_same_v<T, float> ? 4e-7L : 1e-15L;

// Relative error, absolute near zero.
template <typename T>
void expectClose(T got, long double want, const char* name, T x)
{
    // The floor of 1 sets where the bound turns absolute: for float, a result near 100 may be off
    // by 4e-5, but one near 0.001 by 4e-7. A NaN result fails, since its comparison is false.
    const long double scale = std::max(1.0L, std::fabs(want));
    EXPECT_LE(std::fabs(got - want) / scale, tolerance<T>) << name << "(" << x << ")";
}

// The fixture holds no state; it only carries the element type, so each typed test runs once for
// float and once for double.
template <typename T>
class VectorForceTest : public ::testing::Test
{
};
using Precisions = ::testing::Types<float, double>;
TYPED_TEST_SUITE(VectorForceTest, Precisions);
} // namespace

TYPED_TEST(VectorForceTest, ElementFunctionsInAndOutOfPlace)
{
    using T = TypeParam;
    for (const ElementCase<T>& c : elementCases<T>())
    {
        // An odd length such as 101 cannot divide evenly into vectors of 2, 4 or 8, so a remainder
        // is exercised too. The fixed seed makes a failure repeatable.
        const std::vector<T> x = mrvtest::randomSignal<T>(101, 3, c.low, c.high);
        const int n = int(x.size());
        std::vector<T> y(x.size() + 1, T(-7));
        c.run(y.data(), x.data(), &n);
        // The copy is overwritten while x stays whole, because the model below still needs the
        // original inputs.
        std::vector<T> inPlace = x;
        c.run(inPlace.data(), inPlace.data(), &n);
        for (std::size_t k = 0; k < x.size(); ++k)
        {
            expectClose(y[k], c.model(x[k]), c.name, x[k]);
            EXPECT_EQ(inPlace[k], y[k]) << c.name;
        }
        EXPECT_EQ(y.back(), T(-7)) << c.name << " wrote past n";
    }
}

// Sines first, cosines second; in place on the input through either output.
TYPED_TEST(VectorForceTest, SineCosineOrder)
{
    using T = TypeParam;
    const std::vector<T> x = mrvtest::randomSignal<T>(33, 5, T(-10), T(10));
    const int n = int(x.size());
    std::vector<T> s(x.size()), c(x.size());
    pick<T>(vvsincosf, vvsincos)(s.data(), c.data(), x.data(), &n);
    // s2 and c3 start as copies of x and serve as both input and output. A routine that stored the
    // sine and then read its input again for the cosine would put cos(sin x) in c2.
    std::vector<T> s2 = x, c2(x.size()), c3 = x, s3(x.size());
    pick<T>(vvsincosf, vvsincos)(s2.data(), c2.data(), s2.data(), &n);
    pick<T>(vvsincosf, vvsincos)(s3.data(), c3.data(), c3.data(), &n);
    for (std::size_t k = 0; k < x.size(); ++k)
    {
        expectClose(s[k], std::sin((long double)x[k]), "sin", x[k]);
        expectClose(c[k], std::cos((long double)x[k]), "cos", x[k]);
        EXPECT_EQ(s2[k], s[k]);
        EXPECT_EQ(c2[k], c[k]);
        EXPECT_EQ(s3[k], s[k]);
        EXPECT_EQ(c3[k], c[k]);
    }
}

// Two-input functions and their argument order: atan2(y first, x),
// pow(exponent first, base), copysign(magnitude, sign).
TYPED_TEST(VectorForceTest, TwoInputArgumentOrder)
{
    using T = TypeParam;
    // The pairs are chosen so that swapped arguments show: atan2(1, 0) is π/2, but atan2(0, 1) is
    // 0.
    const T first[] = {1, -1, 2, 0.5};
    const T second[] = {0, -1, 3, 4};
    const int n = 4;
    T out[4];

    pick<T>(vvatan2f, vvatan2)(out, first, second, &n); // y, x
    for (int k = 0; k < n; ++k)
        expectClose(out[k], std::atan2((long double)first[k], (long double)second[k]), "atan2", first[k]);
    expectClose(out[0], std::numbers::pi_v<long double> / 2, "atan2(1, 0)", T(1));

    // Swapped arguments would give 2^3 = 8 instead of 9, and 0.5^4 = 0.0625 instead of 2. The pair
    // (-1, -1) reads the same either way and covers a negative base with an integer exponent.
    pick<T>(vvpowf, vvpow)(out, first, second, &n); // exponent, base
    expectClose(out[2], 9.0L, "pow: 3^2", T(2));
    expectClose(out[3], 2.0L, "pow: 4^0.5", T(0.5));
    expectClose(out[1], -1.0L, "pow: (-1)^-1", T(-1));

    pick<T>(vvcopysignf, vvcopysign)(out, second, first, &n); // magnitude, sign
    EXPECT_EQ(out[1], T(-1));
    EXPECT_EQ(out[2], T(3));
    // With the roles exchanged, element 0 takes magnitude 1 and the sign of +0, giving 1; the
    // previous order would give 0 there.
    pick<T>(vvcopysignf, vvcopysign)(out, first, second, &n);
    EXPECT_EQ(out[1], T(-1));
    EXPECT_EQ(out[0], T(1));

    // In place on the second input.
    T base[] = {2, 3, 10, 4};
    const T exponent[] = {3, 2, -1, 0.5};
    // base is both second input and output, so each element must be read before its result is
    // stored: 2^3 = 8 and 10^-1 = 0.1.
    pick<T>(vvpowf, vvpow)(base, exponent, base, &n);
    expectClose(base[0], 8.0L, "pow in place", T(3));
    expectClose(base[2], 0.1L, "pow in place", T(-1));
}

// Nearest integer value with halves to even: 3 → wraps to −1 in the
// folding code, 0.25 → 0; the mode-independent rule also for big values.
TYPED_TEST(VectorForceTest, NearestIntegerRoundsHalvesToEven)
{
    using T = TypeParam;
    // 1e15 and infinity lie outside the range of a 32-bit integer, so rounding through such a
    // conversion would fail here.
    const std::vector<T> x = {0.5, 1.5, 2.5, -0.5, -1.5, -2.5, 0.25, 0.75, -0.75, 3, -0.0, 1e15,
                              T(8388609.5), std::numeric_limits<T>::infinity()};
    // Float has a spacing of 1 above 2^23, so 8388609.5 already becomes 8388610 when converted;
    // double keeps the half and must round it to the same even value.
    const std::vector<T> want = {0, 2, 2, -0.0, -2, -2, 0, 1, -1, 3, -0.0, 1e15,
                                 T(8388610),
                                 std::numeric_limits<T>::infinity()};
    std::vector<T> y = x;
    const int n = int(x.size());
    pick<T>(vvnintf, vvnint)(y.data(), y.data(), &n);
    // same also compares the sign of zero, so -0.5 must give -0.0; plain equality would accept +0.
    for (std::size_t k = 0; k < x.size(); ++k)
        EXPECT_PRED2(mrvtest::same<T>, y[k], want[k]) << x[k];
    // Folding: 3·0.5 = 1.5 → 2, so 3 wraps to 3 − 2·2 = −1.
    const T wrap = T(1.5);
    T r;
    const int one = 1;
    pick<T>(vvnintf, vvnint)(&r, &wrap, &one);
    EXPECT_EQ(T(3) - 2 * r, T(-1));
}

TEST(VectorForceRules, CountZeroOrNegativeDoesNothing)
{
    // If even one element were processed, y would become e, about 2.718, instead of staying 5.
    float y = 5, x = 1;
    const int zero = 0, negative = -3;
    vvexpf(&y, &x, &zero);
    vvexpf(&y, &x, &negative);
    EXPECT_EQ(y, 5.0f);
}
