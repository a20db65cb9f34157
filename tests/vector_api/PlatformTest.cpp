// The platform-backed functions: argument orders, searches, queries, sums,
// tables, conversions, copies and fills.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

#include "ApiBackends.h"
#include "MRVVectorAPI.h"

using mrvtest::OnEveryBackend;

namespace
{
// A quiet NaN compares unequal to everything, itself included, which the query tests below depend
// on.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Copies a raw result for comparison as a whole vector. The unnamed namespace gives the helper
// internal linkage, so other test files can define one of the same name in the same program.
template <class T>
std::vector<T> vec(const T* p, unsigned int n)
{
    return std::vector<T>(p, p + n);
}
} // namespace

TEST(VectorApiPlatform, IndexSearchesReportFirstOrLastOccurrence)
{
    const double a[4] = {1, 3, 3, 2};
    double max = 0;
    // No search can return -9, so a call that failed to write the index would be noticed.
    int index = -9;
    vMRV_maxIndex(a, &max, &index, vMRV_Index_First, 4);
    EXPECT_EQ(max, 3);
    EXPECT_EQ(index, 1);
    // Any location other than First means the last occurrence: of the two 3s in the array, index 2
    // is reported instead of 1.
    for (int where : {1, 4})
    {
        vMRV_maxIndex(a, &max, &index, static_cast<vMRV_Index_Location>(where), 4);
        EXPECT_EQ(index, 2) << "location " << where;
    }

    const float m[4] = {-3, 1, 3, 0};
    float mag = 0;
    vMRV_maxMagIndex(m, &mag, &index, vMRV_Index_First, 4);
    // The result is the magnitude, 3, and not the signed element -3. Elements 0 and 2 tie in
    // magnitude, so the location argument decides between them.
    EXPECT_EQ(mag, 3);
    EXPECT_EQ(index, 0);
    vMRV_maxMagIndex(m, &mag, &index, vMRV_Index_Last, 4);
    EXPECT_EQ(index, 2);

    const float b[3] = {2, 1, 1};
    float min = 0;
    vMRV_minIndex(b, &min, &index, 3);
    EXPECT_EQ(min, 1);
    // The minimum search takes no location and reports the first of equal elements.
    EXPECT_EQ(index, 1);

    vMRV_maxIndex(a, &max, &index, vMRV_Index_Last, 1);
    EXPECT_EQ(index, 0);
    vMRV_maxIndex(a, &max, &index, vMRV_Index_Last, 0);
    EXPECT_EQ(index, 0);
}

TEST(VectorApiPlatform, QueriesTreatSignedZeroAsZeroAndNaNAsUnequal)
{
    // Negative zero equals zero under floating-point comparison although its bits differ, so a
    // bytewise test would give the wrong answer. The NaN sits at index 1 so that a length of 1
    // leaves it out.
    const double zeros[2] = {0, -0.0}, withNaN[2] = {0, kNaN};
    EXPECT_TRUE(vMRV_isZero(zeros, 2));
    EXPECT_FALSE(vMRV_isZero(withNaN, 2));
    // An empty range satisfies "all zero" and "all equal" and contains no NaN. The three
    // zero-length checks here fix those answers.
    EXPECT_TRUE(vMRV_isZero(withNaN, 0));
    EXPECT_TRUE(vMRV_equals(zeros, withNaN, 1));
    // An array holding a NaN is not equal even to itself, so equal pointers must not be taken as a
    // shortcut.
    EXPECT_FALSE(vMRV_equals(withNaN, withNaN, 2));
    EXPECT_TRUE(vMRV_equals(withNaN, withNaN, 0));
    EXPECT_TRUE(vMRV_containsNaN(withNaN, 2));
    EXPECT_FALSE(vMRV_containsNaN(withNaN, 1));
    EXPECT_FALSE(vMRV_containsNaN(withNaN, 0));
    const float one[2] = {0, 1};
    EXPECT_FALSE(vMRV_isZero(one, 2));
}

