// Known values of the filter and table family on every back-end: exact
// results that follow from the formulas alone (no model), the block/tail
// differences the operations define, and the decided edge rules (any filter
// stride, NaN positions, empty tables and polynomials). Values are repeated
// over one block plus a few elements so that blocks and tails both produce them.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "BackendFixtures.h"
#include "FilterWidths.h"
#include "GuardedArray.h"
#include "TestData.h"

using namespace mrvtest;

namespace
{
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The values in an array that ends at a guard page.
template <class T>
std::unique_ptr<GuardedArray<T>> guarded(const std::vector<double>& values)
{
    auto a = std::make_unique<GuardedArray<T>>(unsigned(values.size()), Placement::AtPageEnd, 0);
    for (size_t i = 0; i < values.size(); ++i)
        a->data()[i] = T(values[i]);
    return a;
}

template <class T>
bool same(T got, double want)
{
    return std::isnan(want) ? std::isnan(got) : sameBits(got, T(want));
}

class FiltersGolden : public PerBackend
{
protected:
    // Block or tail: the position's result where the two differ.
    template <class T>
    void expectLookup(bool extrapolate, const std::vector<double>& table, double position, double inBlock,
                      double inTail, double scale = 1, double offset = 0)
    {
        const model::FilterMode mode = filterMode<T>(GetParam());
        const unsigned W = mode.tableStep, n = W + 3;
        auto t = guarded<T>(table);
        GuardedArray<T> x(n, Placement::AtPageEnd, 0), o(n, Placement::AtPageEnd, 0);
        for (unsigned i = 0; i < n; ++i)
            x.data()[i] = T(position);
        if (extrapolate)
            simd->vTabiExtrp(x.data(), T(scale), T(offset), t->data(), t->size(), o.data(), n);
        else
            simd->vTabi(x.data(), T(scale), T(offset), t->data(), t->size(), o.data(), n);
        for (unsigned i = 0; i < n; ++i)
        {
            const double want = model::inBlock(mode.tableBlockForm, W, i, n) ? inBlock : inTail;
            EXPECT_TRUE(same(o.data()[i], want)) << (extrapolate ? "vTabiExtrp" : "vTabi") << " at " << position
                                                 << ", element " << i << ": " << o.data()[i] << ", expected " << want;
        }
    }

    template <class T> void lookups()
    {
        const std::vector<double> t = {0, 10, 20};
        const struct
        {
            bool extrapolate;
            double position, block, tail, scale, offset;
        } rows[] = {
            {false, 0.5, 5, 5, 1, 0},      {false, 1.25, 12.5, 12.5, 1, 0}, {false, -1, 0, 0, 1, 0},
            {false, 2, 20, 20, 1, 0},      {false, 7, 20, 20, 1, 0},        {false, 0.25, 15, 15, 2, 1},
            {false, 1, 10, 10, 1, 0},      {false, -kInf, 0, 0, 1, 0},      {false, kInf, 20, 20, 1, 0},
            {true, -1, -10, -10, 1, 0},    {true, 3, 30, 30, 1, 0},         {true, 2, 20, 20, 1, 0},
            {true, 0.5, 5, 5, 1, 0},       {true, -2, -20, -20, 1, 0},      {true, kNaN, kNaN, kNaN, 1, 0},
            // Infinite positions: infinity minus itself in a block, the extended line in the tail.
            {true, kInf, kNaN, kInf, 1, 0}, {true, -kInf, kNaN, -kInf, 1, 0},
        };
        for (const auto& r : rows)
            expectLookup<T>(r.extrapolate, t, r.position, r.block, r.tail, r.scale, r.offset);
        // A NaN position never indexes the table: the first entry in a block and
        // the last in the tail (the last everywhere where blocks use the tail's formula).
        const bool blockForm = filterMode<T>(GetParam()).tableBlockForm;
        expectLookup<T>(false, t, kNaN, blockForm ? 0 : 20, 20);
        // One entry: held everywhere, and extended flat.
        for (bool extrapolate : {false, true})
            for (double p : {-3.0, 0.0, 0.5, 9.0})
                expectLookup<T>(extrapolate, {7}, p, 7, 7);
        // Two entries: both slopes are T[1] - T[0].
        expectLookup<T>(true, {1, 3}, -2, -3, -3);
        expectLookup<T>(true, {1, 3}, 3, 7, 7);
    }

