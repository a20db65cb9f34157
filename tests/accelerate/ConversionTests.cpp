// Conversions (with the chosen rounding, tie and saturation rules), split
// complex routines and the BLAS strided copies.

#include "Accelerate.h"
#include "StridedArray.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

using mrvtest::pick;
using mrvtest::StridedArray;

namespace
{
// An empty fixture; the precision under test arrives as TypeParam.
template <typename T>
class ConversionTest : public ::testing::Test
{
};
using Precisions = ::testing::Types<float, double>;
TYPED_TEST_SUITE(ConversionTest, Precisions);

// Inputs are stored as double and narrowed to T by the test, so a new row must have the same
// expected integers after rounding to float.
struct RoundingCase
{
    double in;
    int truncated, nearest;
};
// Nearest rounds exact halves to even; out-of-range values saturate (±inf
// included) and NaN gives 0.
constexpr double kInf = std::numeric_limits<double>::infinity();
// The halves tell the tie rules apart: 0.5, 1.5, 2.5 and 3.5 go to 0, 2, 2 and 4, where rounding
// away from zero would give 1, 2, 3 and 4. Truncation moves toward zero, so −2.7 gives −2.
const RoundingCase kRounding[] = {
    {0.0, 0, 0},     {-0.0, 0, 0},    {0.4, 0, 0},     {0.5, 0, 0},    {0.6, 0, 1},     {1.5, 1, 2},
    {2.5, 2, 2},     {3.5, 3, 4},     {-0.5, 0, 0},    {-1.5, -1, -2}, {-2.5, -2, -2},  {-2.7, -2, -3},
    {7.999, 7, 8},   {-7.001, -7, -7}, {1e10, INT_MAX, INT_MAX}, {-1e10, INT_MIN, INT_MIN},
    {kInf, INT_MAX, INT_MAX}, {-kInf, INT_MIN, INT_MIN},
};
} // namespace

TYPED_TEST(ConversionTest, ToInt32TruncatesOrRoundsHalfToEvenAndSaturates)
{
    using T = TypeParam;
    for (vDSP_Stride stride : {1, 2, -1})
    {
        std::vector<T> in;
        for (const RoundingCase& c : kRounding)
            in.push_back(T(c.in));
        // Appended after the table rows so that back() finds its result; the loop over kRounding
        // stops just before it.
        in.push_back(std::numeric_limits<T>::quiet_NaN());
        StridedArray<T> a(in, stride);
        std::vector<int> truncated(in.size()), nearest(in.size());
        // Only the input is strided. The outputs are contiguous, so index k matches the table row
        // for every stride, including −1.
        pick<T>(vDSP_vfix32, vDSP_vfix32D)(a.data(), stride, truncated.data(), 1, in.size());
        pick<T>(vDSP_vfixr32, vDSP_vfixr32D)(a.data(), stride, nearest.data(), 1, in.size());
        for (std::size_t k = 0; k < std::size(kRounding); ++k)
        {
            EXPECT_EQ(truncated[k], kRounding[k].truncated) << kRounding[k].in;
            EXPECT_EQ(nearest[k], kRounding[k].nearest) << kRounding[k].in;
        }
        EXPECT_EQ(truncated.back(), 0) << "NaN";
        EXPECT_EQ(nearest.back(), 0) << "NaN";
    }
    // The largest values below the limit still convert exactly.
    const T big = std::is_same_v<T, float> ? T(2147483520.0) : T(2147483646.5);
    int out;
    pick<T>(vDSP_vfixr32, vDSP_vfixr32D)(&big, 1, &out, 1, 1);
    EXPECT_EQ(out, (std::is_same_v<T, float> ? 2147483520 : 2147483646));
}

