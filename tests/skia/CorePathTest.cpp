// Paths: building, the untrusted-array factory, iteration, bounds,
// containment and transforms.

#include "core/SkPath.h"
#include "core/SkRRect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
// Builds paths from raw arrays and from chained calls, then reads them back through iterators,
// bounds, flattening and containment. The array factory is tested by contradiction: counts, null
// pointers and values that disagree must give an empty path, while consistent arrays must equal
// the path built call by call. The raw iterator shows stored verbs, and the other one adds closing
// lines and drops lone moves. NaN serves both as a bad coordinate and as a bad probe.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Counts are kept apart from the vectors, and null flags apart from both, so that a case can state
// a count its array doesn't have or drop the array while keeping its count.
struct MakeCase
{
    const char* name;
    std::vector<SkPoint> points;
    int pointCount;
    std::vector<std::uint8_t> verbs;
    int verbCount;
    std::vector<float> weights;
    int weightCount;
    bool nullPoints = false, nullVerbs = false, nullWeights = false;
};

SkPath make(const MakeCase& c)
{
    return SkPath::Make(c.nullPoints ? nullptr : c.points.data(), c.pointCount,
                        c.nullVerbs ? nullptr : c.verbs.data(), c.verbCount,
                        c.nullWeights ? nullptr : c.weights.data(), c.weightCount, SkPathFillType::kWinding);
}

// Each case is a valid path (move, line, quad, conic, cubic, close) broken in one way.
TEST(CorePathMake, RefusesArraysThatDoNotAgree)
{
    const std::vector<SkPoint> pts{{0, 0}, {10, 0}, {10, 5}, {10, 10}, {5, 10}, {0, 10}, {0, 8}, {0, 4}, {0, 2}};
    const std::vector<std::uint8_t> verbs{0, 1, 2, 3, 4, 5};
    const std::vector<float> w{0.7f};
    // The point counts of 10 and of the largest int exceed the nine points supplied, so the
    // refusal has to come from comparing counts, before any point that far is read.
    const MakeCase cases[] = {
        {"one point too few", pts, 8, verbs, 6, w, 1},
        {"one point too many", {pts.begin(), pts.end()}, 10, verbs, 6, w, 1},
        {"conic without weights", pts, 9, verbs, 6, {}, 0, false, false, true},
        {"conic with a null weight array", pts, 9, verbs, 6, w, 1, false, false, true},
        {"weight without a conic", pts, 9, {0, 1, 2, 4, 5}, 5, w, 1},
        {"negative point count", pts, -1, verbs, 6, w, 1},
        {"negative verb count", pts, 9, verbs, -6, w, 1},
        {"negative weight count", pts, 9, verbs, 6, w, -1},
        {"huge point count", pts, std::numeric_limits<int>::max(), verbs, 6, w, 1},
        {"huge verb count", pts, 9, verbs, std::numeric_limits<int>::max(), w, 1},
        {"null points", pts, 9, verbs, 6, w, 1, true},
        {"null verbs", pts, 9, verbs, 6, w, 1, false, true},
        {"unknown verb", pts, 9, {0, 1, 2, 3, 4, 6}, 6, w, 1},
        {"starts without a move", {pts.begin() + 1, pts.end()}, 8, {1, 2, 3, 4, 5}, 5, w, 1},
        {"NaN point", {{0, 0}, {kNaN, 0}}, 2, {0, 1}, 2, {}, 0},
        {"infinite point", {{0, 0}, {1, kInf}}, 2, {0, 1}, 2, {}, 0},
        {"NaN weight", pts, 9, verbs, 6, {kNaN}, 1},
        {"zero weight", pts, 9, verbs, 6, {0.0f}, 1},
    };
    for (const MakeCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        SkPath path = make(c);
        // Refusal is total: no valid leading part of the arrays is kept.
        EXPECT_TRUE(path.isEmpty());
        EXPECT_EQ(path.countPoints(), 0);
    }
}

TEST(CorePathMake, BuildsWhatTheArraysSay)
{
    const SkPoint pts[] = {{0, 0}, {10, 0}, {10, 5}, {10, 10}, {5, 10}, {0, 10}, {0, 8}, {0, 4}, {0, 2}};
    const std::uint8_t verbs[] = {0, 1, 2, 3, 4, 5};
    const float w = 0.7f;
    SkPath path = SkPath::Make(pts, 9, verbs, 6, &w, 1, SkPathFillType::kEvenOdd);
    EXPECT_EQ(path.countVerbs(), 6);
    EXPECT_EQ(path.countPoints(), 9);
    EXPECT_EQ(path.getFillType(), SkPathFillType::kEvenOdd);

    SkPath expected(SkPathFillType::kEvenOdd);
    expected.moveTo(0, 0).lineTo(10, 0).quadTo(10, 5, 10, 10).conicTo(5, 10, 0, 10, 0.7f).cubicTo(0, 8, 0, 4, 0, 2)
        .close();
    EXPECT_EQ(path, expected);

    // Null arrays are acceptable when their counts are zero; the result is simply an empty path.
    EXPECT_TRUE(SkPath::Make(nullptr, 0, nullptr, 0, nullptr, 0, SkPathFillType::kWinding).isEmpty());
}

