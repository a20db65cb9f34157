// Known values for the element-wise family, independent of the model: the
// fused and unfused roundings, block-versus-tail crossfades, IEEE special
// cases and the integer conversions.

#include <gtest/gtest.h>
#include <xmmintrin.h>

#include <cmath>
#include <limits>
#include <vector>

#include "BackendFixtures.h"
#include "TestData.h"

using namespace mrvtest;

namespace
{
// Runs each test once per back-end. Where fusing changes a result, GetParam().fused picks the
// expected value.
class ElementwiseGolden : public PerBackend
{
};

// Exactly, p*p is 1 + 2^-11 + 2^-24. Floats just above 1 are 2^-23 apart, so the last term is half
// a step and is lost on rounding. That lost 2^-24 is what a fused step keeps.
const float p = 1.0f + 0x1p-12f, q = 1.0f + 0x1p-11f; // p*p rounds to q, a tie broken to even
// The same idea in double: pd*pd is qd + 2^-54, a quarter of the 2^-52 spacing, so it rounds down
// to qd without a tie.
const double pd = 1.0 + 0x1p-27, qd = 1.0 + 0x1p-26;

// Each call cancels p*p against its rounded value q. Rounding the product first leaves 0, while a
// fused step leaves the error 2^-24.
TEST_P(ElementwiseGolden, FusedStepsKeepTheProductsRoundingError)
{
    const bool fused = GetParam().fused;
    float a[1] = {p}, b[1] = {p}, c[1] = {-q}, d[1] = {p}, o[1];
    simd->vMulAdd(a, b, c, o, 1);
    EXPECT_EQ(o[0], fused ? 0x1p-24f : 0.0f) << "vMulAdd";
    const float qq[1] = {q};
    simd->vMulSub(a, b, qq, o, 1);
    EXPECT_EQ(o[0], fused ? 0x1p-24f : 0.0f) << "vMulSub";
    simd->vsMulAdd(a, p, c, o, 1);
    EXPECT_EQ(o[0], fused ? 0x1p-24f : 0.0f) << "vsMulAdd";
    simd->vsMulsAdd(a, p, -q, o, 1);
    EXPECT_EQ(o[0], fused ? 0x1p-24f : 0.0f) << "vsMulsAdd";
    // With two products, the sign tells which one is fused. Here the first, -p*p, stays exact and
    // the second is rounded to q, leaving -2^-24; fusing the second instead would give +2^-24.
    const float negP[1] = {-p};
    simd->vMulMulAdd(a, negP, b, d, o, 1);
    EXPECT_EQ(o[0], fused ? -0x1p-24f : 0.0f) << "vMulMulAdd";
    simd->vMulMulSub(a, b, b, d, o, 1);
    EXPECT_EQ(o[0], fused ? 0x1p-24f : 0.0f) << "vMulMulSub";
    simd->vsMulsMulAdd(a, p, b, -p, o, 1);
    EXPECT_EQ(o[0], fused ? 0x1p-24f : 0.0f) << "vsMulsMulAdd";

    double ad[1] = {pd}, cd[1] = {-qd}, od[1];
    simd->vMulAdd(ad, ad, cd, od, 1);
    EXPECT_EQ(od[0], fused ? 0x1p-54 : 0.0) << "vMulAdd double";
    const double negPd[1] = {-pd};
    simd->vMulMulAdd(ad, negPd, ad, ad, od, 1);
    EXPECT_EQ(od[0], fused ? -0x1p-54 : 0.0) << "vMulMulAdd double";
}

TEST_P(ElementwiseGolden, SumRoundsBeforeTheProduct)
{
    // 1 + 2^-24 is a tie that rounds to 1, so the result is exactly 3. Without that rounding the
    // product would be 3 + 3*2^-24, which rounds up to the next float.
    const float a[1] = {1.0f}, b[1] = {0x1p-24f}, c[1] = {3.0f};
    float o[1];
    simd->vAddMul(a, b, c, o, 1);
    EXPECT_EQ(o[0], 3.0f);
}

// Fused back-ends: blocks give the float just below 1.2, the tail the float nearest 1.2.
TEST_P(ElementwiseGolden, CrossfadeBlocksAndTailGroupDifferently)
{
    if (!GetParam().fused)
        GTEST_SKIP() << "the values are those of the fused groupings";
    // With 17 elements, indexes 0 to 15 fall in blocks and index 16 in the tail. All inputs are
    // equal, so any difference comes from the grouping alone.
    std::vector<float> a(17, 3.0f), b(17, 1.0f), x(17, 0.1f), o(17);
    simd->vCrossfade(a.data(), b.data(), x.data(), o.data(), 17);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(o[size_t(i)], std::nextafter(1.2f, 0.0f)) << i;
    EXPECT_EQ(o[16], 1.2f);

    // For double, 8 elements are in blocks and the ninth is the tail; the ideal value is 1 + 2*0.3
    // = 1.6.
    std::vector<double> ad(9, 3.0), bd(9, 1.0), xd(9, 0.3), od(9);
    simd->vCrossfade(ad.data(), bd.data(), xd.data(), od.data(), 9);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(od[size_t(i)], std::nextafter(1.6, 0.0)) << i;
    EXPECT_EQ(od[8], 1.6);
}

TEST_P(ElementwiseGolden, CrossfadeEndpoints)
{
    std::vector<float> a(21), b(21), zero(21, 0.0f), o(21);
    for (int i = 0; i < 21; ++i)
        a[size_t(i)] = float(i) * 0.37f - 2.0f, b[size_t(i)] = float(i) * 1.3f + 0.1f;
    simd->vCrossfade(a.data(), b.data(), zero.data(), o.data(), 21);
    for (int i = 0; i < 21; ++i)
        EXPECT_EQ(o[size_t(i)], b[size_t(i)]) << "x = 0 gives b";
    // The difference 2^-30 - 1 rounds to -1, and adding b = 1 then gives 0, so the tiny a is lost.
    const float tinyA[1] = {0x1p-30f}, one[1] = {1.0f};
    simd->vCrossfade(tinyA, one, one, o.data(), 1);
    EXPECT_EQ(o[0], 0.0f) << "x = 1 need not give a";
}

TEST_P(ElementwiseGolden, MidSideCodesAndOverflowsBeforeHalving)
{
    // Coding gives mid (1+3)/2 = 2 and side (1-3)/2 = -1. Decoding adds and subtracts without
    // halving: 2-1 = 1 and 2+1 = 3.
    const float l[2] = {1, 3}, r[2] = {3, 1};
    float m[2], s[2];
    simd->vMidSide(l, r, m, s, 2, true);
    EXPECT_EQ(m[0], 2.0f);
    EXPECT_EQ(s[0], -1.0f);
    float back1[2], back2[2];
    simd->vMidSide(m, s, back1, back2, 2, false);
    EXPECT_EQ(back1[0], 1.0f);
    EXPECT_EQ(back2[0], 3.0f);
    // max + max becomes infinity before the halving could bring it back into range; the side is an
    // exact +0.
    const double big[1] = {std::numeric_limits<double>::max()};
    double o1[1], o2[1];
    simd->vMidSide(big, big, o1, o2, 1, true);
    EXPECT_EQ(o1[0], std::numeric_limits<double>::infinity());
    EXPECT_TRUE(sameBits(o2[0], 0.0));
}

TEST_P(ElementwiseGolden, SignBitsAndRounding)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Zeros of both signs are included because == cannot tell them apart, hence the sameBits
    // checks. The last value, 2^24 + 2, is a whole number that floor must leave unchanged.
    const float in[8] = {-0.0f, 0.0f, -0.5f, 2.7f, -1.25f, 3.0f, INFINITY, 0x1p24f + 2};
    float o[8];
    simd->vAbs(in, o, 1);
    EXPECT_TRUE(sameBits(o[0], 0.0f));
    simd->vNeg(in + 1, o, 1);
    EXPECT_TRUE(sameBits(o[0], -0.0f));
    const float three[1] = {3.0f};
    simd->vCopySign(three, in, o, 1);
    EXPECT_EQ(o[0], -3.0f);
    // Negation must flip the sign bit alone, even on a NaN, whose other bits have to survive.
    const float nans[1] = {-nan};
    simd->vNeg(nans, o, 1);
    EXPECT_TRUE(sameBits(o[0], nan));

