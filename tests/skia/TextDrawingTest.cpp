// Text on the canvas: shaped lines drawn as blobs, simple text, and glyph
// outlines from SkFont::getPaths at two scales, compared with goldens; plus
// the rules that need no picture (edging, bad input, blob = its outlines).

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "GoldenImage.h"
#include "SystemFonts.h"
#include "core/SkCanvas.h"
#include "core/SkFont.h"
#include "core/SkFontMgr.h"
#include "core/SkImageInfo.h"
#include "core/SkMatrix.h"
#include "core/SkPaint.h"
#include "core/SkPath.h"
#include "core/SkSurface.h"
#include "core/SkTextBlob.h"
#include "modules/skshaper/SkShaper.h"

namespace
{
// Premultiplied BGRA pixels with a canvas on them, cleared to opaque white.
struct Picture
{
    int width, height;
    // The surface draws straight into this memory, so the vector must not be resized or replaced
    // while the surface is in use. It is declared before the surface so that it is created first
    // and destroyed last.
    std::vector<uint32_t> pixels;
    sk_sp<SkSurface> surface;

    Picture(int w, int h, SkColor background = SK_ColorWHITE)
        : width(w), height(h), pixels(size_t(w) * size_t(h), 0)
    {
        // Rows are packed with no padding, which lets tests compare two pictures by comparing
        // their vectors.
        surface = SkSurface::MakeRasterDirect(SkImageInfo::Make(w, h, kBGRA_8888_SkColorType, kPremul_SkAlphaType),
                                              pixels.data(), size_t(w) * 4, nullptr);
        // The surface can be null if it could not be made. The constructor then leaves the pixels
        // at 0, and a test has to check surface before it calls canvas().
        if (surface)
            canvas()->clear(background);
    }
    SkCanvas* canvas() { return surface->getCanvas(); }
    bool matches(const char* name, mrvtest::Tolerance tolerance = {8, 0.002})
    {
        return mrvtest::matchesGolden(name, pixels.data(), width, height, size_t(width) * 4,
                                      mrvtest::PixelOrder::BGRA, tolerance);
    }
};

SkFont fontOf(const mrvtest::SystemFont& file, float size)
{
    // Without hinting and with subpixel positions, outlines and advances are not fitted to the
    // pixel grid. Tests that need another edging change it on the font they get back.
    SkFont font(mrvtest::loadSystemFont(file), size);
    font.setEdging(SkFont::Edging::kSubpixelAntiAlias);
    font.setHinting(SkFontHinting::kNone);
    font.setSubpixel(true);
    return font;
}

// One line shaped the way the editor shapes it, with fallback.
sk_sp<SkTextBlob> shapeLine(const std::string& text, const SkFont& font)
{
    const char* utf8 = text.c_str();
    auto bidi = SkShaper::MakeBiDiRunIterator(utf8, text.size(), 0xFE);
    auto language = SkShaper::MakeStdLanguageRunIterator(utf8, text.size());
    auto script = SkShaper::MakeScriptRunIterator(utf8, text.size(), SkSetFourByteTag('Z', 'y', 'y', 'y'));
    // Characters that the given font lacks are looked up in the system font manager, starting from
    // this family and style. The language iterator is passed in as well, so it has to be made
    // first.
    auto fonts = SkShaper::MakeFontMgrRunIterator(utf8, text.size(), font, SkFontMgr::RefDefault(), "Times",
                                                  SkFontStyle::Bold(), language.get());
    // The expectation records the failure but does not return, so the null check follows. Callers
    // then see a null blob and stop at their own ASSERT.
    EXPECT_TRUE(bidi && language && script && fonts);
    if (!bidi || !language || !script || !fonts)
        return nullptr;
    // Each entry is a tag, a value and the range of text it applies to, here tabular figures and
    // kerning switched on. The ranges start at 0 and reach past the end of the short lines used
    // here.
    const SkShaper::Feature features[] = {{SkSetFourByteTag('t', 'n', 'u', 'm'), 1, 0, 100},
                                          {SkSetFourByteTag('k', 'e', 'r', 'n'), 1, 0, 1000}};
    SkTextBlobBuilderRunHandler handler(utf8, {0, 0});
    // The 2 is the number of features and has to follow the array above. The width of 5000 is far
    // more than these texts need, so each stays on one line.
    SkShaper::Make()->shape(utf8, text.size(), *fonts, *bidi, *script, *language, features, 2, 5000, &handler);
    return handler.makeBlob();
}

// Every glyph outline of a blob at its position, one path per run.
std::vector<SkPath> runOutlinesOf(const SkTextBlob& blob)
{
    // getPaths takes a plain function pointer, so the lambda cannot capture anything and gets its
    // state through the void pointer.
    struct Context
    {
        SkPath* path;
        const SkPoint* positions;
        int index;
    };
    std::vector<SkPath> runs;
    SkTextBlob::Iter iter(blob);
    SkTextBlob::Iter::ExperimentalRun run;
    while (iter.experimentalNext(&run))
    {
        // The pointer into the vector stays valid because getPaths is done before the next
        // emplace_back can move the elements. A new context for each run also starts the position
        // index at 0 again.
        Context ctx{&runs.emplace_back(), run.positions, 0};
        run.font.getPaths(run.glyphs, run.count,
                          [](const SkPath* path, const SkMatrix& mx, void* c) {
                              auto* ctx = static_cast<Context*>(c);
                              // The index goes up before the null check, so a glyph without an
                              // outline, such as a space, still uses up its position. Otherwise
                              // the glyphs after it would be drawn one place too early.
                              const SkPoint at = ctx->positions[ctx->index++];
                              if (path)
                                  ctx->path->addPath(path->makeTransform(mx), at.fX, at.fY);
                          },
                          &ctx);
    }
    return runs;
}

// Puts the runs together in one path, for tests that do not need to know where one run ends and
// the next begins.
SkPath outlinesOf(const SkTextBlob& blob)
{
    SkPath all;
    for (const SkPath& run : runOutlinesOf(blob))
        all.addPath(run);
    return all;
}

SkPaint fillPaint(SkColor colour)
{
    SkPaint paint;
    paint.setAntiAlias(true);
    paint.setColor(colour);
    return paint;
}

TEST(TextDrawingGolden, MultiScriptLinesAsBlobsAndSimpleText)
{
    Picture picture(420, 250);
    ASSERT_TRUE(picture.surface);
    SkCanvas* canvas = picture.canvas();
    const SkFont inter = fontOf(mrvtest::kInterVariable, 22);
    // The lines mix scripts and directions: Latin with an arrow, Arabic with vowel marks, Hebrew
    // and ideographs, so that bidi order, joining and font fallback all show in the picture.
    const char* lines[] = {
        "Low shelf 12.5 dB  \u2192 AVAWAY",
        "\u0627\u0644\u0639\u064E\u0631\u064E\u0628\u0650\u064A\u0651\u064E\u0629 Gain 3 dB",
        "\u05E2\u05D1\u05E8\u05D9\u05EA 440 Hz",
        "\u65E5\u672C\u8A9E \u7B80\u4F53\u4E2D\u6587 \u7E41\u9AD4\u4E2D\u6587",
    };
    // The baselines are at 34, 78, 122 and 166, and the simple text follows at 210, so everything
    // fits the height of 250.
    float y = 34;
    for (const char* line : lines)
    {
        sk_sp<SkTextBlob> blob = shapeLine(line, inter);
        ASSERT_TRUE(blob) << line;
        // An outline pass under the fill, as labels are drawn.
        SkPaint stroke = fillPaint(0xFF8FB8E8);
        stroke.setStyle(SkPaint::kStroke_Style);
        // The stroke is centred on the outline, so half of it, 1 pixel, shows around the fill. It
        // has to be drawn before the fill, or its inner half would cover the letters.
        stroke.setStrokeWidth(2);
        canvas->drawTextBlob(blob, 12, y, stroke);
        canvas->drawTextBlob(blob, 12, y, fillPaint(0xFF111111));
        y += 44;
    }
    // This line does not go through shapeLine, so it shows the simple path from characters to
    // glyphs next to the shaped one.
    const std::string simple = "Simple text \u00E9\u00E8 (no shaping)";
    canvas->drawSimpleText(simple.data(), simple.size(), SkTextEncoding::kUTF8, 12, y,
                           fontOf(mrvtest::kDejaVuSans, 16), fillPaint(0xFF7A1F1F));
    EXPECT_MATCHES_GOLDEN("text_multiscript_lines", picture.pixels.data(), picture.width, picture.height,
                          size_t(picture.width) * 4, mrvtest::PixelOrder::BGRA, mrvtest::Tolerance{8, 0.002});
}

TEST(TextDrawingGolden, GlyphOutlinesAtTwoScales)
{
    Picture picture(360, 200);
    ASSERT_TRUE(picture.surface);
    SkCanvas* canvas = picture.canvas();
    sk_sp<SkTextBlob> blob = shapeLine("Qg\u00C5 \u2191\u2193 \u05E9", fontOf(mrvtest::kDejaVuSans, 24));
    ASSERT_TRUE(blob);
    const SkPath outlines = outlinesOf(*blob);
    ASSERT_FALSE(outlines.isEmpty());
    // Outlined in a hairline at 1x, filled at 2.5x: curves stay smooth when scaled.
    SkPaint hairline = fillPaint(0xFF1F4F7A);
    hairline.setStyle(SkPaint::kStroke_Style);
    // Width 0 means a hairline, one pixel wide whatever the scale.
    hairline.setStrokeWidth(0);
    canvas->save();
    canvas->translate(10, 4);
    canvas->drawPath(outlines, hairline);
    // Without this restore the second translation would be added to the first.
    canvas->restore();
    canvas->save();
    canvas->translate(10, 90);
    // The scale comes after the translation, so the offset of (10, 90) stays in picture pixels and
    // just the outline grows. The path is the same one as above, not glyphs fetched at a larger
    // size.
    canvas->scale(2.5f, 2.5f);
    canvas->drawPath(outlines, fillPaint(0xFF111111));
    canvas->restore();
    EXPECT_MATCHES_GOLDEN("text_glyph_outlines_two_scales", picture.pixels.data(), picture.width, picture.height,
                          size_t(picture.width) * 4, mrvtest::PixelOrder::BGRA, mrvtest::Tolerance{8, 0.002});
}

TEST(TextDrawing, BlobDrawsExactlyItsGlyphOutlines)
{
    sk_sp<SkTextBlob> blob = shapeLine("Output \u0643\u0633\u0628 \u65E5\u672C", fontOf(mrvtest::kInterVariable, 20));
    ASSERT_TRUE(blob);
    Picture asBlob(240, 40), asPath(240, 40);
    asBlob.canvas()->drawTextBlob(blob, 5, 28, fillPaint(SK_ColorBLACK));
    asPath.canvas()->translate(5, 28);
    // The runs are kept apart because edge pixels shared by two runs are blended twice when the
    // runs are drawn one by one, but once when they are filled as one path. The comparison below
    // is exact, so that would matter.
    const std::vector<SkPath> runs = runOutlinesOf(*blob);
    for (const SkPath& run : runs)
        asPath.canvas()->drawPath(run, fillPaint(SK_ColorBLACK));
    EXPECT_EQ(asBlob.pixels, asPath.pixels);
    // Two blank pictures would be equal as well, so the test also counts pixels that are no longer
    // white.
    int inked = 0;
    for (uint32_t p : asBlob.pixels)
        inked += p != 0xFFFFFFFF;
    EXPECT_GT(inked, 300);
}

TEST(TextDrawing, AliasedEdgingLeavesNoPartlyCoveredPixels)
{
    auto partlyCovered = [](SkFont::Edging edging) {
        // On a transparent background the alpha of black text is its coverage. On opaque white the
        // alpha would be 0xFF everywhere and show nothing.
        Picture picture(120, 40, SK_ColorTRANSPARENT);
        SkFont font = fontOf(mrvtest::kDejaVuSans, 20);
        font.setEdging(edging);
        picture.canvas()->drawSimpleText("Rs@", 3, SkTextEncoding::kUTF8, 4, 28, font, fillPaint(SK_ColorBLACK));
        int partial = 0;
        for (uint32_t p : picture.pixels)
            partial += (p >> 24) != 0 && (p >> 24) != 0xFF;
        return partial;
    };
    EXPECT_EQ(partlyCovered(SkFont::Edging::kAlias), 0);
    // Shows that the count can find partly covered pixels at all, without which the 0 above would
    // prove little.
    EXPECT_GT(partlyCovered(SkFont::Edging::kAntiAlias), 20);
}

TEST(TextDrawing, BadTextOrPositionsDrawNothing)
{
    Picture picture(80, 30);
    // Taken before any drawing. One comparison at the end covers all the calls, so a failure does
    // not tell which of them left a mark.
    const std::vector<uint32_t> blank = picture.pixels;
    SkCanvas* canvas = picture.canvas();
    const SkFont font = fontOf(mrvtest::kDejaVuSans, 16);
    const SkPaint paint = fillPaint(SK_ColorBLACK);
    // One bad byte rejects the whole string, so the good "ab" before it is not drawn either.
    canvas->drawSimpleText("ab\xff", 3, SkTextEncoding::kUTF8, 5, 20, font, paint);
    canvas->drawSimpleText("", 0, SkTextEncoding::kUTF8, 5, 20, font, paint);
    canvas->drawSimpleText(nullptr, 4, SkTextEncoding::kUTF8, 5, 20, font, paint);
    // UTF-16 needs an even number of bytes, and 3 is odd.
    canvas->drawSimpleText("abc", 3, SkTextEncoding::kUTF16, 5, 20, font, paint);
    canvas->drawSimpleText("ab", 2, SkTextEncoding::kUTF8, 5, 20, font.makeWithSize(NAN), paint);
    canvas->drawSimpleText("ab", 2, SkTextEncoding::kUTF8, 5, 20, font.makeWithSize(1e30f), paint);
    canvas->drawSimpleText("ab", 2, SkTextEncoding::kUTF8, NAN, 20, font, paint);
    canvas->drawTextBlob(nullptr, 5, 20, paint);
    // This blob is good, so when nothing is drawn below it is because of the infinite position.
    sk_sp<SkTextBlob> blob = SkTextBlob::MakeFromString("ab", font);
    ASSERT_TRUE(blob);
    canvas->drawTextBlob(blob, INFINITY, 20, paint);
    EXPECT_EQ(picture.pixels, blank);
    EXPECT_FALSE(SkTextBlob::MakeFromString("ab\xff", font));
    EXPECT_FALSE(SkTextBlobBuilder().make()) << "no runs, no blob";
}

} // namespace
