// Lengths and positions along paths: lines, curves, closing and contours.
#include "core/SkPath.h"
#include "core/SkPathMeasure.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Arc length of a cubic by many small chords in double precision.
double cubicLength(const SkPoint p[4]) {
    // Chords of a curve are never longer than the curve, so the sum comes close to the true length
    // from below. With this many steps the shortfall is far under the 1e-4 the test allows, and
    // doubles keep the rounding of so many tiny additions small.
    const int steps = 200000;
    double length = 0, px = p[0].fX, py = p[0].fY;
    for (int i = 1; i <= steps; ++i) {
        const double t = double(i) / steps, u = 1 - t;
        const double x = u * u * u * p[0].fX + 3 * u * u * t * p[1].fX + 3 * u * t * t * p[2].fX + t * t * t * p[3].fX;
        const double y = u * u * u * p[0].fY + 3 * u * u * t * p[1].fY + 3 * u * t * t * p[2].fY + t * t * t * p[3].fY;
        length += std::hypot(x - px, y - py);
        px = x;
        py = y;
    }
    return length;
}

TEST(PathMeasure, LengthsOfLinesCurvesAndClosedShapes) {
    struct Case {
        const char* name;
        SkPath path;
        bool forceClosed;
        double expected;
        double relative;
    };
    const SkPoint cubic[4] = {{10, 10}, {120, -40}, {-30, 90}, {200, 60}};
    SkPath cubicPath;
    cubicPath.moveTo(cubic[0]).cubicTo(cubic[1], cubic[2], cubic[3]);
    SkPath polyline;
    polyline.moveTo(0, 0).lineTo(3, 4).lineTo(3, 10).lineTo(-5, 10);
    SkPath openTriangle;
    openTriangle.moveTo(0, 0).lineTo(30, 0).lineTo(30, 40);
    SkPath closedTriangle = openTriangle;
    closedTriangle.close();
    SkPath quad;
    quad.moveTo(0, 0).quadTo(50, 100, 100, 0);
    // The quad's length in closed form.
    const double quadLength = 50 * std::sqrt(5.0) + 25 * std::asinh(2.0);
    // Straight shapes must be nearly exact, while curves are given a looser relative error. The
    // triangle's sides are 30, 40 and 50: left open it measures 70, and either a close or
    // forceClosed adds the 50. A lone move stays at 0 even when forced closed.
    const Case cases[] = {
        {"line", SkPath::Line({1, 2}, {4, 6}), false, 5, 1e-6},
        {"polyline", polyline, false, 5 + 6 + 8, 1e-6},
        {"circle r 50", SkPath::Circle(0, 0, 50), false, 2 * M_PI * 50, 1e-4},
        {"circle r 3", SkPath::Circle(0, 0, 3), false, 2 * M_PI * 3, 2e-4},
        {"circle r 0.1", SkPath::Circle(0, 0, 0.1f), false, 2 * M_PI * 0.1, 2e-4},
        {"circle r 2000", SkPath::Circle(0, 0, 2000), false, 2 * M_PI * 2000, 1e-4},
        {"oval", SkPath::Oval(SkRect::MakeLTRB(0, 0, 100, 100)), false, M_PI * 100, 1e-4},
        {"cubic", cubicPath, false, cubicLength(cubic), 1e-4},
        {"quad", quad, false, quadLength, 1e-4},
        {"open triangle", openTriangle, false, 70, 1e-6},
        {"open triangle forced closed", openTriangle, true, 120, 1e-6},
        {"closed triangle", closedTriangle, false, 120, 1e-6},
        {"empty", SkPath(), false, 0, 0},
        {"lone move", SkPath().moveTo(4, 4), true, 0, 0},
    };
    for (const Case& c : cases) {
        SkPathMeasure measure(c.path, c.forceClosed);
        // The fixed 1e-5 gives the cases with an expected length of 0 some tolerance, since a
        // relative one would be 0 there.
        EXPECT_NEAR(measure.getLength(), c.expected, c.expected * c.relative + 1e-5) << c.name;
    }
}

