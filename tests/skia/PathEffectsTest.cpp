// Dashes and the discrete ("shake") effect, measured on the paths they make.
#include "core/SkPath.h"
#include "effects/SkDashPathEffect.h"
#include "effects/SkDiscretePathEffect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// The sub-paths of a path made of moves, lines and closes, as point lists.
struct SubPath {
    // A move puts in the first point and each line adds its end. A close adds no point, it only
    // sets the flag below.
    std::vector<SkPoint> points;
    bool closed = false;
    // Adds up the straight steps between neighbouring points. The side that a close draws back to
    // the start is not included, so a closed sub-path comes out short by that side. With one point
    // or none the sum is 0.
    double length() const {
        double total = 0;
        for (size_t i = 1; i < points.size(); ++i) total += SkPoint::Distance(points[i - 1], points[i]);
        return total;
    }
};

// Walks the raw verbs, so a move opens an entry even when no line follows it, and a stray move
// would show up in the counts the tests check. Curves are reported as failures and not flattened,
// because the tests compare points and chord lengths directly.
std::vector<SubPath> subPathsOf(const SkPath& path) {
    std::vector<SubPath> subPaths;
    SkPath::RawIter iter(path);
    SkPoint pts[4];
    for (SkPath::Verb verb = iter.next(pts); verb != SkPath::kDone_Verb; verb = iter.next(pts)) {
        if (verb == SkPath::kMove_Verb) {
            subPaths.push_back({{pts[0]}, false});
        } else if (verb == SkPath::kLine_Verb) {
            // For a line, pts[0] repeats the current point and pts[1] is the new end, so just the
            // end is stored. The expectation does not leave the function, hence the second check
            // before back(), which is undefined on an empty vector.
            EXPECT_FALSE(subPaths.empty());
            if (!subPaths.empty()) subPaths.back().points.push_back(pts[1]);
        } else if (verb == SkPath::kClose_Verb) {
            if (!subPaths.empty()) subPaths.back().closed = true;
        } else {
            ADD_FAILURE() << "effects give only lines, got verb " << verb;
        }
    }
    return subPaths;
}

// Runs an effect that must accept the path. The effect is dereferenced unchecked, so callers pass
// patterns that Make accepts. The check is EXPECT because a gtest ASSERT cannot be used in a
// function that returns a value.
SkPath filtered(const sk_sp<SkPathEffect>& effect, const SkPath& src, float resScale = 1) {
    SkPath dst;
    EXPECT_TRUE(effect->filterPath(&dst, src, resScale));
    return dst;
}

// ---- refusals

