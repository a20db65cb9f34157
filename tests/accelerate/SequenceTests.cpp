// Routines whose outputs depend on position or on several inputs: ramps,
// windows, reversal, running and sliding sums, convolution and table reads.

#include "Accelerate.h"
#include "Reference.h"
#include "StridedArray.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using mrvtest::pick;
using mrvtest::StridedArray;

namespace
{
template <typename T>
class SequenceTest : public ::testing::Test
{
};
using Precisions = ::testing::Types<float, double>;
TYPED_TEST_SUITE(SequenceTest, Precisions);
} // namespace

// Each ramp value is start + k·step with one rounding, so the last value is exact.
TYPED_TEST(SequenceTest, RampComputesEachValueDirectly)
{
    using T = TypeParam;
    const T start = T(0.1), step = T(0.7);
    for (vDSP_Stride stride : {1, 3, -1})
    {
        StridedArray<T> out(1001, stride);
        pick<T>(vDSP_vramp, vDSP_vrampD)(&start, &step, out.data(), stride, 1001);
        for (std::size_t k = 0; k < 1001; ++k)
            ASSERT_EQ(out[k], start + T(k) * step) << "element " << k << " stride " << stride;
        EXPECT_TRUE(out.guardsIntact());
    }
}

// Flag 0 is the periodic window: 0 at k = 0, 1 at k = N/2, symmetric about N/2, no trailing zero.
TYPED_TEST(SequenceTest, HannWindowIsPeriodic)
{
    using T = TypeParam;
    for (vDSP_Length n : {vDSP_Length(1), vDSP_Length(2), vDSP_Length(8), vDSP_Length(1023)})
    {
        std::vector<T> w(n + 1, T(-1));
        pick<T>(vDSP_hann_window, vDSP_hann_windowD)(w.data(), n, vDSP_HANN_DENORM);
        for (std::size_t k = 0; k < n; ++k)
            EXPECT_NEAR(w[k], 0.5 * (1 - std::cos(2 * std::numbers::pi * double(k) / double(n))), 1e-7) << k;
        EXPECT_EQ(w[0], T(0));
        EXPECT_EQ(w[n], T(-1)) << "wrote past the end";
    }
    T w8[8];
    pick<T>(vDSP_hann_window, vDSP_hann_windowD)(w8, 8, 0);
    EXPECT_EQ(w8[4], T(1));
    EXPECT_EQ(w8[2], T(0.5));
    EXPECT_EQ(w8[1], w8[7]);
}

TYPED_TEST(SequenceTest, ReverseClearAndFill)
{
    using T = TypeParam;
    for (vDSP_Length n : {vDSP_Length(0), vDSP_Length(1), vDSP_Length(6), vDSP_Length(7)})
        for (vDSP_Stride stride : {1, 2, -3})
        {
            std::vector<T> v(n);
            for (std::size_t k = 0; k < n; ++k)
                v[k] = T(k + 1);
            StridedArray<T> a(v, stride);
            pick<T>(vDSP_vrvrs, vDSP_vrvrsD)(a.data(), stride, n);
            for (std::size_t k = 0; k < n; ++k)
                EXPECT_EQ(a[k], T(n - k));
            EXPECT_TRUE(a.guardsIntact());
            pick<T>(vDSP_vclr, vDSP_vclrD)(a.data(), stride, n);
            for (std::size_t k = 0; k < n; ++k)
                EXPECT_EQ(a[k], T(0));
            EXPECT_TRUE(a.guardsIntact());
        }
}

TEST(SequenceRules, IntegerFill)
{
    const int value = -42;
    std::vector<int> c(7, 0);
    vDSP_vfilli(&value, c.data(), 3, 3);
    EXPECT_EQ(c, (std::vector<int>{-42, 0, 0, -42, 0, 0, -42}));
}