    simd->vFloor(in, o, 8);
    const float floors[8] = {-0.0f, 0.0f, -1.0f, 2.0f, -2.0f, 3.0f, INFINITY, 0x1p24f + 2};
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(sameBits(o[i], floors[i])) << "vFloor " << in[i];
    simd->vFrac(in, o, 8);
    // Fraction here is x minus x truncated toward zero, so -1.25 gives -0.25, not 0.75, and -0.0
    // gives +0.0. Infinity minus infinity is NaN, which is checked separately because its exact
    // bits are not fixed here.
    const float fracs[7] = {0.0f, 0.0f, -0.5f, 2.7f - 2.0f, -0.25f, 0.0f, nan};
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(sameBits(o[i], fracs[i])) << "vFrac " << in[i];
    EXPECT_TRUE(std::isnan(o[6]));
    EXPECT_TRUE(sameBits(o[7], 0.0f));
}

TEST_P(ElementwiseGolden, DivisionsFollowIEEE)
{
    const double in[3] = {0.0, -0.0, INFINITY};
    double o[3];
    simd->vRec(in, o, 3);
    EXPECT_EQ(o[0], INFINITY);
    EXPECT_EQ(o[1], -INFINITY);
    EXPECT_TRUE(sameBits(o[2], 0.0));
    const double num[3] = {1.0, -1.0, 0.0};
    simd->vsDiv(num, 0.0, o, 3);
    EXPECT_EQ(o[0], INFINITY);
    EXPECT_EQ(o[1], -INFINITY);
    EXPECT_TRUE(std::isnan(o[2]));
}