TEST(DashPathEffect, RefusesPatternsThatAreNotDashes) {
    const float nan = NAN, inf = INFINITY;
    // The count is kept apart from the vector's size so that a count that disagrees with it, such
    // as -2 for two intervals, can be passed too.
    struct Case {
        std::vector<float> intervals;
        int count;
        float phase;
        const char* why;
    };
    const Case cases[] = {
        {{10, 5, 3}, 3, 0, "odd count"},
        {{10}, 1, 0, "one interval"},
        {{}, 0, 0, "no intervals"},
        {{10, 5}, -2, 0, "negative count"},
        {{10, -5}, 2, 0, "negative interval"},
        {{nan, 5}, 2, 0, "NaN interval"},
        {{10, inf}, 2, 0, "infinite interval"},
        {{0, 0, 0, 0}, 4, 0, "all zero"},
        {{10, 5}, 2, nan, "NaN phase"},
        {{10, 5}, 2, -inf, "infinite phase"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SkDashPathEffect::Make(c.intervals.data(), c.count, c.phase), nullptr) << c.why;
    EXPECT_EQ(SkDashPathEffect::Make(nullptr, 2, 0), nullptr) << "null intervals";

    // A zero interval is refused just when the whole pattern adds up to nothing: 0 + 4 still
    // advances by 4 per period, while the four zeros above would never get along the path.
    const float dots[] = {0, 4};
    EXPECT_NE(SkDashPathEffect::Make(dots, 2, 0), nullptr) << "zero-length dashes are dots";
    const float solid[] = {4, 0};
    EXPECT_NE(SkDashPathEffect::Make(solid, 2, 1e6f), nullptr) << "no gaps, large phase";
}

TEST(DiscretePathEffect, RefusesSegmentsThatAreNotPositiveOrValuesNotFinite) {
    struct Case {
        float segLength, deviation;
    };
    // Zero and negative segment lengths are refused, but a negative deviation is not, as the last
    // expectation of this test shows. For the deviation only NaN and the infinities are out.
    const Case cases[] = {{0, 2}, {-5, 2}, {NAN, 2}, {INFINITY, 2}, {5, NAN}, {5, INFINITY}, {5, -INFINITY}};
    for (const Case& c : cases)
        EXPECT_EQ(SkDiscretePathEffect::Make(c.segLength, c.deviation), nullptr) << c.segLength << " " << c.deviation;
    // A tiny segment is accepted here, whatever path it will meet. Too many segments is a matter
    // for filterPath, which knows the length.
    EXPECT_NE(SkDiscretePathEffect::Make(1e-3f, 0), nullptr);
    EXPECT_NE(SkDiscretePathEffect::Make(5, -2, 7), nullptr);
}

// ---- dashes

// Whether distance d along a contour is inside a dash of {on, off} at phase,
// or too near an edge of one to say.
enum class Cover { on, off, edge };
// The reference the dashes are compared with, worked out without the effect. With {10, 5} and
// phase -22, distance 1 gives -21, then -6 after the inner fmod, then 9 after adding the period,
// which is below 10 and so on a dash.
Cover expectedCover(double d, double on, double off, double phase) {
    const double period = on + off;
    // fmod keeps the sign of its first argument, so one call leaves a negative phase negative.
    // Adding the period and reducing again brings p into the range from 0 up to the period.
    const double p = std::fmod(std::fmod(d + phase, period) + period, period);
    if (std::fabs(p) < 1e-3 || std::fabs(p - on) < 1e-3 || std::fabs(p - period) < 1e-3) return Cover::edge;
    return p < on ? Cover::on : Cover::off;
}

// Distance along the x axis covered by any dash of a horizontal line's dashes.
bool covered(const std::vector<SubPath>& subPaths, double x) {
    // Both ends of a dash count as covered and y is ignored, so this suits horizontal lines alone.
    // The minimum and maximum let a segment run in either direction.
    for (const SubPath& subPath : subPaths)
        for (size_t i = 1; i < subPath.points.size(); ++i) {
            const double a = std::min(subPath.points[i - 1].fX, subPath.points[i].fX);
            const double b = std::max(subPath.points[i - 1].fX, subPath.points[i].fX);
            if (x >= a && x <= b) return true;
        }
    return false;
}

TEST(DashPathEffect, CutsAStraightLineIntoThePattern) {
    const float intervals[] = {10, 5};
    const std::vector<SubPath> subPaths =
        subPathsOf(filtered(SkDashPathEffect::Make(intervals, 2, 0), SkPath::Line({0, 0}, {100, 0})));
    // The period is 15, so the seventh dash starts at 90 and ends exactly with the line at 100.
    // That is why the loop can ask for a full length of 10 from the last dash too.
    ASSERT_EQ(subPaths.size(), 7u); // 0, 15, 30, 45, 60, 75, 90
    for (size_t i = 0; i < subPaths.size(); ++i) {
        EXPECT_FALSE(subPaths[i].closed);
        EXPECT_NEAR(subPaths[i].points.front().fX, 15.0 * i, 1e-4);
        EXPECT_NEAR(subPaths[i].length(), 10.0, 1e-4);
        for (const SkPoint& p : subPaths[i].points) EXPECT_EQ(p.fY, 0);
    }
}

TEST(DashPathEffect, PhaseShiftsThePatternBothWaysAndWraps) {
    const double on = 10, off = 5;
    const float intervals[] = {float(on), float(off)};
    // The phases cover no shift, a point inside a dash, the dash's end, a point in the gap, whole
    // periods, negative values and several turns. 1003 is 66 periods of 15 plus 13, so that line
    // starts in a gap.
    for (float phase : {0.0f, 3.0f, 10.0f, 12.5f, 15.0f, -3.0f, -15.0f, -22.0f, 33.0f, 1003.0f}) {
        const std::vector<SubPath> subPaths =
            subPathsOf(filtered(SkDashPathEffect::Make(intervals, 2, phase), SkPath::Line({0, 0}, {100, 0})));
        // 400 samples a quarter apart. The offset of 0.125 keeps them off the pattern's edges,
        // which lie on whole or half units for these phases.
        for (double x = 0.125; x < 100; x += 0.25) {
            const Cover cover = expectedCover(x, on, off, phase);
            if (cover == Cover::edge) continue;
            // Compares in both directions, so a missing dash and a dash drawn in a gap both fail.
            EXPECT_EQ(covered(subPaths, x), cover == Cover::on) << "phase " << phase << " at " << x;
        }
    }
}

TEST(DashPathEffect, DashesAndGapsAlongACircleMatchThePattern) {
    // 2 pi 42 ends 21.9 into the 22-long pattern, in a gap: no dash runs
    // through the start.
    const float r = 42;
    SkPath circle;
    circle.addCircle(50, 50, r);
    const float intervals[] = {12, 4, 2, 4};
    const std::vector<SubPath> subPaths = subPathsOf(filtered(SkDashPathEffect::Make(intervals, 4, 0), circle));
    const double circumference = 2 * M_PI * r;
    // The circumference is about 263.9, which holds 11 whole patterns of 22 with two dashes each,
    // so at least 22 dashes are required before the loop compares them.
    ASSERT_GE(subPaths.size(), 2 * size_t(circumference / 22));
    // The angles grow clockwise on a y-down canvas, the way addCircle runs by default. A
    // difference of two atan2 results is above minus one turn, so the loop adds a turn at most
    // once, for an arc that passes the angle where atan2 jumps.
    const auto arcTo = [&](SkPoint a, SkPoint b) {
        // Arc length between two points on the circle, going forwards.
        double angle = std::atan2(b.fY - 50, b.fX - 50) - std::atan2(a.fY - 50, a.fX - 50);
        while (angle < 0) angle += 2 * M_PI;
        return angle * r;
    };
    // Every dash but a cut last one, and the gap after it, match the pattern.
    for (size_t i = 0; i + 1 < subPaths.size(); ++i) {
        const double dash = i % 2 == 0 ? 12 : 2;
        EXPECT_NEAR(arcTo(subPaths[i].points.front(), subPaths[i].points.back()), dash, 0.01) << i;
        // The arc above is measured from the end points alone. This one follows the chords in
        // between, so it also fails if the dash takes a detour or cuts the curve too coarsely.
        EXPECT_NEAR(subPaths[i].length(), dash, 0.01) << i;
        EXPECT_NEAR(arcTo(subPaths[i].points.back(), subPaths[i + 1].points.front()), 4, 0.01) << i;
        for (const SkPoint& p : subPaths[i].points) EXPECT_NEAR(SkPoint::Distance(p, {50, 50}), r, 0.02);
    }
}

TEST(DashPathEffect, FlattensCurvesMoreFinelyForLargerDeviceScales) {
    const float intervals[] = {30, 10};
    const sk_sp<SkPathEffect> dash = SkDashPathEffect::Make(intervals, 2, 0);
    const SkPath circle = SkPath::Circle(0, 0, 300);
    const int atScale1 = filtered(dash, circle, 1).countPoints();
    const int atScale4 = filtered(dash, circle, 4).countPoints();
    // A chord's distance from its arc shrinks with the square of its length, so a quarter of the
    // allowed error needs about twice the chords. Half as many again is asked for, as the dash
    // ends add points at either scale.
    EXPECT_GT(atScale4, atScale1 * 3 / 2);
}

TEST(DashPathEffect, ClosedRectangleDashesTurnItsCornersAndItsClosingSide) {
    // Perimeter 140 from the top-left corner, clockwise: dashes at
    // [0, 25], [35, 60], [70, 95], [105, 130].
    const float intervals[] = {25, 10};
    SkPath rect;
    rect.addRect(0, 0, 40, 30);
    const std::vector<SubPath> subPaths = subPathsOf(filtered(SkDashPathEffect::Make(intervals, 2, 0), rect));
    // The period of 35 goes into the perimeter exactly four times, so the contour ends with a full
    // gap and no dash has to be joined across the start. The third dash starts at 70, right on a
    // corner, and so has two points.
    ASSERT_EQ(subPaths.size(), 4u);
    const std::vector<std::vector<SkPoint>> expected = {
        {{0, 0}, {25, 0}},
        {{35, 0}, {40, 0}, {40, 20}},
        {{40, 30}, {15, 30}},
        {{5, 30}, {0, 30}, {0, 10}}, // along the closing side
    };
    for (size_t i = 0; i < expected.size(); ++i) {
        // Stops the test on a wrong point count, since the inner loop indexes both lists by the
        // expected size.
        ASSERT_EQ(subPaths[i].points.size(), expected[i].size()) << i;
        for (size_t j = 0; j < expected[i].size(); ++j) {
            EXPECT_NEAR(subPaths[i].points[j].fX, expected[i][j].fX, 1e-4) << i << "," << j;
            EXPECT_NEAR(subPaths[i].points[j].fY, expected[i][j].fY, 1e-4) << i << "," << j;
        }
    }
}

TEST(DashPathEffect, ADashThroughAClosedContoursStartIsOneDash) {
    // Phase 5: on [0, 20], then [30, 55], [65, 90], [100, 125] and [135, 140]
    // running on into [0, 20].
    const float intervals[] = {25, 10};
    SkPath rect;
    rect.addRect(0, 0, 40, 30);
    const std::vector<SubPath> subPaths = subPathsOf(filtered(SkDashPathEffect::Make(intervals, 2, 5), rect));
    ASSERT_EQ(subPaths.size(), 4u);
    // The joined dash comes last, where its first part begins, and not in front. Distance 135 lies
    // on the closing side at (0, 5), then come the corner and the 20 left over from the first
    // dash.
    const SubPath& joined = subPaths.back();
    ASSERT_EQ(joined.points.size(), 3u);
    EXPECT_NEAR(joined.points[0].fY, 5, 1e-4);
    EXPECT_EQ(joined.points[1], (SkPoint{0, 0}));
    EXPECT_NEAR(joined.points[2].fX, 20, 1e-4);
}

TEST(DashPathEffect, EachContourStartsThePatternAfresh) {
    const float intervals[] = {6, 4};
    SkPath path;
    path.moveTo(0, 0).lineTo(13, 0).moveTo(0, 10).lineTo(13, 10);
    const std::vector<SubPath> subPaths = subPathsOf(filtered(SkDashPathEffect::Make(intervals, 2, 2), path));
    // Phase 2 leaves 4 of the first dash, then a gap to 8 and a dash cut off at 13. If the pattern
    // ran on from one contour to the next, the second would begin at 15, or 5 into the period,
    // with a dash just 1 long.
    ASSERT_EQ(subPaths.size(), 4u);
    for (int contour = 0; contour < 2; ++contour) {
        EXPECT_NEAR(subPaths[2 * contour].points.front().fX, 0, 1e-5);
        EXPECT_NEAR(subPaths[2 * contour].points.back().fX, 4, 1e-5);
        EXPECT_NEAR(subPaths[2 * contour + 1].points.front().fX, 8, 1e-5);
        EXPECT_NEAR(subPaths[2 * contour + 1].points.back().fX, 13, 1e-5);
    }
}

TEST(DashPathEffect, GivesUpOnMoreDashesThanCanBeDrawnAndOnNonFinitePaths) {
    // One period is 2e-4 long, so the line of 1e6 would need about 5e9 dashes. Make accepts the
    // pattern, and the refusal comes from filterPath, which also has to leave no partial result.
    const float tiny[] = {1e-4f, 1e-4f};
    SkPath dst;
    EXPECT_FALSE(SkDashPathEffect::Make(tiny, 2, 0)->filterPath(&dst, SkPath::Line({0, 0}, {1e6f, 0}), 1));
    EXPECT_TRUE(dst.isEmpty());

    const float intervals[] = {10, 5};
    SkPath broken;
    broken.moveTo(0, 0).lineTo(NAN, 4);
    EXPECT_FALSE(SkDashPathEffect::Make(intervals, 2, 0)->filterPath(&dst, broken, 1));
    // An empty path is no error: the call succeeds and gives nothing, unlike the NaN path before
    // it.
    EXPECT_TRUE(SkDashPathEffect::Make(intervals, 2, 0)->filterPath(&dst, SkPath(), 1));
    EXPECT_TRUE(dst.isEmpty());
}

// ---- the discrete effect

std::vector<SkPoint> pointsOf(const SkPath& path) {
    std::vector<SkPoint> points(size_t(path.countPoints()));
    path.getPoints(points.data(), path.countPoints());
    return points;
}

TEST(DiscretePathEffect, SameSeedSamePointsOtherSeedOtherPoints) {
    SkPath path;
    path.moveTo(0, 0).cubicTo(40, -30, 80, 60, 150, 10).lineTo(150, 90);
    // Each run builds its own effect, so equal points show that the result depends on the seed and
    // not on state kept in one object.
    const std::vector<SkPoint> first = pointsOf(filtered(SkDiscretePathEffect::Make(6, 3, 11), path));
    const std::vector<SkPoint> again = pointsOf(filtered(SkDiscretePathEffect::Make(6, 3, 11), path));
    const std::vector<SkPoint> other = pointsOf(filtered(SkDiscretePathEffect::Make(6, 3, 12), path));
    ASSERT_GT(first.size(), 20u);
    EXPECT_EQ(first, again);
    // The seed moves points but must not change how many there are. The loop below relies on this
    // when it compares the lists index by index.
    ASSERT_EQ(first.size(), other.size());
    size_t moved = 0;
    for (size_t i = 0; i < first.size(); ++i) moved += first[i] != other[i];
    EXPECT_GT(moved, first.size() / 2);
}

TEST(DiscretePathEffect, MovesPointsSidewaysByAtMostTheDeviation) {
    const float deviation = 3;
    const SkPath out = filtered(SkDiscretePathEffect::Make(10, deviation, 0), SkPath::Line({0, 0}, {200, 0}));
    const std::vector<SubPath> subPaths = subPathsOf(out);
    ASSERT_EQ(subPaths.size(), 1u);
    const std::vector<SkPoint>& points = subPaths[0].points;
    // 20 segments have 21 points. The line lies along x, so x shows any shift along the path and y
    // is the sideways movement. Both end points have to stay exactly where they were.
    ASSERT_EQ(points.size(), 21u) << "200 / 10 segments";
    EXPECT_EQ(points.front(), (SkPoint{0, 0}));
    EXPECT_EQ(points.back(), (SkPoint{200, 0}));
    float largest = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        EXPECT_NEAR(points[i].fX, 10.0f * i, 1e-3) << "moved along the line at " << i;
        EXPECT_LE(std::fabs(points[i].fY), deviation) << i;
        largest = std::max(largest, std::fabs(points[i].fY));
    }
    // An effect that moved nothing would pass all the checks in the loop, so at least one point
    // must be more than 1.5 away.
    EXPECT_GT(largest, deviation / 2) << "the effect must actually shake";
}