TEST(CorePathBuild, SegmentAfterCloseStartsAtTheContourStart)
{
    SkPath path;
    // close() ends the contour, so the next lineTo needs a start. A move to (1, 2) is inserted for
    // it, which is why five verbs come out of four calls.
    path.moveTo(1, 2).lineTo(5, 2).close().lineTo(1, 9);
    SkPath::RawIter iter(path);
    SkPoint p[4];
    std::vector<SkPath::Verb> verbs;
    std::vector<SkPoint> starts;
    // next() fills p and returns the verb, and kDone_Verb ends the walk. For a move p[0] is its
    // own point, so starts[3] is the inserted move.
    for (SkPath::Verb v; (v = iter.next(p)) != SkPath::kDone_Verb;)
    {
        verbs.push_back(v);
        starts.push_back(p[0]);
    }
    const std::vector<SkPath::Verb> expected{SkPath::kMove_Verb, SkPath::kLine_Verb, SkPath::kClose_Verb,
                                             SkPath::kMove_Verb, SkPath::kLine_Verb};
    EXPECT_EQ(verbs, expected);
    EXPECT_EQ(starts[3], (SkPoint{1, 2}));
}

TEST(CorePathIter, ClosesWithALineBackToTheStart)
{
    SkPath path;
    path.moveTo(0, 0).lineTo(4, 0).lineTo(4, 3).close();
    path.moveTo(10, 10);  // a lone move: skipped
    path.moveTo(20, 20).lineTo(30, 20);  // open: closed only when forced

    auto walk = [&](bool forceClose) {
        std::vector<std::pair<SkPath::Verb, SkPoint>> out;
        SkPath::Iter iter(path, forceClose);
        SkPoint p[4];
        // A move's point is in p[0] and a line's end is in p[1], so the list records where each
        // step arrives.
        for (SkPath::Verb v; (v = iter.next(p)) != SkPath::kDone_Verb;)
            out.push_back({v, v == SkPath::kMove_Verb ? p[0] : p[1]});
        return out;
    };
    using V = SkPath::Verb;
    // The triangle stops at (4, 3), away from its start, so closing yields a line to (0, 0) before
    // the close verb. The lone move to (10, 10) doesn't appear.
    const std::vector<std::pair<V, SkPoint>> open{
        {SkPath::kMove_Verb, {0, 0}},   {SkPath::kLine_Verb, {4, 0}}, {SkPath::kLine_Verb, {4, 3}},
        {SkPath::kLine_Verb, {0, 0}},   {SkPath::kClose_Verb, {0, 0}}, {SkPath::kMove_Verb, {20, 20}},
        {SkPath::kLine_Verb, {30, 20}},
    };
    EXPECT_EQ(walk(false), open);
    // Forcing adds the same pair, a line back to (20, 20) and a close, to the contour left open.
    auto forced = open;
    forced.push_back({SkPath::kLine_Verb, {20, 20}});
    forced.push_back({SkPath::kClose_Verb, {20, 20}});
    EXPECT_EQ(walk(true), forced);
}

TEST(CorePathBounds, TightBoundsFollowTheCurveNotItsControlPoints)
{
    SkPath circle = SkPath::Circle(50, 40, 10);
    SkRect tight = circle.computeTightBounds();
    EXPECT_NEAR(tight.fLeft, 40, 1e-3);
    EXPECT_NEAR(tight.fTop, 30, 1e-3);
    EXPECT_NEAR(tight.fRight, 60, 1e-3);
    EXPECT_NEAR(tight.fBottom, 50, 1e-3);

    SkPath hump;
    // The curve peaks halfway, at 2 * 0.5 * 0.5 * 10 = 5. getBounds() includes the control point
    // and so reports 10.
    hump.moveTo(0, 0).quadTo(5, 10, 10, 0);
    EXPECT_EQ(hump.getBounds(), SkRect::MakeLTRB(0, 0, 10, 10));
    EXPECT_NEAR(hump.computeTightBounds().fBottom, 5, 1e-4);
}

