// One shaped line: the cap-height box, the OpenType features by byte range,
// the iterator messages, alignment in an area and the outline-then-fill passes.
#include "InstalledTextFonts.h"
#include "KelSkTextBlobBuilderRunHandler.h"
#include "SystemFonts.h"
#include "TextCanvas.h"
#include "TextData.h"

#include "core/SkFontMetrics.h"
#include "core/SkTextBlob.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

namespace
{
using textcanvas::TextCanvas;

// Single lines are shaped with TextData and judged by the glyphs, boxes and pixels that come out.
// Shaping comes first and leaves a blob and a box; drawing then places that box in an area and
// returns where it landed, with or without a canvas. The helpers flatten a blob into a plain glyph
// list and build styles that differ in one value at a time. One test leaves TextData out and plays
// the shaper's part against the run handler, call by call.
struct ShapedGlyph
{
    SkGlyphID glyph;
    float x;
    SkTypeface* typeface;
};

// Walks the blob run by run, in the order the runs were stored. The typeface pointers are
// borrowed, so the line must outlive the list. A line without a blob gives an empty list, which
// callers must rule out before they index it.
std::vector<ShapedGlyph> glyphsOf(const TextData& line)
{
    std::vector<ShapedGlyph> glyphs;
    if (!line.blob)
        return glyphs;
    SkTextBlob::Iter it(*line.blob);
    SkTextBlob::Iter::ExperimentalRun run;
    while (it.experimentalNext(&run))
        for (int i = 0; i < run.count; ++i)
            glyphs.push_back({run.glyphs[i], run.positions[i].fX, run.font.getTypeface()});
    return glyphs;
}

// Distance from glyph i to the next one.
float stepAfter(const std::vector<ShapedGlyph>& glyphs, size_t i) { return glyphs[i + 1].x - glyphs[i].x; }

// The fill is black and the outline colour 0xFF111111, but the outline width of 0 means no outline
// pass. Justification defaults to 1, which centres.
KelTextStyle style(int32_t fontId, float size = 24, int32_t justification = 1)
{
    return KelTextStyle(fontId, 0xFF000000, justification, 0xFF111111, 0, size);
}

// A style that says fontId but shapes in Inter, whose figures and kerning show every feature.
KelTextStyle interStyle(int32_t fontId)
{
    KelTextStyle s = style(fontId);
    // Only the font is replaced; the features still follow fontId. The size repeats the default of
    // style(), so the style and its font agree.
    s.font = SkFont(mrvtest::loadSystemFont(mrvtest::kInterVariable), 24);
    return s;
}

// The result scales with the font's size, so compare it only with a line shaped at that same size.
float capHeightOf(const SkFont& font)
{
    SkFontMetrics metrics;
    font.getMetrics(&metrics);
    return metrics.fCapHeight;
}

TEST(ShapedLine, BoundsAreTheCapHeightBoxFromTheOrigin)
{
    TextData line;
    line.shape("HHH", style(0), {0, 0});
    ASSERT_TRUE(line.blob);
    EXPECT_EQ(line.text, "HHH");
    EXPECT_EQ(line.font.getTypeface(), line.style.font.getTypeface());
    const float cap = capHeightOf(line.style.font);
    // measureText adds up plain advances without shaping. Three equal capitals keep the shaped
    // width within 0.01 of that sum.
    const float advance = line.style.font.measureText("HHH", 3, SkTextEncoding::kUTF8);
    EXPECT_FLOAT_EQ(line.bounds.left(), 0);
    // The y axis points down, so the box reaches from minus the cap height to the baseline at 0.
    EXPECT_FLOAT_EQ(line.bounds.top(), -cap);
    EXPECT_NEAR(line.bounds.right(), advance, 0.01);
    EXPECT_FLOAT_EQ(line.bounds.bottom(), 0);

    // Another origin moves the box, not the glyphs.
    TextData moved;
    moved.shape("HHH", style(0), {5, 7});
    EXPECT_FLOAT_EQ(moved.bounds.left(), 5);
    EXPECT_FLOAT_EQ(moved.bounds.top(), 7 - cap);
    EXPECT_NEAR(moved.bounds.width(), line.bounds.width(), 0.001);
    EXPECT_FLOAT_EQ(glyphsOf(moved)[0].x, glyphsOf(line)[0].x);
}

TEST(ShapedLine, TheTallestCapHeightOfTheLinesFontsCounts)
{
    TextData line;
    line.shape("Hz 日本語 Hz", style(0), {0, 0});
    const std::vector<ShapedGlyph> glyphs = glyphsOf(line);
    float tallest = 0;
    std::vector<SkTypeface*> faces;
    for (const ShapedGlyph& g : glyphs)
    {
        // Glyph 0 is the font's missing-glyph mark, so finding it means fallback found no face for
        // a character.
        EXPECT_NE(g.glyph, 0) << "a character without a face";
        if (std::find(faces.begin(), faces.end(), g.typeface) == faces.end())
            faces.push_back(g.typeface);
        // The size must be the 24 that style() uses, or the heights would not compare. sk_ref_sp
        // adds a reference because the list only borrows the typeface, while the SkFont releases
        // the one it holds.
        tallest = std::max(tallest, capHeightOf(SkFont(sk_ref_sp(g.typeface), 24)));
    }
    ASSERT_GE(faces.size(), 2u) << "the Japanese text should come from a fallback face";
    EXPECT_FLOAT_EQ(line.bounds.top(), -tallest);
}

TEST(ShapedLine, TheRunHandlerKeepsTheLargestCapHeightAndStartsEachLineAtZero)
{
    const sk_sp<SkTypeface> inter = mrvtest::loadSystemFont(mrvtest::kInterVariable);
    const SkFont small(inter, 10), large(inter, 30);
    const char text[] = "abcdef";
    KelSkTextBlobBuilderRunHandler handler(text);
    // Announces a run of three glyphs over three bytes, left to right, with an advance of 12. The
    // same record has to be passed again when the run's buffer is asked for and committed, so it
    // is returned.
    const auto run = [&](const SkFont& font, size_t begin) {
        const SkShaper::RunHandler::RunInfo info{font, 0, {12, 0}, 3, {begin, 3}};
        handler.runInfo(info);
        return info;
    };
    handler.beginLine();
    // The large font comes first, so a handler that just kept the last run's cap height would
    // fail. All runs are announced before commitRunInfo, and only then are buffers filled, as
    // SkShaper does it.
    const auto first = run(large, 0);
    const auto second = run(small, 3);
    handler.commitRunInfo();
    EXPECT_FLOAT_EQ(handler.largestCapHeight(), capHeightOf(large));
    for (const auto* info : {&first, &second})
    {
        const SkShaper::RunHandler::Buffer buffer = handler.runBuffer(*info);
        // The run's glyphs are placed from the pen, which is 0 for the first run and 12 for the
        // second.
        EXPECT_EQ(buffer.point, handler.pen());
        // Without an offsets array the shaper adds each glyph's offset to its position.
        EXPECT_EQ(buffer.offsets, nullptr);
        for (uint32_t i = 0; i < 3; ++i)
        {
            buffer.glyphs[i] = SkGlyphID(36 + i);
            buffer.positions[i] = {buffer.point.fX + 4.0f * float(i), 0};
            // The second run writes 3, 4 and 5 here; the commit takes off the run's start of 3 and
            // leaves 0, 1 and 2.
            buffer.clusters[i] = uint32_t(info->utf8Range.begin() + i); // whole-text offsets
        }
        handler.commitRunBuffer(*info);
        for (uint32_t i = 0; i < 3; ++i)
            EXPECT_EQ(buffer.clusters[i], i) << "clusters count from the run's own bytes";
    }
    // Two runs with an advance of 12 each.
    EXPECT_EQ(handler.pen(), SkPoint::Make(24, 0));
    handler.commitLine();
    handler.beginLine();
    // The pen goes back to the origin and not down a line, and the cap height starts again from 0.
    EXPECT_EQ(handler.pen(), SkPoint::Make(0, 0));
    EXPECT_FLOAT_EQ(handler.largestCapHeight(), 0);

    const sk_sp<SkTextBlob> blob = handler.make();
    ASSERT_TRUE(blob);
    SkTextBlob::Iter it(*blob);
    SkTextBlob::Iter::ExperimentalRun stored;
    ASSERT_TRUE(it.experimentalNext(&stored));
    EXPECT_FLOAT_EQ(stored.font.getSize(), 30);
    ASSERT_TRUE(it.experimentalNext(&stored));
    EXPECT_FLOAT_EQ(stored.font.getSize(), 10);
    // The second run starts where the first one's advance of 12 ended, so the positions in the
    // blob count from the line's start.
    EXPECT_FLOAT_EQ(stored.positions[0].fX, 12);
    EXPECT_FALSE(it.experimentalNext(&stored));
}

TEST(ShapedLine, TabularFiguresOnlyInTheFirstHundredBytes)
{
    TextData line;
    line.shape(std::string(150, '1'), interStyle(0), {0, 0});
    const auto glyphs = glyphsOf(line);
    // One glyph for each one-byte digit, so a glyph's index is also its byte offset.
    ASSERT_EQ(glyphs.size(), 150u);
    EXPECT_NEAR(stepAfter(glyphs, 0), stepAfter(glyphs, 98), 1e-3);
    // Glyph 100 is the first past the range, so both of these steps use the proportional figure.
    EXPECT_NEAR(stepAfter(glyphs, 100), stepAfter(glyphs, 140), 1e-3);
    EXPECT_GT(stepAfter(glyphs, 0), stepAfter(glyphs, 100) + 1); // Inter's proportional one is narrow
}

// Kerning is HarfBuzz's default in every font, so the 'kern' range shows in no
// glyph position; the figure features do.
TEST(ShapedLine, FontFiveUsesItsStylisticSetInsteadOfTabularFigures)
{
    TextData five, zero;
    five.shape("11116", interStyle(5), {0, 0});
    zero.shape("11116", interStyle(0), {0, 0});
    const auto g5 = glyphsOf(five);
    const auto g0 = glyphsOf(zero);
    ASSERT_EQ(g5.size(), 5u);
    ASSERT_EQ(g0.size(), 5u);
    EXPECT_LT(stepAfter(g5, 0), stepAfter(g0, 0) - 1); // proportional figures
    // A direct character lookup applies no OpenType features, so this is the six before any
    // substitution.
    const SkGlyphID plainSix = five.style.font.unicharToGlyph('6');
    EXPECT_NE(g5[4].glyph, plainSix); // 'ss01' gives Inter's open six
    EXPECT_NE(g5[4].glyph, g0[4].glyph);
}

TEST(ShapedLine, EmptyAndBrokenTextLeaveAnEmptyLine)
{
    const struct
    {
        const char* name;
        std::string text;
        // What shape prints to standard output. Empty text ends without a message; text that is
        // not valid UTF-8 gets one.
        const char* message;
    } table[] = {
        {"empty", "", ""},
        {"invalid UTF-8", "Gain \xFF\xFE dB", "no bidi\n"},
        {"lone continuation byte", "\x80", "no bidi\n"},
        {"cut sequence", "Hz \xE2\x82", "no bidi\n"},
    };
    for (const auto& row : table)
    {
        SCOPED_TRACE(row.name);
        TextData line;
        // A good line comes first, so the checks below also prove that a failed shape clears the
        // old blob and box.
        line.shape("stale text", style(0), {0, 0});
        ASSERT_TRUE(line.blob);
        ::testing::internal::CaptureStdout();
        line.shape(row.text, style(0), {3, 4});
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), row.message);
        EXPECT_EQ(line.text, row.text);
        EXPECT_FALSE(line.blob);
        // The box shrinks to the given origin and does not fall back to zero. Drawing at (10, 10)
        // then moves it to (13, 14).
        EXPECT_EQ(line.bounds, SkRect::MakeLTRB(3, 4, 3, 4));
        TextCanvas target(40, 40);
        EXPECT_EQ(line.draw(target.canvas(), {10, 10}, SkRect::MakeEmpty()), SkRect::MakeLTRB(13, 14, 13, 14));
        EXPECT_TRUE(target.ink().isEmpty());
    }
}

