// Every primitive as a picture: each case drawn at scale 1 and 2 into BGRA and
// RGBA surfaces, compared with one golden per case and scale (both byte orders
// must give that same picture), plus the effects the canvas applies.

#include "CoreRaster.h"
#include "core/SkMaskFilter.h"
#include "core/SkPaint.h"
#include "core/SkPath.h"
#include "core/SkRRect.h"
#include "effects/SkDashPathEffect.h"
#include "effects/SkGradientShader.h"
#include "effects/SkImageFilters.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using coretest::Raster;

namespace
{
// Cairo's rasteriser is deterministic; one step of slack absorbs rounding
// differences between Cairo/pixman builds without hiding a misplaced edge.
constexpr mrvtest::Tolerance kTolerance{2, 0.002};

// A multiple of the 8-unit checker cell, so the background is eight whole cells each way at either
// scale.
constexpr int kSide = 64;  // local units; the surface is kSide × scale pixels

// Relies on a new paint having the fill style; stroke() builds on this and then changes the style.
SkPaint fill(SkColor color, bool antiAlias = true)
{
    SkPaint paint;
    paint.setColor(color);
    paint.setAntiAlias(antiAlias);
    return paint;
}

// A width of 0 asks for a hairline, which stays one device pixel wide whatever the canvas scale.
SkPaint stroke(SkColor color, float width)
{
    SkPaint paint = fill(color);
    paint.setStyle(SkPaint::kStroke_Style);
    paint.setStrokeWidth(width);
    return paint;
}

// A light background with a checker, so alpha and holes are visible.
void background(SkCanvas* canvas)
{
    canvas->clear(0xFFF4F1EA);
    SkPaint checker = fill(0xFFD8D4CC, false);
    // Odd rows start 8 units in: y = 0 begins at x = 0, y = 8 at x = 8, y = 16 at 0 again. Cell
    // edges fall on whole pixels at both scales, so turning antialiasing off loses nothing.
    for (int y = 0; y < kSide; y += 8)
        for (int x = (y / 8 % 2) * 8; x < kSide; x += 16)
            canvas->drawRect(SkRect::MakeXYWH(float(x), float(y), 8, 8), checker);
}

// One picture. The canvas reaches draw already scaled and with the background painted, so
// coordinates are in local units. A clip or translation may be left in place because each test
// draws on fresh surfaces.
struct Case
{
    // Becomes part of both the golden's name and the test's name, so it must be unique and use
    // only letters, digits and underscores. Renaming a case makes it look for another golden.
    const char* name;
    // Each save or layer opened here must be restored, since the test expects a save count of 1
    // afterwards.
    std::function<void(SkCanvas*)> draw;
};

// Param refers to these by index, and allParams() takes the array's size, so a new entry adds a
// test at each scale by itself.
const Case kCases[] = {
    {"rect", [](SkCanvas* c) {
         // The fractional edges cover pixels partly at scale 1, which exercises antialiasing. The
         // next rectangle has whole coordinates and no antialiasing, and its alpha lets the
         // checker through.
         c->drawRect(SkRect::MakeLTRB(6.5f, 8.25f, 40.75f, 30), fill(0xFF2A6FDB));
         c->drawRect(SkRect::MakeLTRB(20, 36, 58, 58), fill(0xC0E0482A, false));
         SkPaint miter = stroke(0xFF1B1B1B, 3);
         c->drawRect(SkRect::MakeLTRB(44, 6, 58, 28), miter);
         SkPaint bevel = stroke(0xFF1B8A4B, 4);
         bevel.setStrokeJoin(SkPaint::kBevel_Join);
         c->drawRect(SkRect::MakeLTRB(6, 38, 16, 58), bevel);
     }},
    {"rrect", [](SkCanvas* c) {
         c->drawRRect(SkRRect::MakeRectXY(SkRect::MakeLTRB(4, 4, 38, 28), 8, 8), fill(0xFF7A3FC4));
         // Unequal radii, 12 across and 6 down, give elliptical corners.
         c->drawRRect(SkRRect::MakeRectXY(SkRect::MakeLTRB(26.5f, 22.5f, 60, 60), 12, 6), stroke(0xFF0E7C86, 2));
         SkRRect grown = SkRRect::MakeRectXY(SkRect::MakeLTRB(8, 38, 20, 56), 3, 3);
         // Moves the edges to 6, 36, 22 and 58 and the radii from 3 to 5, so the outline stays
         // parallel to the original.
         grown.outset(2, 2);
         c->drawRRect(grown, stroke(0xFF333333, 1));
     }},
    {"circle", [](SkCanvas* c) {
         c->drawCircle(22, 22, 16, fill(0xFFE8A317));
         c->drawCircle(42.5f, 42.5f, 16.25f, stroke(0xFF2B2B6E, 1));
         c->drawCircle(50, 12, 1.5f, fill(0xFF000000));
     }},
    {"line", [](SkCanvas* c) {
         const SkPaint::Cap caps[] = {SkPaint::kButt_Cap, SkPaint::kRound_Cap, SkPaint::kSquare_Cap};
         for (int n = 0; n < 3; ++n)
         {
             SkPaint paint = stroke(0xFF225588, 6);
             paint.setStrokeCap(caps[n]);
             // The lines run from y = 12 to 8, 26 to 26 and 40 to 44, so the caps are seen on a
             // rising, a level and a falling line.
             c->drawLine(12, 12 + 14.0f * n, 52, 8 + 18.0f * n, paint);
         }
         // Centred on y = 56, this line straddles two pixel rows at scale 1. The next spans 60.125
         // to 60.875, inside a single row.
         c->drawLine(8, 56, 56, 56, stroke(0xFFCC2222, 1));
         c->drawLine(8, 60.5f, 56, 60.5f, stroke(0xFFCC2222, 0.75f));
     }},
    {"hairline", [](SkCanvas* c) {
         SkPaint hair = stroke(0xFF000000, 0);
         // Half coordinates put the hairline on pixel centres at scale 1, but on pixel boundaries
         // at scale 2 (4.5 becomes 9).
         c->drawRect(SkRect::MakeLTRB(4.5f, 4.5f, 59.5f, 59.5f), hair);
         c->drawCircle(32, 32, 20, hair);
         SkPath zigzag;
         zigzag.moveTo(8, 40).lineTo(20, 20).lineTo(32, 44).lineTo(44, 16).lineTo(56, 40);
         hair.setColor(0xFFB03030);
         c->drawPath(zigzag, hair);
     }},
    {"points", [](SkCanvas* c) {
         const SkPoint pts[] = {{6, 6}, {58, 20}, {6, 32}, {58, 32}, {10, 58}, {54, 40}, {30, 50}};
         SkPaint paint = stroke(0xFF6B2FA3, 3);
         paint.setStrokeCap(SkPaint::kRound_Cap);
         c->drawPoints(SkCanvas::kLines_PointMode, 7, pts, paint);  // the seventh point is ignored
         const SkPoint dots[] = {{40, 6}, {48, 6}, {56, 6}};
         SkPaint square = stroke(0xFF111111, 4);  // butt caps: square dots
         c->drawPoints(SkCanvas::kPoints_PointMode, 3, dots, square);
         square.setStrokeCap(SkPaint::kRound_Cap);
         // Moves the same three dots from y = 6 to y = 12, so the round row sits below the square
         // one.
         c->translate(0, 6);
         c->drawPoints(SkCanvas::kPoints_PointMode, 3, dots, square);
     }},
    {"path", [](SkCanvas* c) {
         SkPath curves;
         // A conic weight above 1 gives a hyperbolic arc, drawn closer to its control point than a
         // parabola would be.
         curves.moveTo(4, 30).quadTo(16, 2, 30, 20).conicTo(44, 2, 60, 20, 3.0f).cubicTo(62, 40, 40, 26, 30, 34)
             .close();
         c->drawPath(curves, fill(0xFF0F8F6F));
         // The five-pointed star crosses itself, and its centre is enclosed twice. Even-odd
         // therefore leaves that pentagon empty, where winding would fill it.
         SkPath star(SkPathFillType::kEvenOdd);
         const SkPoint pts[] = {{32, 36}, {42, 62}, {16, 46}, {48, 46}, {22, 62}};
         star.addPoly(pts, 5, true);
         c->drawPath(star, fill(0xFFD04A02));
         SkPaint round = stroke(0xFF101010, 2.5f);
         round.setStrokeJoin(SkPaint::kRound_Join);
         SkPath tick;
         tick.moveTo(46, 54).lineTo(52, 60).lineTo(62, 44);
         c->drawPath(tick, round);
     }},
    {"gradient", [](SkCanvas* c) {
         // The ramp runs from x = 8 to 56 while the shape spans 2 to 62, so clamping shows as flat
         // end colours. Null positions space the colours evenly, putting the middle one at x = 32.
         const SkPoint pts[2] = {{8, 0}, {56, 0}};
         const SkColor colors[3] = {0xFFE23B3B, 0xFFF5D142, 0xFF2F7DE1};
         SkPaint paint = fill(SK_ColorBLACK);
         paint.setShader(SkGradientShader::MakeLinear(pts, colors, nullptr, 3, SkTileMode::kClamp));
         c->drawRRect(SkRRect::MakeRectXY(SkRect::MakeLTRB(2, 4, 62, 28), 6, 6), paint);
         const SkPoint down[2] = {{0, 34}, {0, 60}};
         const SkColor fade[2] = {0xFF000000, 0x00000000};
         paint.setShader(SkGradientShader::MakeLinear(down, fade, nullptr, 2, SkTileMode::kClamp));
         // The paint's alpha multiplies the shader's, so the fade starts about half opaque and
         // ends clear.
         paint.setAlphaf(0.5f);
         c->drawRect(SkRect::MakeLTRB(8, 32, 56, 62), paint);
     }},
    {"clip_rect", [](SkCanvas* c) {
         c->save();
         // The rotation comes before the clip, so the clip itself is turned and needs its slanted
         // edges antialiased. drawColor then fills just that area.
         c->rotate(20, 32, 32);
         c->clipRect(SkRect::MakeLTRB(12, 12, 52, 52), true);
         c->drawColor(0xFF3366CC);
         c->restore();
         // The restore above dropped the rotation, so this clip is upright. At scale 1 its edge at
         // 30.5 cuts a pixel in half, and without antialiasing that pixel must be wholly in or
         // out.
         c->clipRect(SkRect::MakeLTRB(0, 0, 30.5f, 64), false);
         c->drawCircle(32, 32, 10, fill(0xFFFFFFFF));
     }},
    {"clip_rrect", [](SkCanvas* c) {
         c->clipRRect(SkRRect::MakeRectXY(SkRect::MakeLTRB(6.5f, 10, 57.5f, 54), 14, 14), true);
         // The stripes run the full width, so their visible ends come from the rounded clip alone.
         for (int n = 0; n < 8; ++n)
             c->drawRect(SkRect::MakeXYWH(0, 8.0f * n, 64, 4), fill(0xFF8C1C5C));
     }},
    {"clip_out", [](SkCanvas* c) {
         c->save();
         // Difference keeps what lies outside the rounded rectangle, so the line is interrupted in
         // the middle. The dot after the restore can be drawn inside the hole again.
         c->clipRRect(SkRRect::MakeRectXY(SkRect::MakeLTRB(16, 20, 48, 44), 6, 6), SkClipOp::kDifference, true);
         c->drawLine(4, 32, 60, 32, stroke(0xFF1E1E1E, 3));
         c->drawCircle(32, 32, 20, stroke(0xFF1A73E8, 2));
         c->restore();
         c->drawCircle(32, 32, 3, fill(0xFF1A73E8));
     }},
    {"layer_alpha", [](SkCanvas* c) {
         // 102 / 255 is an opacity of 0.4, applied once when the layer is restored.
         c->saveLayerAlpha(nullptr, 102);
         c->drawCircle(24, 32, 16, fill(0xFFD62828));
         c->drawCircle(40, 32, 16, fill(0xFF003049));  // the overlap is not darker: one group
         c->restore();
     }},
    {"layer_clear", [](SkCanvas* c) {
         // Clearing needs the layer: the holes are cut in the layer's own pixels and show the
         // checker after the restore. Drawn straight on the canvas, they would erase the
         // background too.
         c->saveLayer(nullptr, nullptr);
         c->drawRRect(SkRRect::MakeRectXY(SkRect::MakeLTRB(6, 10, 58, 54), 10, 10), fill(0xFF2E7D32));
         SkPaint punch = fill(SK_ColorBLACK);
         punch.setBlendMode(SkBlendMode::kClear);
         c->drawCircle(32, 32, 12, punch);
         c->save();
         c->clipRect(SkRect::MakeLTRB(6, 46, 58, 50));
         // clear respects the clip, so it wipes just the band from y = 46 to 50.
         c->clear(SK_ColorTRANSPARENT);
         c->restore();
         c->restore();
     }},
    {"blend_src", [](SkCanvas* c) {
         SkPaint over = fill(0x80C81E1E);
         c->drawRect(SkRect::MakeLTRB(6, 6, 36, 36), over);
         SkPaint src = over;
         // Src replaces pixels, alpha included, instead of blending. In the overlap from 28 to 36
         // neither the first square nor the checker remains, and the result stays translucent.
         src.setBlendMode(SkBlendMode::kSrc);
         c->drawRect(SkRect::MakeLTRB(28, 28, 58, 58), src);
         c->save();
         c->clipRect(SkRect::MakeLTRB(40, 4, 60, 20));
         c->drawColor(0x401E50C8, SkBlendMode::kSrc);
         c->restore();
     }},
    {"transformed_stroke", [](SkCanvas* c) {
         c->translate(32, 32);
         c->rotate(30);
         // In the rotated axes the 2-unit pen becomes 5 wide along x and stays 2 along y, so the
         // long sides are thicker than the short ones.
         c->scale(2.5f, 1);  // an elliptical pen: thick on x, thin on y
         c->drawRect(SkRect::MakeLTRB(-9, -16, 9, 16), stroke(0xFF5D4037, 2));
         c->drawLine(-9, 0, 9, 0, stroke(0xFF000000, 0));  // still one device pixel
     }},
    {"effect_dash", [](SkCanvas* c) {
         const float intervals[2] = {6, 3};
         SkPaint dashed = stroke(0xFF004D99, 2);
         dashed.setPathEffect(SkDashPathEffect::Make(intervals, 2, 0));
         // A failure here returns from the lambda only, and the test body goes on to its
         // comparisons.
         ASSERT_NE(dashed.getPathEffect(), nullptr);
         // The circumference is about 125.7 units, not a multiple of the 9-unit dash period, so
         // the last gap before the start is slightly short.
         c->drawCircle(32, 30, 20, dashed);
         c->drawLine(6, 58, 58, 58, dashed);
     }},
    {"effect_blur", [](SkCanvas* c) {
         SkPaint shadow = fill(0xC0000000);
         shadow.setMaskFilter(SkMaskFilter::MakeBlur(kNormal_SkBlurStyle, 3));
         ASSERT_NE(shadow.getMaskFilter(), nullptr);
         // The shadow has the card's size, is shifted by (2, 4) and is drawn first, so the card
         // covers all but its edges.
         c->drawRRect(SkRRect::MakeRectXY(SkRect::MakeLTRB(14, 16, 50, 48), 6, 6), shadow);
         c->drawRRect(SkRRect::MakeRectXY(SkRect::MakeLTRB(12, 12, 48, 44), 6, 6), fill(0xFFFAFAFA));
     }},
    {"effect_shadow", [](SkCanvas* c) {
         SkPaint layer;
         layer.setImageFilter(SkImageFilters::DropShadow(2, 3, 2, 2, 0xA0902000));  // reddish: red and blue must not trade places
         ASSERT_NE(layer.getImageFilter(), nullptr);
         // The filter acts on the finished layer at restore, so the two shapes cast one joint
         // shadow.
         c->saveLayer(nullptr, &layer);
         c->drawRRect(SkRRect::MakeRectXY(SkRect::MakeLTRB(10, 10, 44, 40), 5, 5), fill(0xFFFFB300));
         c->drawCircle(44, 42, 10, fill(0xFF3949AB));
         c->restore();
     }},
};

struct Param
{
    int caseIndex;
    int scale;
};

class CoreGolden : public testing::TestWithParam<Param>
{
};

TEST_P(CoreGolden, BothByteOrdersMatchTheGolden)
{
    const Case& c = kCases[GetParam().caseIndex];
    const int scale = GetParam().scale;
    const int side = kSide * scale;
    // Gives names such as core_rect_x2. The byte order is left out on purpose, because both
    // surfaces are compared with the same picture.
    const std::string golden = std::string("core_") + c.name + "_x" + std::to_string(scale);

    Raster bgra(side, side, kBGRA_8888_SkColorType), rgba(side, side, kRGBA_8888_SkColorType);
    for (Raster* raster : {&bgra, &rgba})
    {
        SCOPED_TRACE(raster == &bgra ? "BGRA" : "RGBA");
        SkCanvas* canvas = raster->canvas();
        ASSERT_NE(canvas, nullptr);
        // Must come before the background and the case, so that both work in 64 local units and
        // fill the larger surface.
        canvas->scale(float(scale), float(scale));
        background(canvas);
        c.draw(canvas);
        EXPECT_EQ(canvas->getSaveCount(), 1);
        // Stride and byte order are passed along so that the comparison can read either layout.
        EXPECT_MATCHES_GOLDEN(golden, raster->pixels.data(), side, side, raster->rowBytes, raster->order(),
                              kTolerance);
    }
    // Each surface may differ from the golden within the tolerance; this compares the two with
    // each other.
    EXPECT_TRUE(bgra.samePicture(rgba));
}

std::vector<Param> allParams()
{
    std::vector<Param> params;
    for (int n = 0; n < int(std::size(kCases)); ++n)
        for (int scale : {1, 2})
            params.push_back({n, scale});
    return params;
}

INSTANTIATE_TEST_SUITE_P(Primitives, CoreGolden, testing::ValuesIn(allParams()),
                         [](const testing::TestParamInfo<Param>& info) {
                             // Test names have to be unique and free of punctuation, hence the
                             // case name plus the scale, as in rect_x1.
                             return std::string(kCases[info.param.caseIndex].name) + "_x" +
                                    std::to_string(info.param.scale);
                         });
}  // namespace
