// Element-wise routines against their formulas, evaluated in the same
// precision: out of place and in place, with strides 1, 2 and −1, guards
// around every output.

#include "Accelerate.h"
#include "StridedArray.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

using mrvtest::pick;
using mrvtest::same;
using mrvtest::StridedArray;

namespace
{
// The run signature has no room for scalars, so routines that take them are wrapped in lambdas
// that supply their addresses. The model computes the expected element in T itself, not in a wider
// type.
template <typename T>
struct UnaryCase
{
    const char* name;
    std::function<void(const T*, vDSP_Stride, T*, vDSP_Stride, vDSP_Length)> run;
    std::function<T(T)> model;
};

// The model takes its arguments in the order of the routine's input vectors, whatever their roles;
// a new entry must keep that order.
template <typename T>
struct BinaryCase
{
    const char* name;
    std::function<void(const T*, vDSP_Stride, const T*, vDSP_Stride, T*, vDSP_Stride, vDSP_Length)> run;
    std::function<T(T, T)> model;
};

// Scalars are passed by address; these are their values in the tables.
template <typename T>
struct Scalars
{
    // The weight 0.3 has no exact binary form, but routine and model both use the value rounded to
    // T, so they start from the same number.
    static constexpr T divisor = T(-0.75), scale = T(2), offset = T(-1), low = T(-1), high = T(2.5),
                       threshold = T(0.25), weight = T(0.3), constant = T(1.5);
};

// Builds the table for one precision; pick selects between the float and the double routine, so
// each row is written once.
template <typename T>
std::vector<UnaryCase<T>> unaryCases()
{
    using S = Scalars<T>;
    // Static storage lets the lambdas name these without a capture, and keeps the addresses passed
    // to the routines valid after the table is returned.
    static const T divisor = S::divisor, scale = S::scale, offset = S::offset, low = S::low, high = S::high,
                   threshold = S::threshold;
    std::vector<UnaryCase<T>> cases = {
        {"vabs", pick<T>(vDSP_vabs, vDSP_vabsD), [](T a) { return std::fabs(a); }},
        {"vneg", pick<T>(vDSP_vneg, vDSP_vnegD), [](T a) { return -a; }},
        {"vfrac", pick<T>(vDSP_vfrac, vDSP_vfracD), [](T a) { return a - std::trunc(a); }},
        {"vsadd",
         [](const T* a, vDSP_Stride ia, T* c, vDSP_Stride ic, vDSP_Length n)
         { pick<T>(vDSP_vsadd, vDSP_vsaddD)(a, ia, &offset, c, ic, n); },
         [](T a) { return a + offset; }},
        {"vsdiv",
         [](const T* a, vDSP_Stride ia, T* c, vDSP_Stride ic, vDSP_Length n)
         { pick<T>(vDSP_vsdiv, vDSP_vsdivD)(a, ia, &divisor, c, ic, n); },
         [](T a) { return a / divisor; }},
        {"vsmsa",
         [](const T* a, vDSP_Stride ia, T* c, vDSP_Stride ic, vDSP_Length n)
         { pick<T>(vDSP_vsmsa, vDSP_vsmsaD)(a, ia, &scale, &offset, c, ic, n); },
         [](T a) { return a * scale + offset; }},
        {"vclip",
         [](const T* a, vDSP_Stride ia, T* c, vDSP_Stride ic, vDSP_Length n)
         { pick<T>(vDSP_vclip, vDSP_vclipD)(a, ia, &low, &high, c, ic, n); },
         [](T a) { return a < low ? low : (a > high ? high : a); }},
        {"vthres",
         [](const T* a, vDSP_Stride ia, T* c, vDSP_Stride ic, vDSP_Length n)
         { pick<T>(vDSP_vthres, vDSP_vthresD)(a, ia, &threshold, c, ic, n); },
         [](T a) { return a >= threshold ? a : T(0); }},
        {"vthr",
         [](const T* a, vDSP_Stride ia, T* c, vDSP_Stride ic, vDSP_Length n)
         { pick<T>(vDSP_vthr, vDSP_vthrD)(a, ia, &threshold, c, ic, n); },
         [](T a) { return a >= threshold ? a : threshold; }},
    };
    // This row calls the float routine directly. For double the branch is discarded at compile
    // time, since its lambda could not be stored in a case that passes double pointers.
    if constexpr (std::is_same_v<T, float>)
    {
        static const float constant = S::constant;
        cases.push_back({"vthrsc",
                         [](const float* a, vDSP_Stride ia, float* c, vDSP_Stride ic, vDSP_Length n)
                         { vDSP_vthrsc(a, ia, &threshold, &constant, c, ic, n); },
                         [](float a) { return a >= threshold ? constant : -constant; }});
    }
    return cases;
}

template <typename T>
std::vector<BinaryCase<T>> binaryCases()
{
    using S = Scalars<T>;
    // Static for the same reason as in unaryCases(): the lambdas outlive this call and take these
    // addresses.
    static const T scale = S::scale, weight = S::weight;
    return {
        {"vadd", pick<T>(vDSP_vadd, vDSP_vaddD), [](T a, T b) { return a + b; }},
        // The subtrahend and the divisor are the FIRST vector.
        {"vsub", pick<T>(vDSP_vsub, vDSP_vsubD), [](T subtrahend, T a) { return a - subtrahend; }},
        {"vdiv", pick<T>(vDSP_vdiv, vDSP_vdivD), [](T divisor, T a) { return a / divisor; }},
        {"vmax", pick<T>(vDSP_vmax, vDSP_vmaxD), [](T a, T b) { return a > b ? a : b; }},
        {"vmin", pick<T>(vDSP_vmin, vDSP_vminD), [](T a, T b) { return a < b ? a : b; }},
        {"vmaxmg", pick<T>(vDSP_vmaxmg, vDSP_vmaxmgD), [](T a, T b) { return std::max(std::fabs(a), std::fabs(b)); }},
        {"vdist", pick<T>(vDSP_vdist, vDSP_vdistD), [](T a, T b) { return std::sqrt(a * a + b * b); }},
        {"vasm",
         [](const T* a, vDSP_Stride ia, const T* b, vDSP_Stride ib, T* c, vDSP_Stride ic, vDSP_Length n)
         { pick<T>(vDSP_vasm, vDSP_vasmD)(a, ia, b, ib, &scale, c, ic, n); },
         [](T a, T b) { return (a + b) * scale; }},
        // A + S·(B − A): weight 0 gives the first vector.
        {"vintb",
         [](const T* a, vDSP_Stride ia, const T* b, vDSP_Stride ib, T* c, vDSP_Stride ic, vDSP_Length n)
         { pick<T>(vDSP_vintb, vDSP_vintbD)(a, ia, b, ib, &weight, c, ic, n); },
         [](T a, T b) { return a + weight * (b - a); }},
    };
}

struct Strides
{
    vDSP_Stride in, out;
};
// The unequal pairs expose a routine that applies one stride to both sides, and {2, -1} also makes
// input and output run in opposite directions.
constexpr Strides kStrides[] = {{1, 1}, {2, 1}, {1, 2}, {-1, -1}, {2, -1}};

// Holds no state; it only gives the typed tests a name to be instantiated on.
template <typename T>
class ArithmeticTest : public ::testing::Test
{
};
using Precisions = ::testing::Types<float, double>;
// Every TYPED_TEST of this suite runs once for float and once for double, with TypeParam naming
// the precision.
TYPED_TEST_SUITE(ArithmeticTest, Precisions);
} // namespace

