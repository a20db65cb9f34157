// Matrices, rounded rects, colours and paints: the values the canvas is given.

#include "core/SkColor.h"
#include "core/SkMatrix.h"
#include "core/SkPaint.h"
#include "core/SkRRect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// Feeds the value types a canvas receives with small inputs whose results can be worked out by
// hand: matrix order, inversion and fitting, corner radii, colour rounding and paint setters. This
// NaN recurs as the bad input, which must be refused, ignored or turned into a defined value
// depending on the call. Results that pass through trigonometry or division are compared with a
// tolerance.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

void expectNear(SkPoint actual, SkPoint expected, float tolerance = 1e-4f)
{
    EXPECT_NEAR(actual.fX, expected.fX, tolerance);
    EXPECT_NEAR(actual.fY, expected.fY, tolerance);
}

TEST(CoreMatrix, PreAppliesFirstPostAppliesLast)
{
    SkMatrix m = SkMatrix::Translate(10, 0);
    m.preScale(2, 2);  // scale, then translate
    expectNear(m.mapXY(1, 1), {12, 2});
    m.postRotate(90);  // then a quarter turn: (x, y) -> (-y, x)
    expectNear(m.mapXY(1, 1), {-2, 12});
    EXPECT_TRUE(m.rectStaysRect());
    // Concat applies its second matrix first: (1, 1) scales to (3, 3), then moves to (4, 3).
    EXPECT_EQ(SkMatrix::Concat(SkMatrix::Translate(1, 0), SkMatrix::Scale(3, 3)).mapXY(1, 1), (SkPoint{4, 3}));
}

TEST(CoreMatrix, RotateAboutAPivotKeepsThePivot)
{
    SkMatrix m = SkMatrix::RotateDeg(-44.0f, {30, 40});
    expectNear(m.mapXY(30, 40), {30, 40});
    expectNear(SkMatrix::RotateDeg(90).mapXY(1, 0), {0, 1});
}

TEST(CoreMatrix, InvertsAffineAndPerspectiveAndRefusesSingular)
{
    // The first matrix is affine with determinant 2 * 1.5 + 0.5 * 0.25 = 3.125. The second has a
    // non-trivial bottom row, so mapping also divides by a w that varies with the point.
    const SkMatrix matrices[] = {
        SkMatrix::MakeAll(2, 0.5f, 3, -0.25f, 1.5f, -7, 0, 0, 1),
        SkMatrix::MakeAll(1, 0.2f, 5, 0.1f, 1, 2, 0.001f, 0.002f, 1),
    };
    for (const SkMatrix& m : matrices)
    {
        SkMatrix inverse;
        ASSERT_TRUE(m.invert(&inverse));
        const SkPoint p{13, -4};
        expectNear(inverse.mapPoint(m.mapPoint(p)), p, 1e-3f);
    }
    // Given a recognisable value first, so the last check shows that a failed invert leaves its
    // output alone. A zero x scale makes the determinant 0.
    SkMatrix untouched = SkMatrix::Translate(1, 2);
    EXPECT_FALSE(SkMatrix::Scale(0, 1).invert(&untouched));
    EXPECT_FALSE(SkMatrix::Scale(kNaN, 1).invert(&untouched));
    EXPECT_EQ(untouched, SkMatrix::Translate(1, 2));
}

TEST(CoreMatrix, MapRectIsTheBoundsOfTheMappedCorners)
{
    // With 10 * cos 45° = 7.071, the corners land on (0, 0), (7.071, 7.071), (0, 14.142) and
    // (-7.071, 7.071); the bounds take the extremes of these.
    SkRect r = SkMatrix::RotateDeg(45).mapRect(SkRect::MakeLTRB(0, 0, 10, 10));
    EXPECT_NEAR(r.fLeft, -7.0710678f, 1e-4);
    EXPECT_NEAR(r.fRight, 7.0710678f, 1e-4);
    EXPECT_NEAR(r.fTop, 0, 1e-4);
    EXPECT_NEAR(r.fBottom, 14.142136f, 1e-4);
    SkRect mirrored;
    // Mirroring turns x from 1..3 into -1..-3, and the result must come back sorted, with left
    // below right. The return value says that the image is still a rectangle.
    EXPECT_TRUE(SkMatrix::Scale(-1, 2).mapRect(&mirrored, SkRect::MakeLTRB(1, 1, 3, 2)));
    EXPECT_EQ(mirrored, SkRect::MakeLTRB(-3, 2, -1, 4));
}