TEST_P(ElementwiseGolden, FlushToZeroAppliesToReciprocals)
{
    struct Restore
    {
        unsigned csr = _mm_getcsr();
        ~Restore() { _mm_setcsr(csr); }
    } restore;
    // 1/2^127 is 2^-127, below the smallest normal float 2^-126, so flush-to-zero must turn it
    // into +0. The odd length of 19 covers blocks and tail.
    std::vector<float> in(19, 0x1p127f), o(19);
    simd->setDAZFTZ(true);
    simd->vRec(in.data(), o.data(), 19);
    for (float v : o)
        EXPECT_TRUE(sameBits(v, 0.0f));
}

TEST_P(ElementwiseGolden, FillAndClearWriteExactBits)
{
    // A quiet NaN with a payload: a NaN never equals itself, so only a bit comparison can show
    // that it was copied intact.
    uint32_t nanBits = 0x7FC0BEEF;
    float nan;
    std::memcpy(&nan, &nanBits, 4);
    std::vector<float> a(37, 1.0f);
    simd->vFill(a.data(), nan, 37);
    for (float v : a)
        EXPECT_TRUE(sameBits(v, nan));
    std::vector<double> d(37, -1.0);
    simd->vClr(d.data(), 37);
    for (double v : d)
        EXPECT_TRUE(sameBits(v, 0.0));
    // With a count of 0 the pointer must not be touched, so null is allowed.
    simd->vClr(static_cast<double*>(nullptr), 0);
    simd->vFill(static_cast<float*>(nullptr), 1.0f, 0);
}

TEST_P(ElementwiseGolden, IntegerEdgeCases)
{
    // 3.5 and -3.5 truncate toward zero to 3 and -3. 1000000 * 3000 does not fit an int and gives
    // INT32_MIN. 16777217 needs 25 bits, so it becomes 16777216 as a float but stays exact as a
    // double.
    const int a[4] = {7, -7, 1000000, 16777217};
    const float bf[4] = {0.5f, 0.5f, 3000.0f, 1.0f};
    const double bd[4] = {0.5, 0.5, 3000.0, 1.0};
    int o[4];
    simd->vMul(a, bf, o, 4);
    EXPECT_EQ(o[0], 3);
    EXPECT_EQ(o[1], -3);
    EXPECT_EQ(o[2], INT32_MIN);
    EXPECT_EQ(o[3], 16777216);
    simd->vMul(a, bd, o, 4);
    EXPECT_EQ(o[2], INT32_MIN);
    EXPECT_EQ(o[3], 16777217);
    // Integer results wrap modulo 2^32: INT32_MAX + 1 gives INT32_MIN, 65536 * 65536 = 2^32 gives
    // 0, and INT32_MIN * -1 gives INT32_MIN again.
    const int big[2] = {INT32_MAX, 65536};
    simd->vsAdd(big, 1, o, 1);
    EXPECT_EQ(o[0], INT32_MIN);
    simd->vsMul(big + 1, 65536, o, 1);
    EXPECT_EQ(o[0], 0);
    const int minInt[1] = {INT32_MIN};
    simd->vsMul(minInt, -1, o, 1);
    EXPECT_EQ(o[0], INT32_MIN);
}

MRV_INSTANTIATE_PER_BACKEND(ElementwiseGolden);
} // namespace