// A line that was never shaped can still be read: no blob, a zero box and a full style.
TEST(ShapedLine, DefaultLine)
{
    const TextData line;
    EXPECT_TRUE(line.text.empty());
    EXPECT_FALSE(line.blob);
    EXPECT_EQ(line.bounds, SkRect::MakeEmpty());
    EXPECT_EQ(line.style.fontId, 0);
    EXPECT_EQ(line.style.fillColour, 0xFF111111u);
    EXPECT_EQ(line.style.justification, 1);
    EXPECT_EQ(line.style.strokeColour, 0xFF111111u);
    EXPECT_EQ(line.style.strokeWidth, 0);
    EXPECT_FLOAT_EQ(line.style.size, 24);
}

TEST(DrawnLine, AlignedByJustificationWithTheCapBoxCentred)
{
    const SkRect area = SkRect::MakeLTRB(10, 20, 210, 80);
    const struct
    {
        int32_t justification;
        float left;
    } table[] = {{0, 10}, {1, -1}, {2, -1}, {7, -1}}; // -1: computed below
    for (const auto& row : table)
    {
        SCOPED_TRACE(row.justification);
        TextData line;
        line.shape("Hello", style(0, 24, row.justification), {0, 0});
        const float w = line.bounds.width(), h = line.bounds.height();
        // With a null canvas draw still works out the place and returns it, so no surface is
        // needed here.
        const SkRect drawn = line.draw(nullptr, {0, 0}, area);
        const float left = row.justification == 0 ? 10 : row.justification == 2 ? 210 - w : 10 + (200 - w) / 2;
        EXPECT_NEAR(drawn.left(), left, 1e-4);
        EXPECT_NEAR(drawn.width(), w, 1e-4);
        EXPECT_NEAR(drawn.top(), 20 + (60 - h) / 2, 1e-4);
        EXPECT_NEAR(drawn.centerY(), area.centerY(), 1e-4);
        // A position adds to the aligned place.
        EXPECT_NEAR(line.draw(nullptr, {3, -2}, area).left(), left + 3, 1e-4);
    }
    // An empty area leaves the position as it is.
    TextData line;
    line.shape("Hello", style(0), {0, 0});
    EXPECT_EQ(line.draw(nullptr, {30, 40}, SkRect::MakeEmpty()), line.bounds.makeOffset(30, 40));
    // This area is 85 high but has no width, and that is enough to count as empty, so neither axis
    // is aligned.
    EXPECT_EQ(line.draw(nullptr, {30, 40}, SkRect::MakeLTRB(5, 5, 5, 90)), line.bounds.makeOffset(30, 40));
}