TYPED_TEST(ArithmeticTest, UnaryRoutinesFollowTheirFormulas)
{
    using T = TypeParam;
    const std::vector<T> values = mrvtest::testValues<T>();
    for (const UnaryCase<T>& c : unaryCases<T>())
    {
        for (Strides s : kStrides)
        {
            SCOPED_TRACE(testing::Message() << c.name << " strides " << s.in << ", " << s.out);
            // The arrays are rebuilt for each stride pair, so no earlier result can satisfy a
            // check. Each one is passed with the stride it was built with, and out[k] is the k-th
            // logical element whatever the memory order.
            StridedArray<T> a(values, s.in), out(values.size(), s.out);
            c.run(a.data(), s.in, out.data(), s.out, values.size());
            for (std::size_t k = 0; k < values.size(); ++k)
                EXPECT_PRED2(same<T>, out[k], c.model(values[k])) << "element " << k << " of " << values[k];
            EXPECT_TRUE(out.guardsIntact());
            // Vector equality fails on any NaN, so testValues() must not contain one; NaN has its
            // own tests below.
            EXPECT_EQ(a.values(), values) << "input modified";
        }
        // Input and output share one buffer and one stride here, so each result lands on the
        // element it was computed from.
        for (vDSP_Stride stride : {1, 2})
        {
            SCOPED_TRACE(testing::Message() << c.name << " in place, stride " << stride);
            StridedArray<T> a(values, stride);
            c.run(a.data(), stride, a.data(), stride, values.size());
            // The expected value comes from the untouched values vector, because a now holds
            // results.
            for (std::size_t k = 0; k < values.size(); ++k)
                EXPECT_PRED2(same<T>, a[k], c.model(values[k])) << "element " << k;
            EXPECT_TRUE(a.guardsIntact());
        }
    }
}