TYPED_TEST(ConversionTest, ToInt16SaturatesAtShortLimits)
{
    using T = TypeParam;
    // Values on both sides of each limit: 32767.4 rounds to 32767 within range, while 32767.6
    // would round to 32768 and is held at 32767. On the negative side −32768.6 would become −32769
    // and is held at −32768.
    const std::vector<T> in = {T(32766.5), T(32767.4), T(32767.6), T(40000), T(-32768.4), T(-32768.6), T(-1e9),
                               T(-3.5), T(4.5), std::numeric_limits<T>::quiet_NaN()};
    std::vector<short> truncated(in.size()), nearest(in.size());
    StridedArray<short> stridedOut(in.size(), -2);
    pick<T>(vDSP_vfix16, vDSP_vfix16D)(in.data(), 1, truncated.data(), 1, in.size());
    pick<T>(vDSP_vfixr16, vDSP_vfixr16D)(in.data(), 1, stridedOut.data(), -2, in.size());
    // Brings the backward, gapped output into logical order, so it can be compared with a plain
    // list like the truncated one.
    nearest = stridedOut.values();
    EXPECT_EQ(truncated, (std::vector<short>{32766, 32767, 32767, 32767, -32768, -32768, -32768, -3, 4, 0}));
    // Differs from the truncated list only at −3.5, a tie that goes to the even −4; 32766.5 and
    // 4.5 are ties whose even neighbour is also the truncated value.
    EXPECT_EQ(nearest, (std::vector<short>{32766, 32767, 32767, 32767, -32768, -32768, -32768, -4, 4, 0}));
    EXPECT_TRUE(stridedOut.guardsIntact());
}

TYPED_TEST(ConversionTest, FromInt32)
{
    using T = TypeParam;
    // 16777217 is 2^24 + 1, the first positive integer a float cannot hold; it becomes 16777216.
    // INT_MAX also rounds in float, to 2^31. The expected values use the same conversion to T, so
    // both precisions share one check.
    const std::vector<int> in = {0, -1, 7, INT_MAX, INT_MIN, 16777217};
    StridedArray<T> out(in.size(), 2);
    pick<T>(vDSP_vflt32, vDSP_vflt32D)(in.data(), 1, out.data(), 2, in.size());
    for (std::size_t k = 0; k < in.size(); ++k)
        EXPECT_EQ(out[k], T(in[k]));
    EXPECT_TRUE(out.guardsIntact());
}

TEST(ConversionRules, BetweenPrecisions)
{
    // In turn: a value that must be rounded, one beyond the float range that becomes infinite, a
    // difference from 1 too small for float, and one just above the largest float.
    const double wide[] = {0.1, -1e40, 1.0 + 1e-12, 3.4028235e38};
    float narrow[4];
    vDSP_vdpsp(wide, 1, narrow, 1, 4);
    EXPECT_EQ(narrow[0], 0.1f);
    EXPECT_EQ(narrow[1], -std::numeric_limits<float>::infinity());
    EXPECT_EQ(narrow[2], 1.0f);
    EXPECT_EQ(narrow[3], std::numeric_limits<float>::max()); // rounds to nearest, not up
    // Widening is exact, so the result is the rounded 0.1f as a double, not the original 0.1.
    double back[4];
    vDSP_vspdp(narrow, 1, back, 1, 4);
    EXPECT_EQ(back[0], double(0.1f));
}

// Complex product, conjugated for −1 only; in place on either input.
TEST(ComplexRules, SplitMultiply)
{
    // The first pair is (1 + 2i)(3 − i) = 5 + 5i; with the first factor conjugated, (1 − 2i)(3 −
    // i) = 1 − 7i. All parts are exact in float, so plain equality is enough.
    float ar[] = {1, 0, 2}, ai[] = {2, 1, -1}, br[] = {3, 0, 0.5f}, bi[] = {-1, 1, 4};
    float cr[3], ci[3];
    DSPSplitComplex a{ar, ai}, b{br, bi}, c{cr, ci};
    vDSP_zvmul(&a, 1, &b, 1, &c, 1, 3, 1);
    const float plainRe[] = {5, -1, 5}, plainIm[] = {5, 0, 7.5f};
    for (int k = 0; k < 3; ++k)
    {
        EXPECT_EQ(cr[k], plainRe[k]);
        EXPECT_EQ(ci[k], plainIm[k]);
    }
    vDSP_zvmul(&a, 1, &b, 1, &c, 1, 3, -1); // conj(a)·b
    const float conjRe[] = {1, 1, -3}, conjIm[] = {-7, 0, 8.5f};
    for (int k = 0; k < 3; ++k)
    {
        EXPECT_EQ(cr[k], conjRe[k]);
        EXPECT_EQ(ci[k], conjIm[k]);
    }
    // Must stay last, since it overwrites the first input. Both parts have to be read before
    // either is written: storing the real part 5 over ar[0] too early would make the imaginary
    // part 5·(−1) + 2·3 = 1 instead of 5. A flag of 0 gives the plain product too.
    vDSP_zvmul(&a, 1, &b, 1, &a, 1, 3, 0);
    for (int k = 0; k < 3; ++k)
    {
        EXPECT_EQ(ar[k], plainRe[k]);
        EXPECT_EQ(ai[k], plainIm[k]);
    }
}