// Conics reach Cairo and the flattener as cubics; a circle must stay round.
TEST(CorePathConic, CircleStaysWithinATenthOfAPixel)
{
    for (float radius : {1.0f, 10.0f, 300.0f})
    {
        SCOPED_TRACE(radius);
        // Flattening may stray by 0.02, and the check allows 0.05, which leaves room for the error
        // of turning conics into cubics.
        SkPath flat = SkPath::Circle(0, 0, radius).flattened(0.02f);
        // Keeps the loop below from passing on an empty or nearly empty path.
        ASSERT_GT(flat.countPoints(), 8);
        for (int n = 0; n < flat.countPoints(); ++n)
            EXPECT_NEAR(flat.getPoint(n).length(), radius, 0.05f);
    }
    // An arc of 60 degrees (weight cos 30°) on the unit circle, scaled up.
    SkPath arc;
    // The end tangents meet at (100, 57.7) and the arc ends at (50, 86.6). For a circular arc the
    // weight is the cosine of half the sweep, here about 0.866.
    arc.moveTo(100, 0).conicTo(100, 100 * std::tan(M_PI / 6), 100 * std::cos(M_PI / 3), 100 * std::sin(M_PI / 3),
                              std::cos(M_PI / 6));
    SkPath flat = arc.flattened(0.01f);
    for (int n = 0; n < flat.countPoints(); ++n)
        EXPECT_NEAR(flat.getPoint(n).length(), 100, 0.02f);
}

TEST(CorePathContains, FollowsTheFillType)
{
    // Two overlapping squares drawn the same way: the overlap has winding 2.
    SkPath path;
    path.addRect(SkRect::MakeLTRB(0, 0, 20, 20)).addRect(SkRect::MakeLTRB(10, 10, 30, 30));
    // The point (25, 5) is outside both squares, so only an inverse fill contains it. A point on
    // an edge counts as inside, and a NaN coordinate is never inside here.
    struct Probe
    {
        SkPathFillType fill;
        float x, y;
        bool inside;
    } probes[] = {
        {SkPathFillType::kWinding, 15, 15, true},        {SkPathFillType::kEvenOdd, 15, 15, false},
        {SkPathFillType::kWinding, 5, 5, true},          {SkPathFillType::kWinding, 25, 5, false},
        {SkPathFillType::kInverseWinding, 25, 5, true},  {SkPathFillType::kInverseEvenOdd, 15, 15, true},
        {SkPathFillType::kWinding, 20, 5, true},  // on an edge
        {SkPathFillType::kWinding, kNaN, 5, false},
    };
    for (const Probe& p : probes)
    {
        SCOPED_TRACE(testing::Message() << int(p.fill) << " " << p.x << "," << p.y);
        // All probes share one path, so each must set its fill type before asking.
        path.setFillType(p.fill);
        EXPECT_EQ(path.contains(p.x, p.y), p.inside);
    }
    SkPath round = SkPath::RRect(SkRRect::MakeRectXY(SkRect::MakeWH(20, 20), 8, 8));
    // The corner's centre is (8, 8), and the probe is 7.5 * √2 = 10.6 away, beyond the radius of
    // 8. The next probe lies under the straight top edge between x = 8 and 12.
    EXPECT_FALSE(round.contains(0.5f, 0.5f));  // cut off by the corner
    EXPECT_TRUE(round.contains(10, 0.5f));
}

TEST(CorePathPolygon, OpenOrClosed)
{
    const SkPoint pts[] = {{0, 0}, {10, 0}, {10, 10}};
    SkPath open = SkPath::Polygon(pts, 3, false);
    SkPath closed = SkPath::Polygon(pts, 3, true);
    // Three points give a move and two lines; closing adds one verb and no point.
    EXPECT_EQ(open.countVerbs(), 3);
    EXPECT_EQ(closed.countVerbs(), 4);
    EXPECT_TRUE(SkPath::Polygon(nullptr, 3, true).isEmpty());
    EXPECT_TRUE(SkPath::Polygon(pts, -1, true).isEmpty());
}

TEST(CorePathTransform, MapsPointsAndKeepsWeights)
{
    SkPath path;
    path.moveTo(1, 1).conicTo(2, 1, 2, 2, 0.5f);
    // The scale applies first: (2, 2) becomes (4, 6), then (14, 6). The weight is a ratio, which
    // an affine map leaves unchanged.
    SkPath moved = path.makeTransform(SkMatrix::Scale(2, 3).postTranslate(10, 0));
    EXPECT_EQ(moved.getPoint(2), (SkPoint{14, 6}));
    SkPath::RawIter iter(moved);
    SkPoint p[4];
    // Steps over the move, so that the next call returns the conic and conicWeight() refers to it.
    iter.next(p);
    ASSERT_EQ(iter.next(p), SkPath::kConic_Verb);
    EXPECT_EQ(iter.conicWeight(), 0.5f);
    EXPECT_EQ(moved.getBounds(), SkRect::MakeLTRB(12, 3, 14, 6));

    // offset() changes the path in place, whereas makeTransform() left it alone, so the first
    // point goes from (1, 1) to (6, 6).
    path.offset(5, 5);
    EXPECT_EQ(path.getPoint(0), (SkPoint{6, 6}));
}
}  // namespace
