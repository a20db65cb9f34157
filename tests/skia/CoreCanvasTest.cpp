// The canvas by pixel values: surfaces on caller memory, the save stack,
// hairlines, layers, clears, gradients, blend modes, clips, and bad input.

#include "CoreRaster.h"
#include "core/SkMaskFilter.h"
#include "core/SkPaint.h"
#include "core/SkPath.h"
#include "core/SkRRect.h"
#include "effects/SkGradientShader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

using coretest::Raster;

namespace
{
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

TEST(CoreSurface, RefusesWhatCairoCannotDrawInto)
{
    // The buffer has 16384 bytes, less than some cases claim, such as 160000 bytes for one row.
    // Refusal therefore has to come from the arguments, before any pixel is touched.
    std::vector<std::uint8_t> memory(64 * 64 * 4);
    void* pixels = memory.data();
    // Eight pixels of 4 bytes need a stride of 32, so 31 is too short, while 34 is long enough but
    // not a whole number of pixels. In the too-wide case the stride fits the width exactly, which
    // leaves the width as the reason to refuse.
    struct Case
    {
        const char* name;
        SkImageInfo info;
        void* pixels;
        std::size_t rowBytes;
    } cases[] = {
        {"null pixels", SkImageInfo::MakeN32Premul(8, 8), nullptr, 32},
        {"zero width", SkImageInfo::MakeN32Premul(0, 8), pixels, 32},
        {"negative height", SkImageInfo::MakeN32Premul(8, -1), pixels, 32},
        {"zero row bytes", SkImageInfo::MakeN32Premul(8, 8), pixels, 0},
        {"row bytes too small", SkImageInfo::MakeN32Premul(8, 8), pixels, 31},
        {"row bytes not a multiple of 4", SkImageInfo::MakeN32Premul(8, 8), pixels, 34},
        {"huge row bytes", SkImageInfo::MakeN32Premul(8, 8), pixels, std::size_t(1) << 40},
        {"too wide for Cairo", SkImageInfo::MakeN32Premul(40000, 1), pixels, 160000},
        {"alpha-only", SkImageInfo::MakeA8(8, 8), pixels, 8},
        {"unknown colour type", SkImageInfo::Make(8, 8, kUnknown_SkColorType, kPremul_SkAlphaType), pixels, 32},
        {"unpremultiplied", SkImageInfo::Make(8, 8, kRGBA_8888_SkColorType, kUnpremul_SkAlphaType), pixels, 32},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Both factories take the same arguments and have to refuse the same ones.
        EXPECT_EQ(SkSurface::MakeRasterDirect(c.info, c.pixels, c.rowBytes), nullptr);
        EXPECT_EQ(SkCanvas::MakeRasterDirect(c.info, c.pixels, c.rowBytes), nullptr);
    }
    // A stride of 48 leaves 16 spare bytes after each row of 32, which is allowed, and so is the
    // RGBA byte order.
    auto ok = SkSurface::MakeRasterDirect(SkImageInfo::Make(8, 8, kRGBA_8888_SkColorType, kPremul_SkAlphaType),
                                          pixels, 48);
    ASSERT_NE(ok, nullptr);
    // Repeated calls return the same canvas, so state set through one pointer is seen through the
    // next.
    EXPECT_EQ(ok->getCanvas(), ok->getCanvas());
    EXPECT_EQ(ok->getCanvas()->getBaseLayerSize(), SkISize::Make(8, 8));
    EXPECT_EQ(ok->getCanvas()->recordingContext(), nullptr);
}

TEST(CoreSurface, LeavesTheCallersPixelsAloneUntilDrawnOn)
{
    // The buffer is prefilled with the byte 0x5A, so an untouched pixel reads 0x5A5A5A5A. Making
    // the surface and canvas must not clear it.
    Raster raster(16, 16, kBGRA_8888_SkColorType, 0x5A);
    ASSERT_NE(raster.canvas(), nullptr);
    SkPaint paint;
    paint.setColor(SK_ColorRED);
    raster.canvas()->drawRect(SkRect::MakeLTRB(4, 4, 8, 8), paint);
    EXPECT_EQ(raster.at(0, 0), 0x5A5A5A5Au);
    EXPECT_EQ(raster.at(15, 15), 0x5A5A5A5Au);
    EXPECT_EQ(raster.at(5, 5), 0xFFFF0000u);
}

TEST(CoreCanvasState, SaveCountsAndRestoreToCount)
{
    Raster raster(8, 8);
    SkCanvas* canvas = raster.canvas();
    EXPECT_EQ(canvas->getSaveCount(), 1);
    // save returns the count from before the call, which is the value restoreToCount needs to undo
    // it. saveLayerAlpha pushes an entry and returns its count in the same way.
    EXPECT_EQ(canvas->save(), 1);
    canvas->translate(3, 4);
    EXPECT_EQ(canvas->saveLayerAlpha(nullptr, 128), 2);
    canvas->scale(2, 2);
    EXPECT_EQ(canvas->save(), 3);
    canvas->clipRect(SkRect::MakeWH(1, 1));
    EXPECT_EQ(canvas->getSaveCount(), 4);
    EXPECT_EQ(canvas->getLocalToDeviceAs3x3(), SkMatrix::Translate(3, 4).preScale(2, 2));

    // Pops the entries above count 2, which drops the clip and the scale and closes the layer. The
    // translation was made while the count was already 2, so it survives.
    canvas->restoreToCount(2);
    EXPECT_EQ(canvas->getSaveCount(), 2);
    EXPECT_EQ(canvas->getLocalToDeviceAs3x3(), SkMatrix::Translate(3, 4));
    EXPECT_EQ(canvas->getDeviceClipBounds(), SkIRect::MakeWH(8, 8));
    canvas->restoreToCount(-3);  // never below the base
    canvas->restore();           // nothing left to restore
    EXPECT_EQ(canvas->getSaveCount(), 1);
    EXPECT_TRUE(canvas->getLocalToDeviceAs3x3().isIdentity());

    canvas->setMatrix(SkMatrix::Scale(2, 3));
    // The new matrix applies to points before the current one: (0, 0) moves to (1, 1) and is then
    // scaled to (2, 3). The other order would give (1, 1).
    canvas->concat(SkMatrix::Translate(1, 1));
    EXPECT_EQ(canvas->getLocalToDeviceAs3x3().mapXY(0, 0), (SkPoint{2, 3}));
    canvas->resetMatrix();
    EXPECT_TRUE(canvas->getLocalToDeviceAs3x3().isIdentity());
}

// A hairline is one device pixel whatever the transform: a line through pixel
// centres covers exactly one row or column, fully.
TEST(CoreHairline, ExactlyOneDevicePixelUnderAnyScale)
{
    struct Case
    {
        const char* name;
        SkMatrix matrix;
    } cases[] = {
        {"identity", SkMatrix()},
        {"scale 2", SkMatrix::Scale(2, 2)},
        {"scale 2 x 5", SkMatrix::Scale(2, 5)},
        {"scale 0.25", SkMatrix::Scale(0.25f, 0.25f)},
        {"quarter turn and scale 3", SkMatrix::RotateDeg(90).postScale(3, 3).postTranslate(64, 0)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Raster raster(64, 64);
        SkCanvas* canvas = raster.canvas();
        canvas->setMatrix(c.matrix);
        SkMatrix inverse;
        ASSERT_TRUE(c.matrix.invert(&inverse));
        SkPaint paint;
        paint.setAntiAlias(true);
        paint.setStyle(SkPaint::kStroke_Style);
        // Width 0 selects the hairline; any positive width would be scaled by the matrix.
        paint.setStrokeWidth(0);
        // Device row 20.5 and column 40.5, from x 4 to 60 and y 4 to 60.
        SkPoint ends[4] = {{4, 20.5f}, {60, 20.5f}, {40.5f, 4}, {40.5f, 60}};
        // The ends are chosen in device space and mapped back through the inverse. Drawing applies
        // the matrix again, so the lines land on the same pixels in each case and one set of
        // checks serves all.
        inverse.mapPoints(ends, 4);
        canvas->drawLine(ends[0], ends[1], paint);
        canvas->drawLine(ends[2], ends[3], paint);

        // The range stays 4 pixels clear of the line ends at 4 and 60, so how the ends are drawn
        // does not matter.
        for (int x = 8; x < 56; ++x)
        {
            // Column 40 is the vertical line itself and would count many covered rows. Row 20 is
            // skipped below for the same reason.
            if (x == 40)
                continue;
            int covered = 0;
            // Any alpha above zero counts, so even a faint anti-aliased spill into a neighbouring
            // row would raise the count to 2.
            for (int y = 0; y < 64; ++y)
                covered += raster.alphaAt(x, y) != 0;
            EXPECT_EQ(covered, 1) << "column " << x;
            EXPECT_EQ(raster.alphaAt(x, 20), 255u) << "column " << x;
        }
        for (int y = 8; y < 56; ++y)
        {
            if (y == 20)
                continue;
            int covered = 0;
            for (int x = 0; x < 64; ++x)
                covered += raster.alphaAt(x, y) != 0;
            EXPECT_EQ(covered, 1) << "row " << y;
            EXPECT_EQ(raster.alphaAt(40, y), 255u) << "row " << y;
        }
    }
}

TEST(CoreLayer, AlphaIsExactlyTheEightBitValue)
{
    // The expected values are the same for both byte orders, since at() returns alpha, red, green
    // and blue in one fixed order.
    for (SkColorType type : {kBGRA_8888_SkColorType, kRGBA_8888_SkColorType})
    {
        Raster raster(8, 8, type);
        SkCanvas* canvas = raster.canvas();
        canvas->clear(SK_ColorTRANSPARENT);
        canvas->saveLayerAlpha(nullptr, 102);
        canvas->drawColor(SK_ColorWHITE);
        canvas->restore();
        // 102 is 0x66, and white is premultiplied by that alpha, so all four bytes are equal.
        EXPECT_EQ(raster.at(3, 3), 0x66666666u);  // 102/255 of opaque white

        canvas->clear(SK_ColorBLACK);
        canvas->saveLayerAlphaf(nullptr, 0.4f);  // round(0.4 × 255) = 102
        SkPaint red;
        red.setColor(SK_ColorRED);
        canvas->drawRect(SkRect::MakeWH(8, 8), red);
        canvas->restore();
        // Red over opaque black keeps alpha at 255, while the red channel gets 255 * 102 / 255 =
        // 102, or 0x66.
        EXPECT_EQ(raster.at(3, 3), 0xFF660000u);
    }
}

TEST(CoreLayer, ClearPunchesTransparencyIntoTheLayerOnly)
{
    Raster raster(16, 16);
    SkCanvas* canvas = raster.canvas();
    canvas->clear(SK_ColorRED);
    // From here on drawing goes to the layer, so the clearing below can erase its blue but not the
    // red underneath.
    canvas->saveLayer(nullptr, nullptr);
    canvas->drawColor(SK_ColorBLUE);
    SkPaint punch;
    punch.setBlendMode(SkBlendMode::kClear);
    canvas->drawRect(SkRect::MakeLTRB(2, 2, 6, 6), punch);
    canvas->save();
    canvas->clipRect(SkRect::MakeLTRB(10, 10, 14, 14));
    // clear obeys the clip, so it empties columns and rows 10 to 13; blue at (8, 8) shows that it
    // stopped there.
    canvas->clear(SK_ColorTRANSPARENT);
    canvas->restore();
    // The restore before this one removes the clip; this one closes the layer and draws it over
    // the red.
    canvas->restore();
    EXPECT_EQ(raster.at(0, 0), 0xFF0000FFu);   // the layer's blue
    EXPECT_EQ(raster.at(3, 3), 0xFFFF0000u);   // through the hole: the red under the layer
    EXPECT_EQ(raster.at(12, 12), 0xFFFF0000u);
    EXPECT_EQ(raster.at(8, 8), 0xFF0000FFu);
}

TEST(CoreGradient, EndColoursAreClampedBeyondTheEndPoints)
{
    for (SkColorType type : {kBGRA_8888_SkColorType, kRGBA_8888_SkColorType})
    {
        Raster raster(64, 4, type);
        const SkPoint pts[2] = {{16, 0}, {48, 0}};
        const SkColor colors[3] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
        const float positions[3] = {0, 0.25f, 1};
        SkPaint paint;
        paint.setShader(SkGradientShader::MakeLinear(pts, colors, positions, 3, SkTileMode::kClamp));
        ASSERT_NE(paint.getShader(), nullptr);
        raster.canvas()->drawPaint(paint);
        // The gradient starts at x = 16, so these pixels lie before it and take the first colour
        // unmixed. From 48 on the last colour holds.
        for (int x : {0, 8, 15})
            EXPECT_EQ(raster.at(x, 1), 0xFFFF0000u) << x;
        for (int x : {48, 56, 63})
            EXPECT_EQ(raster.at(x, 1), 0xFF0000FFu) << x;
        // The middle stop sits at x = 16 + 0.25 × 32 = 24; pixel 24 samples 24.5.
        std::uint32_t mid = raster.at(24, 1);
        // Sample 24.5 is 0.5 / 24, about 2 percent, of the way from green to blue. That leaves
        // green near 250 and red at 0, within the limits.
        EXPECT_LE(int(mid >> 16 & 0xFF), 16);
        EXPECT_GE(int(mid >> 8 & 0xFF), 240);
    }
    const SkPoint pts[2] = {{0, 0}, {1, 0}};
    const SkColor one[1] = {SK_ColorRED};
    // A gradient of one colour is refused, and so is one with a NaN end point; both give a null
    // shader.
    EXPECT_EQ(SkGradientShader::MakeLinear(pts, one, nullptr, 1, SkTileMode::kClamp), nullptr);
    const SkPoint bad[2] = {{0, 0}, {kNaN, 0}};
    const SkColor two[2] = {SK_ColorRED, SK_ColorBLUE};
    EXPECT_EQ(SkGradientShader::MakeLinear(bad, two, nullptr, 2, SkTileMode::kClamp), nullptr);
}

TEST(CoreBlend, SrcReplacesWhereSrcOverBlends)
{
    Raster raster(8, 2);
    SkCanvas* canvas = raster.canvas();
    canvas->clear(SK_ColorBLUE);
    SkPaint paint;
    paint.setColor(0x80FF0000);
    canvas->drawRect(SkRect::MakeLTRB(0, 0, 4, 2), paint);
    paint.setBlendMode(SkBlendMode::kSrc);
    canvas->drawRect(SkRect::MakeLTRB(4, 0, 8, 2), paint);
    // Source-over keeps 127/255 of the blue, 0x7F, beneath red at 0x80, and the result stays
    // opaque.
    EXPECT_EQ(raster.at(1, 1), 0xFF80007Fu);  // half red over blue
    // kSrc ignores what was there and stores the premultiplied colour, so the pixel itself becomes
    // half transparent.
    EXPECT_EQ(raster.at(5, 1), 0x80800000u);  // the half-transparent red itself

    canvas->drawColor(0x40FFFFFF, SkBlendMode::kSrc);
    EXPECT_EQ(raster.at(0, 0), 0x40404040u);
    // kClear gives zero whatever colour is passed; the red leaves no trace.
    canvas->drawColor(SK_ColorRED, SkBlendMode::kClear);
    EXPECT_EQ(raster.at(0, 0), 0u);
}

// Cairo applies some operators to the whole clip; the canvas keeps every mode
// under the shape, and an inverse fill covers everything but the shape.
TEST(CoreBlend, ModesAndInverseFillsActWhereTheShapeSays)
{
    // In these four modes a transparent source erases the destination. If one of them acted on the
    // whole clip, the blue at (12, 12) and (1, 1) would vanish.
    const SkBlendMode modes[] = {SkBlendMode::kSrcIn, SkBlendMode::kDstIn, SkBlendMode::kSrcOut,
                                 SkBlendMode::kDstATop};
    for (SkBlendMode mode : modes)
    {
        SCOPED_TRACE(SkBlendMode_Name(mode));
        Raster raster(16, 16);
        raster.canvas()->clear(SK_ColorBLUE);
        SkPaint paint;
        paint.setColor(SK_ColorRED);
        paint.setBlendMode(mode);
        raster.canvas()->drawRect(SkRect::MakeLTRB(4, 4, 8, 8), paint);
        EXPECT_EQ(raster.at(12, 12), 0xFF0000FFu);
        EXPECT_EQ(raster.at(1, 1), 0xFF0000FFu);
    }
    Raster raster(16, 16);
    SkPath hole = SkPath::Rect(SkRect::MakeLTRB(4, 4, 8, 8));
    hole.setFillType(SkPathFillType::kInverseWinding);
    SkPaint paint;
    paint.setColor(SK_ColorGREEN);
    // An inverse fill has no outer edge of its own, so the clip is what bounds it: (10, 10) is
    // painted and (13, 13) is not.
    raster.canvas()->clipRect(SkRect::MakeLTRB(0, 0, 12, 12));
    raster.canvas()->drawPath(hole, paint);
    EXPECT_EQ(raster.at(5, 5), 0u);
    EXPECT_EQ(raster.at(1, 1), 0xFF00FF00u);
    EXPECT_EQ(raster.at(10, 10), 0xFF00FF00u);
    EXPECT_EQ(raster.at(13, 13), 0u);  // outside the clip
}

TEST(CoreCanvasMatrix, PerspectiveMapsTheShapeThroughTheDivide)
{
    Raster raster(64, 64);
    // This canvas is made directly on the raster's memory without a surface, so getSurface is null
    // while its drawing still shows up in raster.
    std::unique_ptr<SkCanvas> alone = SkCanvas::MakeRasterDirect(
        SkImageInfo::MakeN32Premul(64, 64), raster.pixels.data(), raster.rowBytes);
    ASSERT_NE(alone, nullptr);
    EXPECT_EQ(alone->getSurface(), nullptr);
    // x' = x / w, y' = y / w with w = 1 + x / 64: the right side shrinks towards the top.
    const SkMatrix perspective = SkMatrix::MakeAll(1, 0, 0, 0, 1, 0, 1.0f / 64, 0, 1);
    alone->setMatrix(perspective);
    SkPaint paint;
    paint.setColor(SK_ColorBLACK);
    alone->drawRect(SkRect::MakeLTRB(0, 0, 64, 64), paint);
    // Corners map to (0, 0), (32, 0), (32, 32) and (0, 64).
    EXPECT_EQ(raster.alphaAt(2, 60), 255u);
    // The lower edge runs from (0, 64) to (32, 32), along y = 64 - x. At x = 30.5 it lies at 33.5,
    // so row 28 is inside and row 40 outside; column 40 is past the right edge at 32.
    EXPECT_EQ(raster.alphaAt(30, 28), 255u);
    EXPECT_EQ(raster.alphaAt(30, 40), 0u);
    EXPECT_EQ(raster.alphaAt(40, 4), 0u);

    // Invertible, but its affine part is singular, which Cairo would refuse
    // for good: odd shapes may come out, and the canvas must keep drawing.
    alone->setMatrix(SkMatrix::MakeAll(0, 1, 0, 0, 0, 1, 1, 0, 0));
    // This paint sends a blur and a gradient through the matrix together, and the circle below
    // adds a plain anti-aliased fill. No pixels are checked for either, since the shapes may come
    // out odd.
    SkPaint blurred;
    blurred.setAntiAlias(true);
    blurred.setMaskFilter(SkMaskFilter::MakeBlur(kNormal_SkBlurStyle, 2));
    const SkPoint pts[2] = {{0, 0}, {1, 1}};
    const SkColor colors[2] = {SK_ColorRED, SK_ColorBLUE};
    blurred.setShader(SkGradientShader::MakeLinear(pts, colors, nullptr, 2, SkTileMode::kClamp));
    alone->drawRect(SkRect::MakeLTRB(1, 1, 4, 4), blurred);
    SkPaint smooth;
    smooth.setAntiAlias(true);
    alone->drawCircle(2, 2, 1, smooth);
    alone->resetMatrix();
    // An error left behind in Cairo would make this clear and the next rectangle do nothing. The
    // old shape must be gone at (2, 60) and the new one present at (41, 5).
    alone->clear(SK_ColorTRANSPARENT);
    alone->drawRect(SkRect::MakeLTRB(40, 4, 44, 8), paint);
    EXPECT_EQ(raster.alphaAt(2, 60), 0u);
    EXPECT_EQ(raster.alphaAt(41, 5), 255u);
}

TEST(CoreClip, AntiAliasedEdgesCoverPartOfAPixel)
{
    Raster raster(16, 4);
    SkCanvas* canvas = raster.canvas();
    canvas->save();
    canvas->clipRect(SkRect::MakeLTRB(2.5f, 0, 6, 4), true);
    // This aliased clip ends beyond the first one's right edge at 6, so it removes nothing. It
    // must not harden the soft left edge already in place either.
    canvas->clipRect(SkRect::MakeLTRB(0, 0, 10.5f, 4), false);
    canvas->drawColor(SK_ColorWHITE);
    canvas->restore();
    EXPECT_EQ(raster.alphaAt(1, 1), 0u);
    // Pixel 2 is covered from 2.5 to 3, which is half of 255, give or take the rounding.
    EXPECT_NEAR(int(raster.alphaAt(2, 1)), 128, 2);  // half inside, anti-aliased
    EXPECT_EQ(raster.alphaAt(3, 1), 255u);
    EXPECT_EQ(raster.alphaAt(6, 1), 0u);

    canvas->clipRect(SkRect::MakeLTRB(8, 0, 10.5f, 4), false);  // aliased: whole pixels only
    canvas->drawColor(SK_ColorWHITE);
    // The edge at 10.5 rounds up to 11, so column 10 is kept whole and column 11 is cut.
    EXPECT_EQ(raster.alphaAt(10, 1), 255u);
    EXPECT_EQ(raster.alphaAt(11, 1), 0u);
}

// Aliased drawing and aliased clips agree with rounding each edge to the
// nearest pixel boundary, halves rounding up.
TEST(CoreAliased, EdgesThroughPixelCentresRoundUp)
{
    // The same rectangle is used once as a clip and once as a fill, and both have to give
    // identical pixels.
    for (bool viaClip : {false, true})
    {
        SCOPED_TRACE(viaClip ? "clip" : "fill");
        Raster raster(16, 4);
        SkCanvas* canvas = raster.canvas();
        const SkRect rect = SkRect::MakeLTRB(2.5f, 0.5f, 6.5f, 2.5f);  // rounds to 3, 1, 7, 3
        SkPaint paint;
        if (viaClip)
        {
            canvas->clipRect(rect, false);
            canvas->drawColor(SK_ColorBLACK);
        }
        else
        {
            canvas->drawRect(rect, paint);
        }
        // Checks the whole raster for either 255 or 0, so a partly covered edge pixel fails as
        // surely as a shifted one.
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 16; ++x)
                EXPECT_EQ(raster.alphaAt(x, y), (x >= 3 && x < 7 && y >= 1 && y < 3) ? 255u : 0u) << x << "," << y;
    }
}

TEST(CoreClip, DifferenceKeepsOutsideTheRoundedRect)
{
    Raster raster(32, 32);
    SkCanvas* canvas = raster.canvas();
    canvas->clipRRect(SkRRect::MakeRectXY(SkRect::MakeLTRB(8, 8, 24, 24), 4, 4), SkClipOp::kDifference, true);
    canvas->drawColor(SK_ColorWHITE);
    EXPECT_EQ(raster.alphaAt(16, 16), 0u);
    EXPECT_EQ(raster.alphaAt(2, 2), 255u);
    // The corner arc has its centre at (12, 12) and radius 4. The pixel's nearest point, (9, 9),
    // is about 4.24 away, so the whole pixel lies outside the rounded rectangle.
    EXPECT_EQ(raster.alphaAt(8, 8), 255u);  // the rounded-off corner stays drawable
    // The hole is in the middle, so the bounding box of what remains is still the full canvas.
    EXPECT_EQ(canvas->getDeviceClipBounds(), SkIRect::MakeWH(32, 32));
}

TEST(CoreSurfaceDraw, OtherByteOrderAndSamplingKeepTheColours)
{
    Raster source(4, 4, kBGRA_8888_SkColorType);
    source.canvas()->clear(0xFF102030);
    SkPaint dot;
    dot.setColor(0xFFF0E0D0);
    source.canvas()->drawRect(SkRect::MakeLTRB(1, 1, 2, 2), dot);

    // The source stays BGRA, so the RGBA round makes the draw convert between byte orders.
    for (SkColorType type : {kBGRA_8888_SkColorType, kRGBA_8888_SkColorType})
    {
        Raster target(16, 16, type);
        SkCanvas* canvas = target.canvas();
        canvas->clear(SK_ColorBLACK);
        canvas->scale(2, 2);
        // The position is scaled as well: the surface starts at device pixel 4, and its pixel (1,
        // 1) starts at (2 + 1) * 2 = 6. Nearest sampling keeps the doubled pixels from mixing with
        // their neighbours.
        source.surface->draw(canvas, 2, 2, SkSamplingOptions(SkFilterMode::kNearest), nullptr);
        EXPECT_EQ(target.at(4, 4), 0xFF102030u);
        EXPECT_EQ(target.at(6, 6), 0xFFF0E0D0u);  // source pixel (1, 1) doubled: 6..7
        EXPECT_EQ(target.at(7, 7), 0xFFF0E0D0u);
        EXPECT_EQ(target.at(3, 3), 0xFF000000u);  // outside the drawn surface

        canvas->resetMatrix();
        SkPaint half;
        half.setAlphaf(0.5f);
        canvas->clear(SK_ColorBLACK);
        source.surface->draw(canvas, 0, 0, SkSamplingOptions(), &half);
        // Half of 0x10, 0x20 and 0x30 over black gives 0x08, 0x10 and 0x18.
        EXPECT_EQ(target.at(0, 0), 0xFF081018u);
    }
}

// Blur under a transform: with respectCTM, a shape drawn at scale 2 matches
// the same shape drawn twice as large at scale 1 with twice the sigma.
TEST(CoreMaskFilter, SigmaGrowsWithTheTransform)
{
    Raster scaled(64, 64), large(64, 64);
    SkPaint paint;
    paint.setAntiAlias(true);
    paint.setColor(SK_ColorBLACK);
    paint.setMaskFilter(SkMaskFilter::MakeBlur(kNormal_SkBlurStyle, 2));
    // The rectangle from 8 to 24 becomes 16 to 48 and sigma 2 becomes 4, which is what the second
    // raster draws directly.
    scaled.canvas()->scale(2, 2);
    scaled.canvas()->drawRect(SkRect::MakeLTRB(8, 8, 24, 24), paint);
    paint.setMaskFilter(SkMaskFilter::MakeBlur(kNormal_SkBlurStyle, 4));
    large.canvas()->drawRect(SkRect::MakeLTRB(16, 16, 48, 48), paint);
    int worst = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            worst = std::max(worst, std::abs(int(scaled.alphaAt(x, y)) - int(large.alphaAt(x, y))));
    EXPECT_LE(worst, 1);
    // Blurred, not sharp: the edge at x = 16 is half covered and the blur reaches 3 sigma out.
    EXPECT_NEAR(int(scaled.alphaAt(16, 32)), 128, 12);
    // Three sigma is 12 device pixels, so the blur fades out near column 4. Column 7 still has
    // some alpha and column 2 has none.
    EXPECT_GT(scaled.alphaAt(7, 32), 0u);
    EXPECT_EQ(scaled.alphaAt(2, 32), 0u);
}

// Bad input draws nothing and never crashes.
TEST(CoreBadInput, NonFiniteGeometryDrawsNothing)
{
    // The prefill of 0x11 makes any write visible, including one that would store transparent
    // black.
    Raster raster(32, 32, kBGRA_8888_SkColorType, 0x11);
    SkCanvas* canvas = raster.canvas();
    SkPaint fill;
    fill.setAntiAlias(true);
    SkPaint stroke = fill;
    stroke.setStyle(SkPaint::kStroke_Style);
    stroke.setStrokeWidth(2);
    SkPaint blurred = fill;
    blurred.setMaskFilter(SkMaskFilter::MakeBlur(kNormal_SkBlurStyle, 3));
    // Line mode takes the points in pairs, and each pair has one bad point, so neither segment can
    // be drawn.
    const SkPoint nanPoints[4] = {{kNaN, 1}, {2, 2}, {3, kInf}, {4, 4}};
    SkPath nanPath;
    nanPath.moveTo(1, 1).lineTo(kNaN, 5).lineTo(5, 5);

    // Repeats each call as a fill, as a stroke and with a blur, so that bad geometry has to be
    // caught in all three cases.
    for (const SkPaint* paint : {&fill, &stroke, &blurred})
    {
        canvas->drawRect(SkRect::MakeLTRB(kNaN, 0, 10, 10), *paint);
        canvas->drawRRect(SkRRect::MakeRectXY(SkRect::MakeLTRB(0, 0, kInf, 10), 2, 2), *paint);
        canvas->drawCircle(kNaN, 5, 5, *paint);
        canvas->drawCircle(5, 5, -3, *paint);
        canvas->drawCircle(5, 5, kInf, *paint);
        canvas->drawLine(0, 0, kNaN, 10, *paint);
        canvas->drawPoints(SkCanvas::kLines_PointMode, 4, nanPoints, *paint);
        // A null array with a count of 4 has to be noticed before a point is read.
        canvas->drawPoints(SkCanvas::kLines_PointMode, 4, nullptr, *paint);
        canvas->drawPath(nanPath, *paint);
        // These coordinates are finite but huge, and the rectangle is still expected to leave the
        // pixels alone.
        canvas->drawRect(SkRect::MakeLTRB(-1e30f, -1e30f, 1e30f, 1e30f), *paint);
    }
    // A transform that cannot be drawn through draws nothing until it is replaced.
    canvas->save();
    canvas->scale(kNaN, 1);
    canvas->drawRect(SkRect::MakeWH(10, 10), fill);
    // The clip is also made under the NaN matrix; the restore that follows has to undo both.
    canvas->clipRect(SkRect::MakeWH(10, 10));
    canvas->restore();
    canvas->save();
    // A zero scale collapses the rectangle to a point, and the matrix has no inverse.
    canvas->scale(0, 0);
    canvas->drawRect(SkRect::MakeWH(10, 10), fill);
    canvas->restore();
    // A NaN clip clips everything away.
    canvas->save();
    canvas->clipRect(SkRect::MakeLTRB(0, 0, kNaN, 10), true);
    canvas->drawColor(SK_ColorWHITE);
    canvas->restore();
    canvas->saveLayer(nullptr, nullptr);
    // The inner layer has a NaN alpha. Both layers are empty when restoreToCount closes them, so
    // closing them must not change a pixel.
    canvas->saveLayerAlphaf(nullptr, kNaN);
    canvas->restoreToCount(1);
    for (std::uint8_t byte : raster.pixels)
        ASSERT_EQ(byte, 0x11);

    // The canvas still draws afterwards.
    canvas->drawRect(SkRect::MakeWH(4, 4), fill);
    EXPECT_EQ(raster.at(1, 1), 0xFF000000u);
    // Drawing the surface onto a null canvas has to return without a crash; there is no result to
    // check.
    raster.surface->draw(nullptr, 0, 0);
}
}  // namespace