// C[0] = 0 and A[0] is left out; in place it gives the fix-up sequence the
// inclusive running sum relies on.
TYPED_TEST(SequenceTest, RunningSumSkipsTheFirstElementAndWorksInPlace)
{
    using T = TypeParam;
    const std::vector<T> a = {5, 1, 2, 3, 4};
    const T scale = 2;
    std::vector<T> c(5, T(9));
    pick<T>(vDSP_vrsum, vDSP_vrsumD)(a.data(), 1, &scale, c.data(), 1, 5);
    EXPECT_EQ(c, (std::vector<T>{0, 2, 6, 12, 20}));

    // Inclusive sum in place: a[1] += a[0], then vrsum with scale 1, then restore a[0].
    std::vector<T> x = {5, 1, 2, 3, 4};
    const T first = x[0], one = 1;
    x[1] += x[0];
    pick<T>(vDSP_vrsum, vDSP_vrsumD)(x.data(), 1, &one, x.data(), 1, 5);
    x[0] = first;
    EXPECT_EQ(x, (std::vector<T>{5, 6, 8, 11, 15}));

    StridedArray<T> in(a, -2), out(5, 2);
    pick<T>(vDSP_vrsum, vDSP_vrsumD)(in.data(), -2, &scale, out.data(), 2, 5);
    EXPECT_EQ(out.values(), (std::vector<T>{0, 2, 6, 12, 20}));
    EXPECT_TRUE(out.guardsIntact());
}

TYPED_TEST(SequenceTest, SlidingWindowSum)
{
    using T = TypeParam;
    const std::vector<T> a = {1, 2, 3, 4, 5, 6};
    std::vector<T> c(4);
    pick<T>(vDSP_vswsum, vDSP_vswsumD)(a.data(), 1, c.data(), 1, 4, 3);
    EXPECT_EQ(c, (std::vector<T>{6, 9, 12, 15}));
    StridedArray<T> in(a, 2), out(2, -1);
    pick<T>(vDSP_vswsum, vDSP_vswsumD)(in.data(), 2, out.data(), -1, 2, 5);
    EXPECT_EQ(out.values(), (std::vector<T>{15, 20}));
}

// The direct FIR loop against a plain model summed in the same order, so the
// results agree bit for bit: lengths around the vector blocks, correlation
// (IF = +1), convolution (F at the last tap, IF = −1), and strided forms.
TYPED_TEST(SequenceTest, ConvolutionMatchesThePlainSum)
{
    using T = TypeParam;
    const auto conv = pick<T>(vDSP_conv, vDSP_convD);
    for (vDSP_Length taps : {vDSP_Length(1), vDSP_Length(3), vDSP_Length(17), vDSP_Length(64)})
        for (vDSP_Length n : {vDSP_Length(0), vDSP_Length(1), vDSP_Length(5), vDSP_Length(31), vDSP_Length(32),
                              vDSP_Length(33), vDSP_Length(100)})
            for (vDSP_Stride ia : {1, 2})
                for (vDSP_Stride fs : {1, -1, 2})
                    for (vDSP_Stride ic : {1, -1})
                    {
                        SCOPED_TRACE(testing::Message() << "taps " << taps << " n " << n << " strides " << ia << ", "
                                                        << fs << ", " << ic);
                        const std::vector<T> signal = mrvtest::randomSignal<T>(n + taps, unsigned(n));
                        const std::vector<T> kernel = mrvtest::randomSignal<T>(taps, unsigned(taps));
                        StridedArray<T> a(signal, ia), f(kernel, fs), c(n, ic);
                        conv(a.data(), ia, f.data(), fs, c.data(), ic, n, taps);
                        for (std::size_t k = 0; k < n; ++k)
                        {
                            T want = 0;
                            for (std::size_t p = 0; p < taps; ++p)
                                want += signal[k + p] * kernel[p];
                            ASSERT_EQ(c[k], want) << "output " << k;
                        }
                        EXPECT_TRUE(c.guardsIntact());
                    }
}