TYPED_TEST(ArithmeticTest, BinaryRoutinesFollowTheirFormulas)
{
    using T = TypeParam;
    const std::vector<T> first = mrvtest::testValues<T>();
    // Reversing the list pairs each value with a different one in most positions, so a mixed-up
    // operand is likely to show.
    std::vector<T> second(first.rbegin(), first.rend());
    // Negative zero compares equal to T(0), so it is replaced as well. The vector goes in first,
    // where vdiv takes its divisor.
    std::replace(second.begin(), second.end(), T(0), T(3)); // keep divisions finite
    for (const BinaryCase<T>& c : binaryCases<T>())
    {
        for (Strides s : kStrides)
        {
            SCOPED_TRACE(testing::Message() << c.name << " strides " << s.in << ", " << s.out);
            // The second input uses the negated stride, so the two inputs are walked in opposite
            // directions: for {2, -1} the strides are 2 for a, -2 for b and -1 for the output.
            StridedArray<T> a(second, s.in), b(first, -s.in), out(first.size(), s.out);
            c.run(a.data(), s.in, b.data(), -s.in, out.data(), s.out, first.size());
            for (std::size_t k = 0; k < first.size(); ++k)
                EXPECT_PRED2(same<T>, out[k], c.model(second[k], first[k])) << "element " << k;
            EXPECT_TRUE(out.guardsIntact());
        }
        // In place on either input.
        for (int target : {0, 1})
        {
            // Both inputs are built afresh for each target, since the pass before overwrote one of
            // them.
            SCOPED_TRACE(testing::Message() << c.name << " in place on input " << target);
            StridedArray<T> a(second, 1), b(first, 1);
            T* out = target == 0 ? a.data() : b.data();
            c.run(a.data(), 1, b.data(), 1, out, 1, first.size());
            // Compared against second and first rather than a and b, one of which has been
            // replaced by the output.
            for (std::size_t k = 0; k < first.size(); ++k)
                EXPECT_PRED2(same<T>, out[k], c.model(second[k], first[k])) << "element " << k;
        }
    }
}

// D = A·B − C, used with C = A for a·(1 − b) = −(a·b − a).
TYPED_TEST(ArithmeticTest, MultiplySubtract)
{
    using T = TypeParam;
    const std::vector<T> a = mrvtest::testValues<T>();
    std::vector<T> b(a.rbegin(), a.rend()), d(a.size());
    // The same pointer serves as A and C, the aliasing that the formula above this test describes.
    // The output d is separate, so a stays valid for the check.
    pick<T>(vDSP_vmsb, vDSP_vmsbD)(a.data(), 1, b.data(), 1, a.data(), 1, d.data(), 1, a.size());
    for (std::size_t k = 0; k < a.size(); ++k)
        EXPECT_PRED2(same<T>, d[k], a[k] * b[k] - a[k]);
    // Four different strides, one per operand, so exchanging any two would read or write the wrong
    // elements. C is b this time, which separates a·b − b from the a·b − a checked before.
    StridedArray<T> sa(a, 2), sb(b, -1), sc(b, 1), sd(a.size(), -2);
    pick<T>(vDSP_vmsb, vDSP_vmsbD)(sa.data(), 2, sb.data(), -1, sc.data(), 1, sd.data(), -2, a.size());
    for (std::size_t k = 0; k < a.size(); ++k)
        EXPECT_PRED2(same<T>, sd[k], a[k] * b[k] - b[k]);
    EXPECT_TRUE(sd.guardsIntact());
}