TEST(DrawnLine, DescendersReachBelowTheCentredBox)
{
    TextCanvas target(120, 60);
    TextData line;
    line.shape("Hg", style(0, 30), {0, 0});
    const SkRect drawn = line.draw(target.canvas(), {0, 0}, SkRect::MakeWH(120, 60));
    const SkIRect ink = target.ink(64);
    EXPECT_NEAR(ink.fTop, drawn.top(), 1.0);
    // Only the box from cap height to baseline is centred, so a tail hangs below the returned box,
    // and a caller that clips to that box would cut it off.
    EXPECT_GT(ink.fBottom, drawn.bottom() + 4); // the g's tail
}

TEST(DrawnLine, TheOutlineIsDrawnFirstAndTheFillOverIt)
{
    // A bold I: its stem's left edge, then pixels either side of it.
    const auto paintI = [](int32_t strokeWidth) {
        // Returned by pointer because the surface draws into the canvas's own pixel vector: a copy
        // would have new pixels while its surface still wrote to the old ones.
        auto target = std::make_unique<TextCanvas>(100, 100);
        TextData line;
        // The fill is opaque blue and the outline opaque red, so one channel each tells which pass
        // reached a pixel.
        line.shape("I", KelTextStyle(2, 0xFF0000FF, 1, 0xFFFF0000, strokeWidth, 80), {0, 0});
        line.draw(target->canvas(), {0, 0}, SkRect::MakeWH(100, 100));
        return target;
    };
    const auto fillOnly = paintI(0);
    // The cap box is centred in 100 rows, so the middle row crosses the stem.
    const int row = 50;
    int edge = 0;
    // Passes over partly covered pixels and stops at the first column the fill covers fully.
    // Without a stem it would end at 100, which the bounds check below catches.
    while (edge < 100 && fillOnly->at(edge, row).a < 255)
        ++edge;
    ASSERT_GT(edge, 10);
    ASSERT_LT(edge, 60);
    for (int x = 0; x < edge - 1; ++x)
        EXPECT_EQ(fillOnly->at(x, row).r, 0) << "no outline pass without a stroke width, x " << x;

    const auto outlined = paintI(4);
    const auto& inside = outlined->at(edge, row);  // under both passes
    const auto& outside = outlined->at(edge - 2, row); // outline only
    // The outline covers this pixel too, so pure blue proves that the fill came after it.
    EXPECT_EQ(inside.b, 255);
    EXPECT_EQ(inside.r, 0);
    EXPECT_EQ(outside.r, 255);
    EXPECT_EQ(outside.b, 0);
}