    template <class T> void emptyTables()
    {
        const unsigned n = 40;
        GuardedArray<T> x(n, Placement::AtPageEnd, 0), o(n, Placement::AtPageEnd, 0);
        for (unsigned i = 0; i < n; ++i)
            x.data()[i] = T(i) - T(3), o.data()[i] = T(-1);
        simd->vTabi(x.data(), T(1), T(0), nullptr, 0, o.data(), n);
        for (unsigned i = 0; i < n; ++i)
            ASSERT_TRUE(sameBits(o.data()[i], T(0))) << "vTabi without entries, element " << i;
        for (unsigned i = 0; i < n; ++i)
            o.data()[i] = T(-1);
        simd->vTabiExtrp(x.data(), T(1), T(0), nullptr, 0, o.data(), n);
        for (unsigned i = 0; i < n; ++i)
            ASSERT_TRUE(sameBits(o.data()[i], T(0))) << "vTabiExtrp without entries, element " << i;
    }

    template <class T> void interpolation()
    {
        const std::vector<double> parabola = {0, 1, 4, 9};
        const std::vector<double> t = {2, 5, 3, 8};
        const struct
        {
            const std::vector<double>* table;
            double position, want;
        } rows[] = {
            {&parabola, 1.5, 2.25}, {&parabola, 0.5, 0.25}, {&parabola, 2.5, 6.25}, {&parabola, 1, 1},
            {&parabola, 0, 0},      {&parabola, -1, 1},     {&t, 2, 3},             {&t, 0, 2},
            // 0.375*T0 + 0.75*T1 - 0.125*T2 and 3*T0 - 3*T1 + T2
            {&t, 0.5, 0.375 * 2 + 0.75 * 5 - 0.125 * 3}, {&t, -1, 3 * 2 - 3 * 5 + 3.0},
        };
        const unsigned n = filterMode<T>(GetParam()).quadStep + 3;
        for (const auto& r : rows)
        {
            auto table = guarded<T>(*r.table);
            GuardedArray<T> x(n, Placement::AtPageEnd, 0), o(n, Placement::AtPageEnd, 0);
            for (unsigned i = 0; i < n; ++i)
                x.data()[i] = T(r.position);
            simd->vInterpQuad(table->data(), x.data(), o.data(), n);
            for (unsigned i = 0; i < n; ++i)
                EXPECT_TRUE(same(o.data()[i], r.want)) << "vInterpQuad at " << r.position << ", element " << i << ": "
                                                       << o.data()[i];
        }
        // NaN and -inf positions read only T[0..2] (a three-entry table against the guard page).
        auto three = guarded<T>({1, 2, 4});
        GuardedArray<T> x(n, Placement::AtPageEnd, 0), o(n, Placement::AtPageEnd, 0);
        for (unsigned i = 0; i < n; ++i)
            x.data()[i] = T(i % 2 ? kNaN : -kInf);
        simd->vInterpQuad(three->data(), x.data(), o.data(), n);
        for (unsigned i = 0; i < n; ++i)
            EXPECT_TRUE(std::isnan(o.data()[i])) << "vInterpQuad at NaN or -inf, element " << i;
    }
};

TEST_P(FiltersGolden, BiquadPassThroughAndRunningSum)
{
    float x[5] = {1, -2, 0.5f, 3, -0.0f};
    const float through[6] = {1, 0, 0, kNaN, 0, 0};
    float state[2] = {0, 0};
    simd->vBiquadProcess(x, 5, through, state, 1);
    const float passed[5] = {1, -2, 0.5f, 3, 0};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(x[i], passed[i]) << i;
    EXPECT_EQ(state[0], 0.0f);
    EXPECT_EQ(state[1], 0.0f);

    // b0 = 1, a1 = -1: the running sum, continued across calls by the state.
    const double sum[6] = {1, 0, 0, 1, -1, 0};
    double y[6] = {1, 2, 3, 4, 5, 6}, s[2] = {0, 0};
    simd->vBiquadProcess(y, 2, sum, s, 1);
    simd->vBiquadProcess(y + 2, 4, sum, s, 1);
    const double want[6] = {1, 3, 6, 10, 15, 21};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(y[i], want[i]);

    // No samples or no sections: nothing is read or written.
    simd->vBiquadProcess(static_cast<double*>(nullptr), 0, sum, s, 1);
    simd->vBiquadProcess(y, 6, static_cast<const double*>(nullptr), nullptr, 0);
    EXPECT_EQ(y[5], 21);
    EXPECT_EQ(s[0], 21);
}

// A two-section cascade equals the two sections run one after the other.
TEST_P(FiltersGolden, CascadeEqualsSectionsInTurn)
{
    const double c[12] = {0.2, 0.4, 0.2, 1, -0.5, 0.25, 1.5, -0.3, 0.1, 1, 0.1, -0.2};
    std::vector<double> a(50), b;
    for (size_t i = 0; i < a.size(); ++i)
        a[i] = std::sin(double(i)) * 3;
    b = a;
    double sa[4] = {0.1, -0.2, 0.3, 0.05}, sb[4] = {0.1, -0.2, 0.3, 0.05};
    simd->vBiquadProcess(a.data(), 50, c, sa, 2);
    simd->vBiquadProcess(b.data(), 50, c, sb, 1);
    simd->vBiquadProcess(b.data(), 50, c + 6, sb + 2, 1);
    for (size_t i = 0; i < a.size(); ++i)
        ASSERT_TRUE(sameBits(a[i], b[i])) << i;
    for (int k = 0; k < 4; ++k)
        EXPECT_TRUE(sameBits(sa[k], sb[k]));
}

TEST_P(FiltersGolden, ConvolutionWithAnyFilterStride)
{
    const unsigned N = 19; // two blocks and a tail everywhere
    std::vector<double> input(N + 2);
    for (size_t i = 0; i < input.size(); ++i)
        input[i] = double(i * i % 7) - 2;
    auto a = guarded<double>(input);
    GuardedArray<double> o(N, Placement::AtPageEnd, 0);
    auto forward = guarded<double>({1, 2, 3}), spread = guarded<double>({1, 9, 2, 9, 3});
    auto expect = [&](const char* what, double w0, double w1, double w2) {
        for (unsigned i = 0; i < N; ++i)
            EXPECT_EQ(o.data()[i], w0 * input[i] + w1 * input[i + 1] + w2 * input[i + 2]) << what << ", output " << i;
    };
    simd->vConv(a->data(), 1, forward->data(), 1, o.data(), 1, N, 3);
    expect("stride 1", 1, 2, 3);
    simd->vConv(a->data(), 1, forward->data() + 2, 1, o.data(), 1, N, 1);
    for (unsigned i = 0; i < N; ++i)
        EXPECT_EQ(o.data()[i], 3 * input[i]);
    simd->vConv(a->data(), 1, forward->data() + 2, -1, o.data(), 1, N, 3);
    expect("stride -1", 3, 2, 1);
    simd->vConv(a->data(), 7, spread->data(), 2, o.data(), 5, N, 3);
    expect("stride 2", 1, 2, 3);
    simd->vConv(a->data(), 1, spread->data() + 4, -2, o.data(), 1, N, 3);
    expect("stride -2", 3, 2, 1);
    simd->vConv(a->data(), 1, static_cast<const double*>(nullptr), 1, o.data(), 1, N, 0);
    for (unsigned i = 0; i < N; ++i)
        EXPECT_TRUE(sameBits(o.data()[i], 0.0)) << "no taps, output " << i;
}

// Reversed taps with stride -1 equal the forward stride over reversed storage;
// decimation by 1 equals correlation (all but AVX-512, whose decimation blocks are wider).
TEST_P(FiltersGolden, ConvolutionIdentities)
{
    const unsigned N = 21, P = 19;
    Generator<float> gen(5);
    std::vector<float> a(N + P - 1), h(P), r(P), o1(N), o2(N), o3(N);
    gen.fill(a.data(), unsigned(a.size()), DataSet::Random);
    gen.fill(h.data(), P, DataSet::Random);
    for (unsigned p = 0; p < P; ++p)
        r[p] = h[P - 1 - p];
    simd->vConv(a.data(), 1, r.data() + P - 1, -1, o1.data(), 1, N, P);
    simd->vConv(a.data(), 1, h.data(), 1, o2.data(), 1, N, P);
    simd->vDownsample(a.data(), 1, h.data(), P, o3.data(), N);
    for (unsigned i = 0; i < N; ++i)
    {
        ASSERT_TRUE(sameBits(o1[i], o2[i])) << i;
        if (GetParam().kind != MRVBackendKind::AVX512F)
        {
            ASSERT_TRUE(sameBits(o3[i], o2[i])) << i;
        }
    }
}

TEST_P(FiltersGolden, DecimationAveragesPairs)
{
    const unsigned n = 37;
    std::vector<double> x1(2 * n), x2(2 * n);
    for (unsigned i = 0; i < 2 * n; ++i)
        x1[i] = double(i % 5), x2[i] = -double(i % 3) * 4;
    auto a = guarded<double>(x1), b = guarded<double>(x2), h = guarded<double>({0.5, 0.5});
    GuardedArray<double> o(n, Placement::AtPageEnd, 0), o1(n, Placement::AtPageEnd, 0), o2(n, Placement::AtPageEnd, 0);
    simd->vDownsample(a->data(), 2, h->data(), 2, o.data(), n);
    simd->vDownsample2(a->data(), b->data(), 2, h->data(), 2, o1.data(), o2.data(), n);
    for (unsigned i = 0; i < n; ++i)
    {
        EXPECT_EQ(o.data()[i], (x1[2 * i] + x1[2 * i + 1]) / 2) << i;
        EXPECT_EQ(o1.data()[i], o.data()[i]) << i;
        EXPECT_EQ(o2.data()[i], (x2[2 * i] + x2[2 * i + 1]) / 2) << i;
    }
    // All products -0: the sums start at +0.
    auto zeros = guarded<double>(std::vector<double>(2 * n + 1, -0.0)), one = guarded<double>({1, 1});
    simd->vDownsample(zeros->data(), 2, one->data(), 2, o.data(), n);
    for (unsigned i = 0; i < n; ++i)
        EXPECT_TRUE(sameBits(o.data()[i], 0.0)) << i;
    // No taps: zeros, nothing read.
    simd->vDownsample2(static_cast<const double*>(nullptr), nullptr, 2, nullptr, 0, o1.data(), o2.data(), n);
    for (unsigned i = 0; i < n; ++i)
        EXPECT_TRUE(sameBits(o1.data()[i], 0.0) && sameBits(o2.data()[i], 0.0)) << i;
}

TEST_P(FiltersGolden, TableLookups)
{
    lookups<float>();
    lookups<double>();
    emptyTables<float>();
    emptyTables<double>();
}

TEST_P(FiltersGolden, QuadraticInterpolation)
{
    interpolation<float>();
    interpolation<double>();
}

TEST_P(FiltersGolden, Polynomials)
{
    const unsigned n = 35;
    GuardedArray<float> x(n, Placement::AtPageEnd, 0), o(n, Placement::AtPageEnd, 0);
    const float c[3] = {2, 0, 1};
    for (unsigned i = 0; i < n; ++i)
        x.data()[i] = 3;
    simd->vPoly(x.data(), c, 3, o.data(), n);
    for (unsigned i = 0; i < n; ++i)
        EXPECT_EQ(o.data()[i], 19) << i;
    simd->vPoly(x.data(), c, 3, x.data(), n); // in place
    for (unsigned i = 0; i < n; ++i)
        EXPECT_EQ(x.data()[i], 19) << i;
    // One coefficient: the input is not read; none: +0 and nothing read.
    simd->vPoly(static_cast<const float*>(nullptr), c, 1, o.data(), n);
    for (unsigned i = 0; i < n; ++i)
        EXPECT_EQ(o.data()[i], 2) << i;
    simd->vPoly(x.data(), static_cast<const float*>(nullptr), 0, o.data(), n);
    for (unsigned i = 0; i < n; ++i)
        EXPECT_TRUE(sameBits(o.data()[i], 0.0f)) << i;
    // More than 64 coefficients: 1 + x + ... + x^69 at x = 1 is 70.
    std::vector<double> ones(70, 1.0), xs(n, 1.0), out(n);
    simd->vPoly(xs.data(), ones.data(), 70, out.data(), n);
    for (unsigned i = 0; i < n; ++i)
        EXPECT_EQ(out[i], 70) << i;
}

MRV_INSTANTIATE_PER_BACKEND(FiltersGolden);
} // namespace