// A negative filter stride with F at the last tap is true convolution:
// y[n] = Σ x[n + p]·h[L − 1 − p]; an impulse in the signal plays h forwards.
TYPED_TEST(SequenceTest, NegativeFilterStrideConvolves)
{
    using T = TypeParam;
    const std::vector<T> h = {1, 2, 3};
    const std::vector<T> x = {0, 0, 1, 0, 0, 0};
    std::vector<T> y(4);
    pick<T>(vDSP_conv, vDSP_convD)(x.data(), 1, h.data() + 2, -1, y.data(), 1, 4, 3);
    EXPECT_EQ(y, (std::vector<T>{1, 2, 3, 0}));
    pick<T>(vDSP_conv, vDSP_convD)(x.data(), 1, h.data(), 1, y.data(), 1, 4, 3);
    EXPECT_EQ(y, (std::vector<T>{3, 2, 1, 0})); // correlation plays it backwards
}

TYPED_TEST(SequenceTest, TableReads)
{
    using T = TypeParam;
    const std::vector<T> table = {0, 1, 4, 9, 16};
    const std::vector<T> positions = {0, 0.5, 1, 1.5, 2.25, 3.75};
    std::vector<T> out(positions.size());

    pick<T>(vDSP_vindex, vDSP_vindexD)(table.data(), positions.data(), 1, out.data(), 1, positions.size());
    EXPECT_EQ(out, (std::vector<T>{0, 0, 1, 1, 4, 9}));

    pick<T>(vDSP_vlint, vDSP_vlintD)(table.data(), positions.data(), 1, out.data(), 1, positions.size(),
                                     2147483647);
    EXPECT_EQ(out, (std::vector<T>{0, 0.5, 1, 2.5, 5.25, 14.25}));

    // The parabola through entries k − 1, k, k + 1 (k ≥ 1) is x² exactly on this table.
    pick<T>(vDSP_vqint, vDSP_vqintD)(table.data(), positions.data(), 1, out.data(), 1, positions.size(),
                                     2147483647);
    for (std::size_t k = 0; k < positions.size(); ++k)
        EXPECT_EQ(out[k], positions[k] * positions[k]) << positions[k];

    // Strided positions and output.
    StridedArray<T> p(positions, -2), o(positions.size(), 3);
    pick<T>(vDSP_vlint, vDSP_vlintD)(table.data(), p.data(), -2, o.data(), 3, positions.size(), 2147483647);
    EXPECT_EQ(o.values(), (std::vector<T>{0, 0.5, 1, 2.5, 5.25, 14.25}));
    EXPECT_TRUE(o.guardsIntact());
}

// Quadratic interpolation on a non-parabolic table against the stated formula.
TEST(SequenceRules, QuadraticInterpolationFormula)
{
    const double table[] = {1, -2, 5, 3, 8};
    const double positions[] = {0.3, 1.0, 1.4, 2.9, 3.5};
    double out[5];
    vDSP_vqintD(table, positions, 1, out, 1, 5, 2147483647);
    for (int i = 0; i < 5; ++i)
    {
        const int k = std::max(1, int(positions[i]));
        const double f = positions[i] - k;
        const double want = 0.5 * ((f * f - f) * table[k - 1] + (f + f * f) * table[k + 1]) + (1 - f * f) * table[k];
        EXPECT_DOUBLE_EQ(out[i], want) << positions[i];
    }
    EXPECT_EQ(out[1], table[1]);
}

// Table lookup at A·S1 + S2, clamped to the table (NaN reads the first entry).
TEST(SequenceRules, ClampedTableLookup)
{
    const float table[] = {10, 20, 40, 80};
    const float scale = 0.5f, offset = 1.0f, nan = std::nanf("");
    const float x[] = {-10, -2, 0, 1, 3, 4, 5, 100, nan};
    float out[9];
    vDSP_vtabi(x, 1, &scale, &offset, table, 4, out, 1, 9);
    const float want[] = {10, 10, 20, 30, 60, 80, 80, 80, 10};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(out[i], want[i]) << "x = " << x[i];
    float single;
    vDSP_vtabi(x + 6, 1, &scale, &offset, table, 1, &single, 1, 1); // one entry: always it
    EXPECT_EQ(single, 10.0f);
}
