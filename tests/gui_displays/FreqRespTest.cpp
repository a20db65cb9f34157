// The response curve: points and frequencies, the smoothing kernel, the dB
// mapping and its trailing smoothing, the grid levels and the one-point curve.
#include "MRVFreqResp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <vector>

namespace
{
TEST(FreqRespTest, ProductThumbnailHas109LogSpacedPointsAndANineTapTriangle)
{
    MRVFreqResp curve(4, {10, 24000}, 2.0f);
    // Stops the test on a wrong count, since points 54 and 108 are read next.
    ASSERT_EQ(curve.pointCount(), 109u);
    EXPECT_FLOAT_EQ(curve.frequencies()[0], 10);
    EXPECT_NEAR(curve.frequencies()[108], 24000, 0.5f);
    // Equal steps in the logarithm put point 54 of 0..108 at sqrt(10 * 24000), about 489.9 Hz.
    EXPECT_NEAR(curve.frequencies()[54], std::sqrt(10.0f * 24000.0f), 0.05f) << "the middle point is the geometric mean";
    EXPECT_EQ(curve.kernelSpan(), 8u);
    const std::vector<float> taps(curve.kernel().begin(), curve.kernel().end());
    // The weights add up to 25, so dividing by 25 gives a sum of 1 and a flat curve keeps its
    // level.
    const std::vector<float> expected{1, 2, 3, 4, 5, 4, 3, 2, 1};
    ASSERT_EQ(taps.size(), 9u);
    for (size_t i = 0; i < 9; ++i)
        EXPECT_FLOAT_EQ(taps[i], expected[i] / 25) << i;
    EXPECT_EQ(curve.layers.size(), 3u);
    // The constructor has already given each layer its content and marked it new, so the first
    // draw needs no further request.
    for (const auto& layer : curve.layers)
        EXPECT_TRUE(layer.content && layer.dirty == 2 && !layer.meterLayer);
}

TEST(FreqRespTest, DensityDecidesPointsAndKernel)
{
    struct Case
    {
        float density;
        unsigned points, span;
    };
    // On the 54-wide element the points fit floor(54 * |density|) + 1: 0.2 gives 10.8, so 10 + 1 =
    // 11. The sign counts only for smoothing: -2 keeps the 109 points but has the smallest span,
    // 1.
    for (const Case& c : {Case{2.0f, 109, 8}, Case{-2.0f, 109, 1}, Case{0.5f, 28, 2}, Case{0.0f, 1, 1}, Case{0.2f, 11, 1}})
    {
        MRVFreqResp curve(4, {10, 24000}, c.density);
        EXPECT_EQ(curve.pointCount(), c.points) << c.density;
        EXPECT_EQ(curve.kernelSpan(), c.span) << c.density;
    }
}

TEST(FreqRespTest, OnePointCurveSitsAtTheRangeStart)
{
    // The second start lies below 1 and is lifted to 1, which keeps the logarithm from going
    // negative.
    for (float start : {10.0f, 0.25f})
    {
        MRVFreqResp curve(4, {start, 24000}, 0.0f);
        ASSERT_EQ(curve.pointCount(), 1u);
        EXPECT_EQ(curve.frequencies()[0], std::max(1.0f, start));
        const float db = 6;
        curve.setCurve(&db);
        ASSERT_TRUE(curve.curvePath.isValid());
        // 6 dB in a range of -12 to 12 lies a quarter of the way down: (12 - 6) / 24 * 54 = 13.5.
        EXPECT_EQ(curve.curvePath.get().getPoint(0), SkPoint::Make(0, 13.5f));
    }
}

TEST(FreqRespTest, MappingPutsTheRangeEndsAtTheEdgesAndSmoothingTrailsFourPoints)
{
    MRVFreqResp curve(4, {10, 24000}, 2.0f);
    // Reading the path before the first setCurve throws instead of returning an empty path.
    EXPECT_THROW(curve.curvePath.get(), std::runtime_error);
    std::vector<float> db(curve.pointCount(), -12.0f);
    for (size_t i = 50; i < db.size(); ++i)
        db[i] = 12.0f; // a step at point 50
    // Construction left this at 2; clearing it makes the mark set by setCurve visible.
    curve.layers[2].dirty = 0;
    curve.setCurve(db.data());
    const MRVArray<float>& y = curve.curveY();
    EXPECT_FLOAT_EQ(y[0], 54) << "the first point equals its mapped value";
    EXPECT_FLOAT_EQ(y[49], 54) << "the step has not arrived";
    // Each smoothed point weighs itself and the eight before it. At point 50 only the end tap,
    // 1/25, sees the step; at 54 the taps 1 + 2 + 3 + 4 + 5 = 15 do; at 58 all nine do.
    EXPECT_NEAR(y[50], 54 - 54 * 1 / 25.0f, 1e-4f) << "one tap of the step";
    EXPECT_NEAR(y[54], 54 - 54 * 15 / 25.0f, 1e-4f) << "the step's middle lies h = 4 points later";
    EXPECT_NEAR(y[58], 0, 1e-4f) << "complete after kernelLength points";
    EXPECT_EQ(curve.layers[2].dirty, 1);
    EXPECT_EQ(curve.curvePath.get().countPoints(), 109);
}

TEST(FreqRespTest, GridLinesEverySixDbInsideTheRange)
{
    MRVFreqResp curve(4, {10, 24000}, 2.0f);
    struct Case
    {
        float low, high;
        std::vector<float> levels;
    };
    // The levels are multiples of 6 with the range ends included, but 0 dB is left out even where
    // it lies inside or on the edge of the range.
    const Case cases[] = {
        {-12, 12, {-12, -6, 6, 12}},
        {-7.5f, 7.5f, {-6, 6}},
        {-5, 5, {}},
        {-24, 0, {-24, -18, -12, -6}},
    };
    for (const Case& c : cases)
    {
        curve.dbRange = {c.low, c.high};
        EXPECT_EQ(curve.gridLevels(), c.levels) << c.low << ".." << c.high;
    }
    // The last case left the range at -24..0, and yForDb maps with the current one: -6 dB gives
    // (12 + 6) / 24 = 0.75 of the height.
    curve.dbRange = {-12, 12};
    EXPECT_FLOAT_EQ(curve.yForDb(-12), 54);
    EXPECT_FLOAT_EQ(curve.yForDb(-6), 54 * 0.75f);
    EXPECT_FLOAT_EQ(curve.yForDb(0), 27);
    EXPECT_FLOAT_EQ(curve.yForDb(12), 0);
}
} // namespace