TEST(PathMeasure, MeasuresTheFirstContourThenMovesOn) {
    SkPath path;
    path.moveTo(0, 0).lineTo(10, 0);
    path.moveTo(50, 50); // a move that starts nothing is no contour
    path.moveTo(0, 20).lineTo(0, 50).close();
    path.addCircle(0, 0, 5);
    SkPathMeasure measure(path, false);
    EXPECT_FLOAT_EQ(measure.getLength(), 10);
    EXPECT_FALSE(measure.isClosed());
    // nextContour replaces the contour being measured, so getLength and isClosed speak of the new
    // one from here on. The order of these checks therefore follows the order in which the
    // contours were added.
    ASSERT_TRUE(measure.nextContour());
    EXPECT_FLOAT_EQ(measure.getLength(), 60) << "there and back along the close";
    EXPECT_TRUE(measure.isClosed());
    ASSERT_TRUE(measure.nextContour());
    EXPECT_NEAR(measure.getLength(), 2 * M_PI * 5, 2e-4 * 2 * M_PI * 5);
    // After the last contour the length drops to 0 and does not keep the circle's value. Asking
    // again gives the same refusal and does not start over.
    EXPECT_FALSE(measure.nextContour());
    EXPECT_EQ(measure.getLength(), 0);
    EXPECT_FALSE(measure.nextContour());
}

TEST(PathMeasure, ALineAfterACloseStartsAtTheClosedContoursStart) {
    SkPath path;
    path.moveTo(0, 0).lineTo(10, 0).close().lineTo(0, 10);
    SkPathMeasure measure(path, false);
    // 10 out and 10 back along the close. The line after the close has no move of its own, yet
    // forms a second contour, which begins at (0, 0), where the close brought the pen.
    EXPECT_FLOAT_EQ(measure.getLength(), 20);
    ASSERT_TRUE(measure.nextContour());
    EXPECT_FLOAT_EQ(measure.getLength(), 10);
    SkPoint start;
    // The tangent pointer may be null when just the position is wanted.
    ASSERT_TRUE(measure.getPosTan(0, &start, nullptr));
    EXPECT_EQ(start, (SkPoint{0, 0}));
}

TEST(PathMeasure, PositionAndTangentAlongTheContour) {
    SkPath path;
    path.moveTo(0, 0).lineTo(10, 0).lineTo(10, 20);
    SkPathMeasure measure(path, false);
    struct Case {
        float distance;
        SkPoint position, tangent;
    };
    // The contour is 30 long. Distance 15 uses up the first side of 10 and goes 5 along the
    // second, giving (10, 5). Distances outside the contour are clamped: 99 gives the end and -3
    // the start, each with the tangent of the side it lies on.
    const Case cases[] = {{0, {0, 0}, {1, 0}},     {4, {4, 0}, {1, 0}},     {15, {10, 5}, {0, 1}},
                          {30, {10, 20}, {0, 1}}, {99, {10, 20}, {0, 1}}, {-3, {0, 0}, {1, 0}}};
    for (const Case& c : cases) {
        SkPoint position;
        SkVector tangent;
        ASSERT_TRUE(measure.getPosTan(c.distance, &position, &tangent)) << c.distance;
        EXPECT_NEAR(position.fX, c.position.fX, 1e-5) << c.distance;
        EXPECT_NEAR(position.fY, c.position.fY, 1e-5) << c.distance;
        EXPECT_NEAR(tangent.fX, c.tangent.fX, 1e-5) << c.distance;
        EXPECT_NEAR(tangent.fY, c.tangent.fY, 1e-5) << c.distance;
    }
    SkPoint position;
    // NaN cannot be clamped to either end, so it is refused.
    EXPECT_FALSE(measure.getPosTan(NAN, &position, nullptr));
    // Without a path there is no position to give, not even at distance 0.
    SkPathMeasure empty;
    EXPECT_FALSE(empty.getPosTan(0, &position, nullptr));
    EXPECT_EQ(empty.getLength(), 0);
}

TEST(PathMeasure, NonFinitePathsMeasureNothing) {
    SkPath path;
    path.moveTo(0, 0).lineTo(INFINITY, 0);
    SkPathMeasure measure(path, false);
    // One infinite point rules out the whole path: the length is 0, not infinite, and there is no
    // contour to go on to.
    EXPECT_EQ(measure.getLength(), 0);
    EXPECT_FALSE(measure.nextContour());
}

} // namespace