TEST(VectorApiPlatform, ReductionsOverSmallArrays)
{
    // The element of largest magnitude is negative, which separates maxMag (4) from max (2). The
    // sum is zero, so the mean is as well, while the squares add to 1 + 16 + 4 + 1 = 22.
    const float a[4] = {1, -4, 2, 1};
    float r = 0;
    vMRV_max(a, &r, 4);
    EXPECT_EQ(r, 2);
    vMRV_min(a, &r, 4);
    EXPECT_EQ(r, -4);
    vMRV_maxMag(a, &r, 4);
    EXPECT_EQ(r, 4);
    vMRV_sum(a, &r, 4);
    EXPECT_EQ(r, 0);
    vMRV_mean(a, &r, 4);
    EXPECT_EQ(r, 0);
    vMRV_rms(a, &r, 4);
    EXPECT_FLOAT_EQ(r, std::sqrt(22.0f / 4));
}

// The platform routines take some operands in surprising orders; each row
// checks the API's documented formula on values that tell the orders apart.
TEST(VectorApiPlatform, OperandOrdersFollowTheFormulas)
{
    // Swapped operands would give visibly different results: 8/2 is 4 but 2/8 is 0.25, and 8^2 is
    // 64 but 2^8 is 256.
    const double a[2] = {8, 2}, b[2] = {2, 3};
    double out[2];
    vMRV_vDiv(a, b, out, 2);
    EXPECT_EQ(vec(out, 2), (std::vector<double>{4, 2.0 / 3}));
    vMRV_vPow(a, b, out, 2);
    EXPECT_NEAR(out[0], 64, 1e-12);
    EXPECT_NEAR(out[1], 8, 1e-12);
    vMRV_vAtan2(a, b, out, 1);
    EXPECT_NEAR(out[0], std::atan2(8.0, 2.0), 1e-15);
    // The first operand carries the weight 0.25, giving 2 + 1.5 = 3.5; the opposite weighting
    // would give 6.5.
    vMRV_vsCrossfade(a, b, 0.25, out, 2); // a weighted by x
    EXPECT_EQ(out[0], 0.25 * 8 + 0.75 * 2);
    vMRV_vMulOneMinus(a, b, out, 2); // a·(1 − b)
    EXPECT_EQ(vec(out, 2), (std::vector<double>{-8, -4}));
    vMRV_vOneMinus(a, out, 2);
    EXPECT_EQ(vec(out, 2), (std::vector<double>{-7, -1}));
    vMRV_vAddsMul(a, b, 0.5, out, 2);
    // The sum is formed before scaling: (8 + 2) * 0.5 = 5 and (2 + 3) * 0.5 = 2.5.
    EXPECT_EQ(vec(out, 2), (std::vector<double>{5, 2.5}));
    vMRV_vsMulsAdd(a, 2.0, 1.0, out, 2);
    EXPECT_EQ(vec(out, 2), (std::vector<double>{17, 5}));
    // svDiv divides the scalar by the vector, 1/2, while vsDiv below divides the vector by the
    // scalar, 8/4.
    vMRV_svDiv(1.0, b, out, 1);
    EXPECT_EQ(out[0], 0.5);
    vMRV_vsDiv(a, 4.0, out, 2);
    EXPECT_EQ(vec(out, 2), (std::vector<double>{2, 0.5}));

    const float m[2] = {-3, 2}, s[2] = {1, -1};
    float o[2];
    vMRV_vCopySign(m, s, o, 2);
    // The magnitude comes from the first operand and the sign from the second, so -3 with a
    // positive partner becomes 3.
    EXPECT_EQ(vec(o, 2), (std::vector<float>{3, -2}));
    vMRV_vThreshSignedConst(m, 0.0f, 5.0f, o, 2);
    // Elements beyond the threshold are replaced by the constant with their own sign: -3 becomes
    // -5 and 2 becomes 5.
    EXPECT_EQ(vec(o, 2), (std::vector<float>{-5, 5}));
    vMRV_vDist(m, s, o, 1);
    EXPECT_FLOAT_EQ(o[0], std::sqrt(10.0f));
    vMRV_vMaxMag(m, s, o, 2);
    // The larger magnitude is returned without its sign, so -3 against 1 gives 3.
    EXPECT_EQ(vec(o, 2), (std::vector<float>{3, 2}));
}

