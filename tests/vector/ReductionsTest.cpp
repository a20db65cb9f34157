// Reductions on every back-end: bit for bit against the model of their
// summation order, within the error bound of the exact sum, and consistent
// with each other (dotProduct2 is two dotProducts, meanSq is sumSq / n).

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "BackendFixtures.h"
#include "GuardedArray.h"
#include "ReductionModel.h"
#include "TestData.h"

using namespace mrvtest;

namespace
{
class Reductions : public PerBackend
{
protected:
    template <class T>
    void checkAll()
    {
        const Backend& b = GetParam();
        const bool isFloat = std::is_same_v<T, float>;
        const unsigned sumLanes = isFloat ? b.sumLanesFloat : b.sumLanesDouble;
        const unsigned dotLanes = isFloat ? b.dotLanesFloat : b.dotLanesDouble;
        const unsigned dotAccumulators = isFloat ? 2 : 4;
        for (unsigned n : {0u, 1u, 2u, 3u, 7u, 8u, 9u, 15u, 16u, 17u, 31u, 32u, 33u, 63u, 64u, 65u, 127u, 128u, 129u,
                           256u, 257u, 1000u})
            for (Placement where : {Placement::AtPageEnd, Placement::AtPageStart})
                for (size_t offset : {size_t(0), sizeof(T), size_t(32)})
                    for (DataSet set : {DataSet::Random, DataSet::Specials})
                    {
                        GuardedArray<T> a(n, where, offset), c(n, where, offset), d(n, where, 0);
                        Generator<T> gen(n * 131 + unsigned(offset) + unsigned(set));
                        gen.fill(a.data(), n, set);
                        gen.fill(c.data(), n, set);
                        gen.fill(d.data(), n, set);
                        const char* setName = set == DataSet::Random ? "random" : "specials";
                        SCOPED_TRACE(testing::Message() << "n " << n << ", offset " << offset << ", " << setName);

                        T r = -1, r2 = -1;
                        simd->sumSq(a.data(), &r, n);
                        expectSame(r, model::productSum(a.data(), a.data(), n, sumLanes, 4, b.fused), "sumSq");
                        simd->meanSq(a.data(), &r2, n);
                        expectSame(r2, r / T(n), "meanSq = sumSq / n");
                        simd->mean(a.data(), &r, n);
                        expectSame(r, model::mean(a.data(), n, sumLanes), "mean");
                        simd->dotProduct(a.data(), c.data(), &r, n);
                        expectSame(r, model::productSum(a.data(), c.data(), n, dotLanes, dotAccumulators, b.fused),
                                   "dotProduct");
                        T o1 = -1, o2 = -1, r3 = -1;
                        simd->dotProduct2(a.data(), d.data(), c.data(), &o1, &o2, n);
                        simd->dotProduct(d.data(), c.data(), &r3, n);
                        expectSame(o1, r, "dotProduct2 first");
                        expectSame(o2, r3, "dotProduct2 second");
                        if (set == DataSet::Random)
                            expectWithinBound(a.data(), c.data(), n, r);
                    }
    }

    template <class T>
    static void expectSame(T got, T want, const char* what)
    {
        EXPECT_TRUE(sameResult(got, want, false)) << what << ": " << got << ", model " << want;
    }

    // |r - exact| <= n u sum |products|: catches a model and a kernel wrong alike.
    template <class T>
    static void expectWithinBound(const T* a, const T* b, unsigned n, T r)
    {
        long double exact = 0, magnitude = 0;
        for (unsigned i = 0; i < n; ++i)
        {
            exact += (long double)a[i] * b[i];
            magnitude += std::fabs((long double)a[i] * b[i]);
        }
        const long double u = std::is_same_v<T, float> ? 0x1p-24L : 0x1p-53L;
        EXPECT_LE(std::fabs((long double)r - exact), (n + 1) * u * magnitude) << "dotProduct far from the exact sum";
    }
};

TEST_P(Reductions, FloatFollowTheSummationOrder) { checkAll<float>(); }
TEST_P(Reductions, DoubleFollowTheSummationOrder) { checkAll<double>(); }

TEST_P(Reductions, EdgeValues)
{
    float r = 1;
    simd->mean(static_cast<const float*>(nullptr), &r, 0);
    EXPECT_TRUE(std::isnan(r));
    simd->meanSq(static_cast<const float*>(nullptr), &r, 0);
    EXPECT_TRUE(std::isnan(r));
    simd->sumSq(static_cast<const float*>(nullptr), &r, 0);
    EXPECT_TRUE(sameBits(r, 0.0f));
    double o1 = 1, o2 = 1;
    simd->dotProduct2(nullptr, nullptr, nullptr, &o1, &o2, 0);
    EXPECT_TRUE(sameBits(o1, 0.0) && sameBits(o2, 0.0));

    const std::vector<float> ones(33, 1.0f);
    simd->sumSq(ones.data(), &r, 33);
    EXPECT_EQ(r, 33.0f);
    const float three[3] = {1, 2, 3};
    simd->mean(three, &r, 3);
    EXPECT_EQ(r, 2.0f);
}

MRV_INSTANTIATE_PER_BACKEND(Reductions);
} // namespace