// The argument-order traps on concrete numbers.
TYPED_TEST(ArithmeticTest, ArgumentOrderTraps)
{
    using T = TypeParam;
    // With the divisor first, 8 / 2 gives 4; the reverse order would give 0.25. The same arrays
    // then serve vsub, where 8 − 2 gives 6 and 8 − (−8) gives 16.
    const T divisors[] = {2, 4, -8}, dividends[] = {8, 8, 8};
    T out[3];
    pick<T>(vDSP_vdiv, vDSP_vdivD)(divisors, 1, dividends, 1, out, 1, 3);
    EXPECT_EQ(out[0], T(4));
    EXPECT_EQ(out[1], T(2));
    EXPECT_EQ(out[2], T(-1));
    pick<T>(vDSP_vsub, vDSP_vsubD)(divisors, 1, dividends, 1, out, 1, 3);
    EXPECT_EQ(out[0], T(6));
    EXPECT_EQ(out[2], T(16));

    // "w·a + (1 − w)·b" is vintb(b, a, w): weight 1 gives the second vector.
    const T a[] = {10, 20}, b[] = {0, -20};
    // At w = 0.25 the routine computes 0 + 0.25·(10 − 0) = 2.5 and −20 + 0.25·(20 + 20) = −10.
    // Every intermediate value is exact in both precisions, so the differently arranged formula
    // below can be compared with plain equality.
    for (T w : {T(0), T(1), T(0.25)})
    {
        pick<T>(vDSP_vintb, vDSP_vintbD)(b, 1, a, 1, &w, out, 1, 2);
        EXPECT_EQ(out[0], w * a[0] + (1 - w) * b[0]);
        EXPECT_EQ(out[1], w * a[1] + (1 - w) * b[1]);
    }

    // Scaling by −1 and adding 1 turns 0.25 into 0.75, 1 into 0 and −3 into 4.
    const T minusOne = -1, one = 1, x[] = {0.25, 1, -3};
    pick<T>(vDSP_vsmsa, vDSP_vsmsaD)(x, 1, &minusOne, &one, out, 1, 3); // 1 − x
    EXPECT_EQ(out[0], T(0.75));
    EXPECT_EQ(out[1], T(0));
    EXPECT_EQ(out[2], T(4));
}

// Threshold with signed constant: equal to the threshold gives +C, NaN gives
// −C, and −C of C = 0 is −0.
TEST(ArithmeticRules, SignedThresholdConstant)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // One input for each case: above the threshold, equal to it, just below it, unordered and far
    // below.
    const float a[] = {1, 0.5f, 0.49f, nan, -5};
    const float t = 0.5f;
    float out[5];
    // Zero must come last, because the sign check after the loop reads what the final pass left in
    // out.
    for (float c : {2.0f, 0.0f})
    {
        vDSP_vthrsc(a, 1, &t, &c, out, 1, 5);
        EXPECT_PRED2(same<float>, out[0], c);
        EXPECT_PRED2(same<float>, out[1], c);
        EXPECT_PRED2(same<float>, out[2], -c);
        EXPECT_PRED2(same<float>, out[3], -c);
        EXPECT_PRED2(same<float>, out[4], -c);
    }
    // Ordinary equality treats −0 and 0 as equal, so only the sign bit can tell them apart.
    EXPECT_TRUE(std::signbit(out[2])); // −0 for C = 0
}

// Clip passes NaN; thresholds send it to their "below" value.
TEST(ArithmeticRules, NotANumber)
{
    // Every comparison with NaN is false. A clip that tests a < lo and a > hi therefore keeps it,
    // while a test of a >= t fails and selects the other value: the threshold for vthr, zero for
    // vthres.
    const double nan = std::numeric_limits<double>::quiet_NaN(), lo = -1, hi = 1, t = 0.5;
    double out;
    vDSP_vclipD(&nan, 1, &lo, &hi, &out, 1, 1);
    EXPECT_TRUE(std::isnan(out));
    vDSP_vthrD(&nan, 1, &t, &out, 1, 1);
    EXPECT_EQ(out, t);
    vDSP_vthresD(&nan, 1, &t, &out, 1, 1);
    EXPECT_EQ(out, 0.0);
}

TEST(ArithmeticRules, IntegerAdd)
{
    // 2147483600 + 47 is exactly the largest int, so the sum reaches the limit without
    // overflowing.
    const int a[] = {1, -2, 2147483600, 7}, b[] = {10, 2, 47, -7};
    int c[4];
    vDSP_vaddi(a, 1, b, 1, c, 1, 4);
    EXPECT_EQ(c[0], 11);
    EXPECT_EQ(c[1], 0);
    EXPECT_EQ(c[2], 2147483647);
    EXPECT_EQ(c[3], 0);
    // In vDSP a negative stride starts at the pointer given, so the caller passes the last
    // element. The sums are 1 − 7 = −6 and again 2147483647.
    vDSP_vaddi(a, 2, b + 3, -1, c, 1, 2); // a[0] + b[3], a[2] + b[2]
    EXPECT_EQ(c[0], -6);
    EXPECT_EQ(c[1], 2147483647);
}