TEST(VectorApiPlatform, ThresholdsAndClips)
{
    const float a[2] = {-1, 2};
    float out[2];
    // The flag chooses what replaces an element below the threshold: zero when true, the threshold
    // itself when false. The element 2 lies above it and passes unchanged in both cases.
    vMRV_vThreshold(a, 1.0f, out, 2, true);
    EXPECT_EQ(vec(out, 2), (std::vector<float>{0, 2}));
    vMRV_vThreshold(a, 1.0f, out, 2, false);
    EXPECT_EQ(vec(out, 2), (std::vector<float>{1, 2}));
    vMRV_vsMax(a, 1.0f, out, 2);
    EXPECT_EQ(vec(out, 2), (std::vector<float>{1, 2}));

    const double c[3] = {-3, 0.5, 2};
    double clipped[3];
    // The overload without bounds clips to the range from -1 to 1.
    vMRV_vClip(c, clipped, 3);
    EXPECT_EQ(vec(clipped, 3), (std::vector<double>{-1, 0.5, 1}));
    vMRV_vClip(c, 0.0, 1.0, clipped, 3);
    EXPECT_EQ(vec(clipped, 3), (std::vector<double>{0, 0.5, 1}));

    const double f[2] = {-2.75, 3.25};
    // The fraction keeps the sign of its input because the integer part is cut towards zero: -2.75
    // gives -0.75, where subtracting the floor would give 0.25.
    vMRV_vFrac(f, clipped, 2);
    EXPECT_EQ(vec(clipped, 2), (std::vector<double>{-0.75, 0.25}));
    vMRV_vClipWrapI(f, clipped, 2);
    EXPECT_EQ(vec(clipped, 2), (std::vector<double>{-0.75, 0.25}));
}

TEST(VectorApiPlatform, RunningAndSlidingSums)
{
    const float a[3] = {5, 1, 2};
    float out[3];
    // This sum begins at zero and leaves out the first input: the 5 never appears, and the later
    // outputs are 1 and 1 + 2. The scale multiplies the accumulated steps, so a factor of 2 gives
    // 2 and 6.
    vMRV_vRunningSum(a, 1.0f, out, 3);
    EXPECT_EQ(vec(out, 3), (std::vector<float>{0, 1, 3}));
    vMRV_vRunningSum(a, 2.0f, out, 3);
    EXPECT_EQ(vec(out, 3), (std::vector<float>{0, 2, 6}));

    double inclusive[3] = {5, 1, 2};
    // Unlike vRunningSum, this in-place form includes the first element: 5, 5 + 1, 5 + 1 + 2.
    vMRV_vrsumMod(inclusive, 3);
    EXPECT_EQ(vec(inclusive, 3), (std::vector<double>{5, 6, 8}));

    // Below two elements there is nothing to accumulate, and a[1] is never touched.
    double shortRun[2] = {4, 99};
    vMRV_vrsumMod(shortRun, 1);
    EXPECT_EQ(vec(shortRun, 2), (std::vector<double>{4, 99}));

    const double w[4] = {1, 2, 3, 4};
    double sums[2];
    // Two outputs with a window of three read 2 + 3 - 1 = 4 inputs: 1 + 2 + 3 = 6 and 2 + 3 + 4 =
    // 9. A caller must provide that many.
    vMRV_vSlideWinSum(w, sums, 2, 3);
    EXPECT_EQ(vec(sums, 2), (std::vector<double>{6, 9}));
}