TEST(DrawnLine, HostileGeometryAndStylesNeverCrash)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct
    {
        const char* name;
        KelTextStyle style;
        SkPoint position;
        SkRect area;
        // Rows that leave this out only have to get through shaping and drawing; their pixels are
        // not checked.
        bool drawsNothing = false;
    } table[] = {
        {"NaN area", style(0), {0, 0}, SkRect::MakeLTRB(nan, 0, 100, nan)},
        {"infinite area", style(0), {0, 0}, SkRect::MakeLTRB(-inf, -inf, inf, inf)},
        {"NaN position", style(0), {nan, nan}, SkRect::MakeEmpty()},
        {"huge size", KelTextStyle(0, 0xFF000000, 1, 0xFF000000, 0, 1e30f), {0, 0}, SkRect::MakeWH(50, 50), true},
        {"NaN size", KelTextStyle(0, 0xFF000000, 1, 0xFF000000, 0, nan), {0, 0}, SkRect::MakeWH(50, 50), true},
        {"negative size", KelTextStyle(0, 0xFF000000, 1, 0xFF000000, 0, -12), {0, 0}, SkRect::MakeWH(50, 50), true},
        {"huge stroke", KelTextStyle(0, 0xFF000000, 1, 0xFF000000, 1 << 30, 12), {0, 0}, SkRect::MakeWH(50, 50)},
        {"unknown justification", KelTextStyle(0, 0xFF000000, -7, 0xFF000000, -3, 12), {0, 0},
         SkRect::MakeWH(50, 50)},
    };
    for (const auto& row : table)
    {
        SCOPED_TRACE(row.name);
        TextCanvas target(50, 50);
        TextData line;
        line.shape("Gain 1.5 dB", row.style, {0, 0});
        line.draw(target.canvas(), row.position, row.area);
        // Draws on the same canvas as the line above, so the empty-ink check covers both ways of
        // drawing.
        drawTextInArea(target.canvas(), "Gain", row.style, 2, row.area);
        if (row.drawsNothing) // a font size out of range is size 0
        {
            EXPECT_TRUE(target.ink().isEmpty());
        }
    }
}

