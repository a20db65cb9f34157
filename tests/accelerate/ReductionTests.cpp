// Reductions and searches: values, empty inputs, strides, and the index rule
// (first occurrence in scan order, reported as a signed strided offset).

#include "Accelerate.h"
#include "StridedArray.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using mrvtest::pick;
using mrvtest::StridedArray;

namespace
{
template <typename T>
class ReductionTest : public ::testing::Test
{
};
using Precisions = ::testing::Types<float, double>;
TYPED_TEST_SUITE(ReductionTest, Precisions);
} // namespace

TYPED_TEST(ReductionTest, ValuesWithEveryStride)
{
    using T = TypeParam;
    const std::vector<T> v = {3, -7, 7, 2, -7, 0.5, 1};
    for (vDSP_Stride stride : {1, 2, -1})
    {
        SCOPED_TRACE(testing::Message() << "stride " << stride);
        StridedArray<T> a(v, stride);
        T r;
        pick<T>(vDSP_maxv, vDSP_maxvD)(a.data(), stride, &r, v.size());
        EXPECT_EQ(r, T(7));
        pick<T>(vDSP_minv, vDSP_minvD)(a.data(), stride, &r, v.size());
        EXPECT_EQ(r, T(-7));
        pick<T>(vDSP_maxmgv, vDSP_maxmgvD)(a.data(), stride, &r, v.size());
        EXPECT_EQ(r, T(7));
        pick<T>(vDSP_sve, vDSP_sveD)(a.data(), stride, &r, v.size());
        EXPECT_EQ(r, T(-0.5));
        pick<T>(vDSP_meanv, vDSP_meanvD)(a.data(), stride, &r, v.size());
        EXPECT_EQ(r, T(-0.5 / 7));
        pick<T>(vDSP_rmsqv, vDSP_rmsqvD)(a.data(), stride, &r, v.size());
        EXPECT_NEAR(r, std::sqrt((9 + 49 + 49 + 4 + 49 + 0.25 + 1) / 7.0), 1e-6);
    }
}

// N = 0: max −inf, min +inf, magnitude 0, mean 0, rms 0, sum 0; searches give offset 0.
TYPED_TEST(ReductionTest, EmptyInputs)
{
    using T = TypeParam;
    const T inf = std::numeric_limits<T>::infinity();
    const T* none = nullptr;
    T r = 99;
    vDSP_Stride i = 99;
    pick<T>(vDSP_maxv, vDSP_maxvD)(none, 1, &r, 0);
    EXPECT_EQ(r, -inf);
    pick<T>(vDSP_minv, vDSP_minvD)(none, 1, &r, 0);
    EXPECT_EQ(r, inf);
    pick<T>(vDSP_maxmgv, vDSP_maxmgvD)(none, 1, &r, 0);
    EXPECT_EQ(r, T(0));
    pick<T>(vDSP_meanv, vDSP_meanvD)(none, 1, &r, 0);
    EXPECT_EQ(r, T(0));
    pick<T>(vDSP_rmsqv, vDSP_rmsqvD)(none, 1, &r, 0);
    EXPECT_EQ(r, T(0));
    pick<T>(vDSP_sve, vDSP_sveD)(none, 1, &r, 0);
    EXPECT_EQ(r, T(0));
    pick<T>(vDSP_maxvi, vDSP_maxviD)(none, 1, &r, &i, 0);
    EXPECT_EQ(r, -inf);
    EXPECT_EQ(i, 0);
    pick<T>(vDSP_maxmgvi, vDSP_maxmgviD)(none, 1, &r, &i, 0);
    EXPECT_EQ(r, T(0));
    pick<T>(vDSP_minvi, vDSP_minviD)(none, 1, &r, &i, 0);
    EXPECT_EQ(r, inf);
}

// Ties: the first element met in scan order wins. A backward scan from the
// last element (stride −1) reports a negative offset that, added to n − 1,
// names the LAST occurrence in array order.
TYPED_TEST(ReductionTest, SearchesReportFirstOccurrenceAsSignedOffset)
{
    using T = TypeParam;
    //                      0  1   2  3   4  5   6
    const std::vector<T> v = {3, -7, 7, 2, -7, 7, 1};
    const vDSP_Length n = v.size();
    T value;
    vDSP_Stride at;

    pick<T>(vDSP_maxvi, vDSP_maxviD)(v.data(), 1, &value, &at, n);
    EXPECT_EQ(value, T(7));
    EXPECT_EQ(at, 2);
    pick<T>(vDSP_maxvi, vDSP_maxviD)(&v[n - 1], -1, &value, &at, n);
    EXPECT_EQ(at, -1);
    EXPECT_EQ(vDSP_Stride(n - 1) + at, 5);

    // |−7| = |7|: the −7 at 1 comes first forward, the 7 at 5 first backward.
    pick<T>(vDSP_maxmgvi, vDSP_maxmgviD)(v.data(), 1, &value, &at, n);
    EXPECT_EQ(value, T(7));
    EXPECT_EQ(at, 1);
    pick<T>(vDSP_maxmgvi, vDSP_maxmgviD)(&v[n - 1], -1, &value, &at, n);
    EXPECT_EQ(vDSP_Stride(n - 1) + at, 5);

    pick<T>(vDSP_minvi, vDSP_minviD)(v.data(), 1, &value, &at, n);
    EXPECT_EQ(value, T(-7));
    EXPECT_EQ(at, 1);

    // Stride 2 visits 3, 7, −7, 1: the offset counts elements, not steps.
    pick<T>(vDSP_minvi, vDSP_minviD)(v.data(), 2, &value, &at, 4);
    EXPECT_EQ(value, T(-7));
    EXPECT_EQ(at, 4);
    pick<T>(vDSP_maxvi, vDSP_maxviD)(v.data(), 2, &value, &at, 4);
    EXPECT_EQ(at, 2);
}

// Long float sums keep their precision (accumulated in double).
TEST(ReductionRules, LongFloatSum)
{
    std::vector<float> v(1 << 20, 0.1f);
    float sum, mean;
    vDSP_sve(v.data(), 1, &sum, v.size());
    vDSP_meanv(v.data(), 1, &mean, v.size());
    EXPECT_NEAR(sum, double(0.1f) * v.size(), 1e-2);
    EXPECT_EQ(mean, 0.1f);
}