TEST(VectorApiPlatform, RampsAndLinearSpacing)
{
    double out[5];
    // Both ends of the range are included, so five points give four steps of 0.25.
    vMRV_vLinSpace(out, MRVRange<double>{0, 1}, 5);
    EXPECT_EQ(vec(out, 5), (std::vector<double>{0, 0.25, 0.5, 0.75, 1}));
    double single[1] = {-1};
    // With a single point there are n - 1 = 0 steps, so no step can be derived by division; the
    // result must be the start of the range.
    vMRV_vLinSpace(single, MRVRange<double>{2, 3}, 1);
    EXPECT_EQ(single[0], 2);
    float ramp[3];
    vMRV_vRamp(1.0f, -0.5f, ramp, 3);
    EXPECT_EQ(vec(ramp, 3), (std::vector<float>{1, 0.5, 0}));
}

TEST(VectorApiPlatform, InterpolationKindsAndTheUnsupportedType)
{
    const float table[4] = {0, 1, 4, 9}; // x²: the quadratic form is exact on it
    const float position[2] = {1.5f, 2.25f};
    float out[2] = {-7, -7};
    // Type 0 is linear: position 1.5 lies halfway between 1 and 4 and gives 2.5, and position 2.25
    // gives 4 + 0.25 * 5 = 5.25. Type 1 is quadratic and returns the squares themselves, 2.25 and
    // 5.0625.
    vMRV_vInterp(table, position, out, 2, 0);
    EXPECT_EQ(vec(out, 2), (std::vector<float>{2.5f, 5.25f}));
    vMRV_vInterp(table, position, out, 2, 1);
    EXPECT_FLOAT_EQ(out[0], 2.25f);
    EXPECT_FLOAT_EQ(out[1], 5.0625f);

    // The -7 markers show, after both attempts, that an unsupported type is rejected before any
    // output is written.
    double dout[2] = {-7, -7};
    const double dtable[3] = {0, 1, 4}, dposition[2] = {0.5, 1.5};
    for (int type : {2, -1})
    {
        try
        {
            vMRV_vInterp(dtable, dposition, dout, 2, type);
            ADD_FAILURE() << "type " << type << " did not throw";
        }
        catch (const std::runtime_error& e)
        {
            EXPECT_STREQ(e.what(), "vMRV_vInterp: Unsupported Type");
        }
    }
    EXPECT_EQ(vec(dout, 2), (std::vector<double>{-7, -7}));
}

TEST(VectorApiPlatform, ConversionsRoundAsAsked)
{
    const float a[3] = {-1.7f, 2.5f, 3.5f};
    int i[3];
    vMRV_vCopy(a, i, 3, vMRV_RoundingMode_Truncate);
    EXPECT_EQ(vec(i, 3), (std::vector<int>{-1, 2, 3}));
    vMRV_vCopy(a, i, 3, vMRV_RoundingMode_Nearest);
    // Nearest sends ties to the even integer, so 2.5 goes to 2 but 3.5 goes to 4. Truncation above
    // simply drops the fraction, giving -1 for -1.7.
    EXPECT_EQ(vec(i, 3), (std::vector<int>{-2, 2, 4}));
    // For an unknown mode the expected value is that of rounding to nearest, -2, and not the
    // truncated -1.
    vMRV_vCopy(a, i, 3, static_cast<vMRV_RoundingMode>(9));
    EXPECT_EQ(i[0], -2);

    // The second value lies outside the range of short. The conversions below pass a count of 1
    // and so do not reach it.
    const double d[2] = {-1.7, 40000.4};
    short s[2];
    vMRV_vCopy(d, s, 1, vMRV_RoundingMode_Truncate);
    EXPECT_EQ(s[0], -1);
    vMRV_vCopy(d, s, 1, vMRV_RoundingMode_Nearest);
    EXPECT_EQ(s[0], -2);

    const short shorts[2] = {-32768, 7};
    float f[2];
    vMRV_vCopy(shorts, f, 2);
    EXPECT_EQ(vec(f, 2), (std::vector<float>{-32768, 7}));

    const int ints[4] = {1, 2, 3, 4};
    double strided[2];
    // Each stride follows its array. A source stride of 2 picks elements 0 and 2, and the
    // destination is filled without gaps.
    vMRV_vCopy(ints, 2, strided, 1, 2);
    EXPECT_EQ(vec(strided, 2), (std::vector<double>{1, 3}));
    int back[2];
    vMRV_vCopy(strided, 1, back, 1, 2);
    EXPECT_EQ(vec(back, 2), (std::vector<int>{1, 3}));

    double wide[1];
    const float narrow[1] = {0.1f};
    vMRV_vCopy(narrow, wide, 1);
    // Widening is exact, so the result is the float's value and not the double nearest to 0.1.
    // Narrowing it again therefore restores the same float.
    EXPECT_EQ(wide[0], double(0.1f));
    float again[1];
    vMRV_vCopy(wide, again, 1);
    EXPECT_EQ(again[0], 0.1f);
}