TEST(DiscretePathEffect, SegmentCountFollowsTheLengthAndClosedContoursStayClosed) {
    struct Case {
        float radius, segLength;
    };
    for (const Case& c : {Case{40, 5}, Case{40, 13}, Case{10, 2}, Case{100, 7}}) {
        SkPath circle;
        circle.addCircle(0, 0, c.radius);
        const std::vector<SubPath> subPaths = subPathsOf(filtered(SkDiscretePathEffect::Make(c.segLength, 2, 3), circle));
        ASSERT_EQ(subPaths.size(), 1u);
        EXPECT_TRUE(subPaths[0].closed);
        // Radius 40 with segments of 13 gives 19.3, for example. A contour holds a whole number of
        // segments, so the count may differ from this by up to 1.
        const double expected = 2 * M_PI * c.radius / c.segLength;
        EXPECT_NEAR(double(subPaths[0].points.size()), expected, 1.0) << c.radius << " / " << c.segLength;
        // The circle is centred on the origin, so the length of the point as a vector is its
        // radius. The limit is the deviation of 2 plus a little for rounding and for measuring a
        // curve.
        for (const SkPoint& p : subPaths[0].points) EXPECT_NEAR(p.length(), c.radius, 2.01);
    }
}

TEST(DiscretePathEffect, GivesUpOnMoreSegmentsThanCanBeDrawn) {
    SkPath dst;
    // 1e4 / 1e-3 would be ten million segments.
    EXPECT_FALSE(SkDiscretePathEffect::Make(1e-3f, 1)->filterPath(&dst, SkPath::Line({0, 0}, {1e4f, 0}), 1));
    EXPECT_TRUE(dst.isEmpty());
}

} // namespace