TEST(TextInArea, VerticalJustificationZeroCentresLikeOneAndTwoSitsOnTheBottom)
{
    const SkRect area = SkRect::MakeLTRB(20, 10, 180, 70);
    // Each call paints on a fresh canvas, so two results can be compared pixel by pixel.
    const auto paint = [&](int32_t justification, int32_t vertical) {
        auto target = std::make_unique<TextCanvas>(200, 80);
        drawTextInArea(target->canvas(), "HOH", style(0, 24, justification), vertical, area);
        return target;
    };
    EXPECT_TRUE(paint(1, 0)->samePixelsAs(*paint(1, 1)));
    // A vertical value outside 0 to 2 also falls back to centring.
    EXPECT_TRUE(paint(1, 5)->samePixelsAs(*paint(1, 1)));

    // The same as the line drawn aligned in the area.
    TextCanvas direct(200, 80);
    TextData line;
    line.shape("HOH", style(0, 24, 1), {0, 0});
    line.draw(direct.canvas(), {0, 0}, area);
    EXPECT_TRUE(paint(1, 1)->samePixelsAs(direct));

    // Capitals without descenders: the baseline is the area's bottom.
    const SkIRect bottom = paint(0, 2)->ink(128);
    // Rows count down to the exclusive edge of the ink box, so a baseline at y 70 gives a bottom
    // of about 70.
    EXPECT_NEAR(bottom.fBottom, 70, 1);
    EXPECT_NEAR(bottom.fLeft, 20, 3);
    EXPECT_NEAR(paint(2, 2)->ink(128).fRight, 180, 3);
}
} // namespace