TEST(VectorApiPlatform, CopiesMovesClearsAndFills)
{
    float src[4] = {1, 2, 3, 4}, dst[4] = {};
    vMRV_vCopy(src, 2u, dst, 1u, 2);
    EXPECT_EQ(vec(dst, 2), (std::vector<float>{1, 3}));
    // Source and destination overlap by two elements. A plain ascending copy would read elements
    // it had just overwritten and spread the first 1 over the whole array.
    vMRV_vMove(src, src + 1, 3); // overlapping
    EXPECT_EQ(vec(src, 4), (std::vector<float>{1, 1, 2, 3}));
    // The stride comes before the count, so elements 0 and 2 are cleared and those between them
    // are kept.
    vMRV_vClr(src, 2, 2);
    EXPECT_EQ(vec(src, 4), (std::vector<float>{0, 1, 0, 3}));

    // The value has a bit above the low 32, so a copy that moved only half of each 64-bit element
    // would lose it.
    unsigned long big[2] = {1ul << 40, 3}, bigCopy[2] = {};
    vMRV_vCopy(big, bigCopy, 2);
    EXPECT_EQ(bigCopy[0], 1ul << 40);

    char text[3] = {'a', 'b', 'c'};
    // A count of zero must leave the buffer untouched.
    vMRV_vFill(text, 'x', 0);
    EXPECT_EQ(text[0], 'a');
    vMRV_vFill(text, 'x', 2);
    EXPECT_EQ(std::string(text, 3), "xxc");

    int ints[3] = {1, 1, 1};
    vMRV_vFill(ints, -5, 2);
    EXPECT_EQ(vec(ints, 3), (std::vector<int>{-5, -5, 1}));
    short shorts[2];
    vMRV_vFill(shorts, short(-3), 2);
    EXPECT_EQ(shorts[1], -3);
    unsigned int us[2];
    vMRV_vFill(us, 7u, 2);
    EXPECT_EQ(us[1], 7u);
    vMRV_vClr(us, 2);
    EXPECT_EQ(us[0], 0u);

    const int a[2] = {1, 2}, b[2] = {10, 20};
    int sum[2];
    vMRV_vAdd(a, b, sum, 2);
    EXPECT_EQ(vec(sum, 2), (std::vector<int>{11, 22}));
}

TEST(VectorApiPlatform, ComplexHelpersAndReversal)
{
    const double re[2] = {3, 0}, im[2] = {4, -2};
    double mag[2];
    vMRV_zvAbs(re, im, mag, 2);
    EXPECT_EQ(vec(mag, 2), (std::vector<double>{5, 2}));
    MRVComplex<double> z[2];
    vMRV_vRealToComplex(re, im, z, 2);
    EXPECT_EQ(z[1].real, 0);
    EXPECT_EQ(z[1].imag, -2);

    const float aRe[1] = {1}, aIm[1] = {2}, bRe[1] = {3}, bIm[1] = {4};
    float oRe[1], oIm[1];
    vMRV_zvMul(aRe, aIm, bRe, bIm, oRe, oIm, 1);
    EXPECT_EQ(oRe[0], -5);
    EXPECT_EQ(oIm[0], 10);

    float r[3] = {1, 2, 3};
    vMRV_vReverse(r, 3);
    EXPECT_EQ(vec(r, 3), (std::vector<float>{3, 2, 1}));

    // A negative filter stride from the last tap convolves.
    const float signal[4] = {1, 2, 3, 4}, filter[2] = {1, 10};
    float conv[3];
    vMRV_vConv(signal, 1, filter + 1, -1, conv, 1, 3, 2);
    EXPECT_EQ(vec(conv, 3), (std::vector<float>{12, 23, 34}));
}