TEST(CoreMatrix, RectToRectFitsAsAsked)
{
    // The source is twice as wide as it is high. Keeping its proportions allows a scale of 30 /
    // 1.5 = 20, which makes it 15 high and leaves 15 spare units: below for start, 7.5 on each
    // side for center, above for end. Fill scales x by 20 and y by 40 instead.
    const SkRect src = SkRect::MakeWH(1.5f, 0.75f), dst = SkRect::MakeXYWH(10, 20, 30, 30);
    struct Case
    {
        SkMatrix::ScaleToFit fit;
        SkRect expected;
    } cases[] = {
        {SkMatrix::kFill_ScaleToFit, {10, 20, 40, 50}},
        {SkMatrix::kStart_ScaleToFit, {10, 20, 40, 35}},
        {SkMatrix::kCenter_ScaleToFit, {10, 27.5f, 40, 42.5f}},
        {SkMatrix::kEnd_ScaleToFit, {10, 35, 40, 50}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(int(c.fit));
        SkRect mapped = SkMatrix::RectToRect(src, dst, c.fit).mapRect(src);
        EXPECT_NEAR(mapped.fLeft, c.expected.fLeft, 1e-4);
        EXPECT_NEAR(mapped.fTop, c.expected.fTop, 1e-4);
        EXPECT_NEAR(mapped.fRight, c.expected.fRight, 1e-4);
        EXPECT_NEAR(mapped.fBottom, c.expected.fBottom, 1e-4);
    }
    // Starts away from identity so that the reset on an empty source can be seen.
    SkMatrix m = SkMatrix::Scale(3, 3);
    EXPECT_FALSE(m.setRectToRect(SkRect::MakeEmpty(), dst, SkMatrix::kFill_ScaleToFit));
    EXPECT_TRUE(m.isIdentity());
}

TEST(CoreRRect, RadiiThatDoNotFitShrinkTogether)
{
    SkRRect rr = SkRRect::MakeRectXY(SkRect::MakeWH(20, 10), 15, 4);
    // 15 + 15 > 20: both axes scale by 20/30.
    EXPECT_NEAR(rr.getSimpleRadii().fX, 10, 1e-4);
    EXPECT_NEAR(rr.getSimpleRadii().fY, 4 * 20.0f / 30, 1e-4);
    // A zero radius on one axis squares the corner even though the other is 4. Radii of half of
    // both sides leave no straight edge, hence an oval.
    EXPECT_TRUE(SkRRect::MakeRectXY(SkRect::MakeWH(20, 10), 0, 4).isRect());
    EXPECT_TRUE(SkRRect::MakeRectXY(SkRect::MakeWH(20, 20), 10, 10).isOval());
    EXPECT_TRUE(SkRRect::MakeRectXY(SkRect::MakeLTRB(0, 0, kNaN, 5), 1, 1).isEmpty());
}

TEST(CoreRRect, InsetAndOutsetMoveEdgesAndRoundedRadii)
{
    SkRRect rr = SkRRect::MakeRectXY(SkRect::MakeLTRB(10, 10, 50, 30), 4, 4);
    SkRRect grown = rr;
    // A negative inset grows the shape: each edge moves out by 3 and the radii go from 4 to 7.
    grown.inset(-3, -3);
    EXPECT_EQ(grown.rect(), SkRect::MakeLTRB(7, 7, 53, 33));
    EXPECT_EQ(grown.getSimpleRadii(), (SkVector{7, 7}));

    SkRRect shrunk;
    rr.inset(5, 5, &shrunk);
    EXPECT_TRUE(shrunk.isRect());  // radii reached zero: square
    EXPECT_EQ(shrunk.rect(), SkRect::MakeLTRB(15, 15, 45, 25));

    SkRRect square = SkRRect::MakeRect(SkRect::MakeWH(10, 10));
    square.outset(2, 2);
    EXPECT_TRUE(square.isRect());  // square corners stay square

    SkRRect collapsed;
    // The height is 20, so insetting by 15 makes top and bottom cross (25 against 15). The result
    // is empty but stays centred on y = 20.
    rr.inset(15, 15, &collapsed);
    EXPECT_TRUE(collapsed.isEmpty());
    EXPECT_EQ(collapsed.rect().centerY(), 20);
}

TEST(CoreColor, FloatColoursRoundToNearestEightBits)
{
    EXPECT_EQ((SkColor4f{0, 0, 0, 0.4f}).toSkColor(), 0x66000000u);  // 102
    // 0.5 * 255 = 127.5 rounds up to 128, and 0.2 * 255 is 51. The next check clamps 2 to 1 and -1
    // to 0, and takes NaN as 0.
    EXPECT_EQ((SkColor4f{1, 0.5f, 0.2f, 1}).toSkColor(), SkColorSetARGB(255, 255, 128, 51));
    EXPECT_EQ((SkColor4f{2, -1, kNaN, 1}).toSkColor(), SkColorSetARGB(255, 255, 0, 0));
    EXPECT_EQ(SkColor4f::FromColor(0x80FF4000).toSkColor(), 0x80FF4000u);
}

TEST(CorePaint, KeepsColourWhenAlphaChangesAndRefusesBadValues)
{
    SkPaint paint;
    paint.setColor(0xFF336699);
    // Only the top byte changes: 127.5 rounds to 0x80 and the colour bits 336699 stay.
    paint.setAlphaf(0.5f);
    EXPECT_EQ(paint.getColor(), 0x80336699u);
    paint.setAlpha(0x2B);
    EXPECT_EQ(paint.getColor(), 0x2B336699u);
    paint.setAlphaf(kNaN);
    EXPECT_EQ(paint.getAlpha(), 0);

    paint.setStrokeWidth(3);
    // Negative and NaN widths are ignored, so the earlier 3 survives. The miter limit and style
    // below were never set, so the values read back are those a new paint starts with.
    paint.setStrokeWidth(-1);
    paint.setStrokeWidth(kNaN);
    EXPECT_EQ(paint.getStrokeWidth(), 3);
    paint.setStrokeMiter(kNaN);
    EXPECT_EQ(paint.getStrokeMiter(), 4);
    paint.setStyle(SkPaint::Style(7));
    EXPECT_EQ(paint.getStyle(), SkPaint::kFill_Style);
}
}  // namespace