TYPED_TEST(ConversionTest, MagnitudeAndInterleaving)
{
    using T = TypeParam;
    using Split = std::conditional_t<std::is_same_v<T, float>, DSPSplitComplex, DSPDoubleSplitComplex>;
    using Pair = std::conditional_t<std::is_same_v<T, float>, DSPComplex, DSPDoubleComplex>;
    // Pythagorean triples such as 3, 4, 5 and 5, 12, 13 keep the square roots whole and the
    // comparison exact.
    std::vector<T> re = {3, -5, 0, 1}, im = {4, 12, -2, 0};
    Split z{re.data(), im.data()};
    std::vector<T> magnitude(4);
    pick<T>(vDSP_zvabs, vDSP_zvabsD)(&z, 1, magnitude.data(), 1, 4);
    EXPECT_EQ(magnitude, (std::vector<T>{5, 13, 2, 1}));

    // A real signal read as pairs: even samples to the real part, odd to the imaginary part.
    const std::vector<T> signal = {1, 2, 3, 4, 5, 6, 7, 8};
    std::vector<T> r(4), i(4);
    Split split{r.data(), i.data()};
    // The stride of the interleaved side counts scalars, so 2 means adjacent pairs, while the
    // split side counts its own elements. The length counts pairs: 4 for 8 samples.
    pick<T>(vDSP_ctoz, vDSP_ctozD)(reinterpret_cast<const Pair*>(signal.data()), 2, &split, 1, 4);
    EXPECT_EQ(r, (std::vector<T>{1, 3, 5, 7}));
    EXPECT_EQ(i, (std::vector<T>{2, 4, 6, 8}));
    std::vector<T> back(8);
    pick<T>(vDSP_ztoc, vDSP_ztocD)(&split, 1, reinterpret_cast<Pair*>(back.data()), 2, 4);
    EXPECT_EQ(back, signal);

    // Every other pair (IC = 4) and every other split element (IZ = 2).
    std::vector<T> sparse(8, T(-1));
    pick<T>(vDSP_ztoc, vDSP_ztocD)(&split, 2, reinterpret_cast<Pair*>(sparse.data()), 4, 2);
    EXPECT_EQ(sparse, (std::vector<T>{1, 2, -1, -1, 5, 6, -1, -1}));
    // Pairs 0 and 2 of the signal go to split elements 0 and 2; elements 1 and 3 keep what the
    // full split stored.
    pick<T>(vDSP_ctoz, vDSP_ctozD)(reinterpret_cast<const Pair*>(signal.data()), 4, &split, 2, 2);
    EXPECT_EQ(r, (std::vector<T>{1, 3, 5, 7}));
    EXPECT_EQ(i, (std::vector<T>{2, 4, 6, 8}));
}

// BLAS increments: a negative one walks its vector from the far end.
TEST(BlasRules, StridedCopies)
{
    const float x[] = {1, 2, 3, 4, 5, 6};
    float y[6] = {};
    cblas_scopy(3, x, 2, y, 1);
    EXPECT_EQ(std::vector<float>(y, y + 3), (std::vector<float>{1, 3, 5}));
    // With three elements and increment −2, writing starts at y[4] and moves down: 1 to y[4], 2 to
    // y[2], 3 to y[0]. The 3 in y[1] is left from the copy before.
    cblas_scopy(3, x, 1, y, -2);
    EXPECT_EQ(std::vector<float>(y, y + 6), (std::vector<float>{3, 3, 2, 0, 1, 0}));
    const double xd[] = {1, 2, 3};
    double yd[3] = {9, 9, 9};
    // The pointer stays at the start of the array, unlike a vDSP call with a negative stride; BLAS
    // itself begins at xd[2].
    cblas_dcopy(3, xd, -1, yd, 1);
    EXPECT_EQ(std::vector<double>(yd, yd + 3), (std::vector<double>{3, 2, 1}));
    // A zero or negative count copies nothing. Any copy would have put 1 into yd[0], which still
    // holds 3.
    cblas_dcopy(0, xd, 1, yd, 1);
    cblas_dcopy(-4, xd, 1, yd, 1);
    EXPECT_EQ(yd[0], 3.0);
}