class VectorApiPlatformOnBackends : public OnEveryBackend
{
};

TEST_P(VectorApiPlatformOnBackends, HannWindowStandardAndUnityGain)
{
    double w[4];
    // The window is periodic: it divides the turn by n, not n - 1, so it peaks at index 2 and does
    // not return to zero at the end. Unity gain doubles each value, making the mean (0 + 1 + 2 +
    // 1) / 4 = 1.
    vMRV_vHann(w, 4, vMRV_vHann_Standard);
    EXPECT_NEAR(w[0], 0, 1e-15);
    EXPECT_NEAR(w[1], 0.5, 1e-15);
    EXPECT_NEAR(w[2], 1, 1e-15);
    EXPECT_NEAR(w[3], 0.5, 1e-15);
    float u[4];
    vMRV_vHann(u, 4, vMRV_vHann_UnityGain);
    EXPECT_NEAR(u[0], 0, 1e-6);
    EXPECT_NEAR(u[1], 1, 1e-6);
    EXPECT_NEAR(u[2], 2, 1e-6);
    EXPECT_NEAR(u[3], 1, 1e-6);
}

TEST_P(VectorApiPlatformOnBackends, ScaleMapsOneRangeOntoAnotherInPlace)
{
    float a[3] = {0, 5, 10};
    // Input and output are the same array. The middle of the source range, 5, maps to the middle
    // of the target range, 0.
    vMRV_vScale(a, MRVRange<float>{0, 10}, a, MRVRange<float>{-1, 1}, 3);
    EXPECT_EQ(vec(a, 3), (std::vector<float>{-1, 0, 1}));
    const double d[2] = {2, 4};
    double out[2];
    vMRV_vScale(d, MRVRange<double>{2, 4}, out, MRVRange<double>{10, 20}, 2);
    EXPECT_EQ(vec(out, 2), (std::vector<double>{10, 20}));
}

template <class T>
void checkTableLookup()
{
    // The value range 0 to 1 is spread over table positions 0 to 3, so 0.5 lands at position 1.5
    // and interpolates to 15. The inputs -1 and 2 map to positions -3 and 6, outside the table:
    // vTabi holds the end values 0 and 30, while vTabiExtrp continues the end slope to -30 and 60.
    // The input 1 falls exactly on the last entry.
    const T table[4] = {0, 10, 20, 30};
    const T x[4] = {T(0.5), T(-1), T(2), T(1)};
    T out[4];
    vMRV_vTabi(x, MRVRange<T>{0, 1}, MRVRange<T>{0, 3}, table, 4, out, 4);
    EXPECT_EQ(vec(out, 4), (std::vector<T>{15, 0, 30, 30}));
    vMRV_vTabiExtrp(x, MRVRange<T>{0, 1}, MRVRange<T>{0, 3}, table, 4, out, 4);
    EXPECT_EQ(vec(out, 4), (std::vector<T>{15, -30, 60, 30}));
}

TEST_P(VectorApiPlatformOnBackends, TableLookupMapsTheValueRangeOntoTheTable)
{
    checkTableLookup<float>();
    checkTableLookup<double>();
}

// Runs the window, scaling and table tests on the back-ends; the plain TEST cases above do not
// depend on it.
MRV_INSTANTIATE_ON_EVERY_BACKEND(VectorApiPlatformOnBackends);
