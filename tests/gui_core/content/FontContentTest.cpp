// The embedded and installed fonts: every private-use glyph the editor draws
// exists with an outline in the fonts that draw it, icons sit on the centre
// line the text helpers assume, the variable axes the text styles name move
// the outlines, the glyph sheet matches its golden, and making the fonts
// again gives the same bytes.

#include "ContentFonts.h"
#include "ContentFiles.h"
#include "GoldenImage.h"

#include "core/SkCanvas.h"
#include "core/SkFont.h"
#include "core/SkFontMetrics.h"
#include "core/SkImageInfo.h"
#include "core/SkPaint.h"
#include "core/SkPath.h"
#include "modules/skshaper/SkShaper.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace contenttest;

namespace
{
constexpr float em = 100;

// The glyph's ink box at a 100-pixel em, y down from the baseline; empty when it has no outline.
SkRect inkOf(const sk_sp<SkTypeface>& typeface, SkUnichar c)
{
    const SkFont font(typeface, em);
    SkPath path;
    const SkGlyphID glyph = font.unicharToGlyph(c);
    if (glyph == 0 || !font.getPath(glyph, &path))
        return SkRect::MakeEmpty();
    return path.getBounds();
}

float advanceOf(const sk_sp<SkTypeface>& typeface, const char* utf8, float size = em)
{
    // Unhinted, unrounded advances, as the text styles measure.
    SkFont font(typeface, size);
    font.setHinting(SkFontHinting::kNone);
    font.setSubpixel(true);
    font.setLinearMetrics(true);
    return font.measureText(utf8, strlen(utf8), SkTextEncoding::kUTF8);
}

std::string hex(SkUnichar c)
{
    char text[16];
    snprintf(text, sizeof text, "U+%04X", unsigned(c));
    return text;
}

TEST(ContentFonts, EveryPrivateUseGlyphHasAnOutlineInTheNumbersAndSymbolFonts)
{
    for (Font f : {Font::Numbers, Font::Symbols})
    {
        const auto typeface = embeddedTypeface(f);
        ASSERT_TRUE(typeface);
        for (const auto* list : {&iconCodePoints(), &unitCodePoints(), &symbolCharacters()})
            for (SkUnichar c : *list)
            {
                const SkRect ink = inkOf(typeface, c);
                EXPECT_FALSE(ink.isEmpty()) << hex(c) << " in font " << int(f);
                // Inside the line: nothing reaches far above the caps or below the descender.
                EXPECT_GT(ink.top(), -0.95f * em) << hex(c);
                EXPECT_LT(ink.bottom(), 0.3f * em) << hex(c);
            }
    }
}

TEST(ContentFonts, IconsAreCentredOnHalfTheCapHeight)
{
    // drawSymbolText centres the cap height in its box, so an icon centred on
    // half the cap height sits in the middle of its button.
    const auto numbers = embeddedTypeface(Font::Numbers);
    SkFontMetrics metrics;
    SkFont(numbers, em).getMetrics(&metrics);
    ASSERT_GT(metrics.fCapHeight, 0.6f * em);
    for (SkUnichar c : iconCodePoints())
    {
        const SkRect ink = inkOf(numbers, c);
        EXPECT_NEAR(ink.centerY(), -metrics.fCapHeight / 2, 0.08f * em) << hex(c);
        EXPECT_LE(ink.height(), 0.9f * em) << hex(c);
    }
}

TEST(ContentFonts, SymbolFontDrawsTheTaskButtonLetters)
{
    const auto symbols = embeddedTypeface(Font::Symbols);
    const auto numbers = embeddedTypeface(Font::Numbers);
    for (SkUnichar c : {SkUnichar('A'), SkUnichar('D')})
    {
        const SkRect ink = inkOf(symbols, c);
        ASSERT_FALSE(ink.isEmpty());
        // Icons, not letters: they differ from the text font's capitals.
        EXPECT_NE(ink, inkOf(numbers, c));
    }
}

TEST(ContentFonts, NumbersFontKeepsItsWeightAndSlantAxes)
{
    const auto numbers = embeddedTypeface(Font::Numbers);
    SkFontArguments::VariationPosition::Coordinate coordinates[4];
    ASSERT_EQ(numbers->getVariationDesignPosition(coordinates, 4), 2);
    const auto light = atPosition(numbers, {{SkSetFourByteTag('w', 'g', 'h', 't'), 200}});
    const auto heavy = atPosition(numbers, {{SkSetFourByteTag('w', 'g', 'h', 't'), 900}});
    EXPECT_GT(advanceOf(heavy, "Mix 48"), advanceOf(light, "Mix 48") * 1.05f);
    // Private-use glyphs do not vary: added without deltas, they keep their advance.
    EXPECT_FLOAT_EQ(advanceOf(heavy, "\xee\x84\x84"), advanceOf(light, "\xee\x84\x84"));
    // Digits of values are there, as are the minus sign and the infinity sign.
    for (SkUnichar c : {SkUnichar('0'), SkUnichar('9'), SkUnichar(0x2212), SkUnichar(0x221E), SkUnichar(0xB0)})
        EXPECT_NE(numbers->unicharToGlyph(c), 0) << hex(c);
}

// The advance of one digit shaped alone, with or without tabular figures.
float shapedAdvance(const sk_sp<SkTypeface>& typeface, const char* digit, bool tabular)
{
    struct Advance final : SkShaper::RunHandler
    {
        float total = 0;
        SkGlyphID glyph[8];
        SkPoint position[8];
        void beginLine() override {}
        void runInfo(const RunInfo&) override {}
        void commitRunInfo() override {}
        Buffer runBuffer(const RunInfo&) override { return {glyph, position, nullptr, nullptr, {0, 0}}; }
        void commitRunBuffer(const RunInfo& info) override { total += info.fAdvance.fX; }
        void commitLine() override {}
    } handler;
    const size_t length = strlen(digit);
    SkShaper::TrivialFontRunIterator font(SkFont(typeface, em), length);
    SkShaper::TrivialBiDiRunIterator bidi(0, length);
    SkShaper::TrivialScriptRunIterator script(SkSetFourByteTag('l', 'a', 't', 'n'), length);
    SkShaper::TrivialLanguageRunIterator language("en", length);
    const SkShaper::Feature tnum{SkSetFourByteTag('t', 'n', 'u', 'm'), tabular ? 1u : 0u, 0, length};
    SkShaper::Make()->shape(digit, length, font, bidi, script, language, &tnum, 1, 0, &handler);
    return handler.total;
}

TEST(ContentFonts, NumbersFontKeepsTabularFigures)
{
    // Values use 'tnum' so that changing digits do not shift: kept by the cut.
    const auto numbers = embeddedTypeface(Font::Numbers);
    EXPECT_NE(shapedAdvance(numbers, "1", false), shapedAdvance(numbers, "0", false));
    EXPECT_FLOAT_EQ(shapedAdvance(numbers, "1", true), shapedAdvance(numbers, "0", true));
}

TEST(ContentFonts, EmbedFontCoversEuropeanText)
{
    const auto embed = embeddedTypeface(Font::Embed);
    ASSERT_TRUE(embed);
    for (SkUnichar c : {SkUnichar('A'), SkUnichar(0xE9), SkUnichar(0x153), SkUnichar(0x3A9), SkUnichar(0x20AC)})
        EXPECT_NE(embed->unicharToGlyph(c), 0) << hex(c);
}

TEST(ContentFonts, InstalledTextFontNarrowsAlongItsWidthAxis)
{
    const auto text = SkTypeface::MakeFromFile((installedAssetsDir() + "/.textv.1").c_str());
    ASSERT_TRUE(text);
    SkFontArguments::VariationPosition::Coordinate coordinates[4];
    ASSERT_EQ(text->getVariationDesignPosition(coordinates, 4), 3);
    const SkFourByteTag wght = SkSetFourByteTag('w', 'g', 'h', 't');
    const SkFourByteTag wdth = SkSetFourByteTag('w', 'd', 't', 'h');
    const SkFourByteTag slnt = SkSetFourByteTag('s', 'l', 'n', 't');
    const char* label = "Frequency";
    // At the default weight the width axis scales advances exactly; the
    // weight's own deltas add on top, unscaled, so bold narrow text is a
    // little wider than half (the text styles' positions: 600/90, 800/50).
    const float full = advanceOf(atPosition(text, {{wdth, 100}}), label);
    const float half = advanceOf(atPosition(text, {{wdth, 50}}), label);
    EXPECT_NEAR(half / full, 0.5f, 0.005f);
    EXPECT_NEAR(advanceOf(atPosition(text, {{wdth, 90}}), label) / full, 0.9f, 0.005f);
    const float regular = advanceOf(atPosition(text, {{wght, 600}, {wdth, 90}, {slnt, 0}}), label);
    const float boldNarrow = advanceOf(atPosition(text, {{wght, 800}, {wdth, 50}, {slnt, 0}}), label);
    EXPECT_GT(regular, full * 0.9f);
    EXPECT_LT(boldNarrow, regular * 0.65f);
    // Weight still acts at a narrow width, and the slant leans the outlines.
    EXPECT_GT(boldNarrow, half);
    const SkRect upright = inkOf(atPosition(text, {{slnt, 0}}), 'l');
    const SkRect leaning = inkOf(atPosition(text, {{slnt, -10}}), 'l');
    EXPECT_GT(leaning.width(), upright.width() + 5);
    for (const char* face : {"/.textvi.1", "/.text2v.1"})
        EXPECT_TRUE(SkTypeface::MakeFromFile((installedAssetsDir() + face).c_str())) << face;
}

// Every glyph of both fonts, 12 to a row at 24 pixels, each cell with its centre line.
TEST(ContentFonts, GlyphSheet)
{
    std::vector<SkUnichar> all = iconCodePoints();
    all.insert(all.end(), unitCodePoints().begin(), unitCodePoints().end());
    all.insert(all.end(), symbolCharacters().begin(), symbolCharacters().end());
    const int columns = 12, cell = 40;
    const int rowsPerFont = int(all.size() + 2 + columns - 1) / columns;
    const int width = columns * cell, height = 2 * rowsPerFont * cell;
    std::vector<uint32_t> pixels(size_t(width * height), 0);
    auto canvas = SkCanvas::MakeRasterDirect(SkImageInfo::Make(width, height, kBGRA_8888_SkColorType, kPremul_SkAlphaType),
                                             pixels.data(), size_t(width) * 4);
    ASSERT_TRUE(canvas);
    canvas->clear(SK_ColorWHITE);
    SkPaint ink, guide;
    ink.setAntiAlias(true);
    ink.setColor(0xFF1B1E23);
    guide.setColor(0xFFE3E7EE);
    int slot = 0;
    for (Font f : {Font::Numbers, Font::Symbols})
    {
        SkFont font(embeddedTypeface(f), 24);
        font.setEdging(SkFont::Edging::kAntiAlias);
        font.setHinting(SkFontHinting::kNone);
        SkFontMetrics metrics;
        font.getMetrics(&metrics);
        std::vector<SkUnichar> glyphs = all;
        if (f == Font::Symbols)
            glyphs.insert(glyphs.end(), {SkUnichar('A'), SkUnichar('D')});
        for (SkUnichar c : glyphs)
        {
            const float x = float(slot % columns * cell), y = float(slot / columns * cell);
            canvas->drawRect(SkRect::MakeXYWH(x, y + cell / 2, cell, 1), guide);
            const std::string utf8 = utf8Of(char32_t(c));
            const float advance = font.measureText(utf8.data(), utf8.size(), SkTextEncoding::kUTF8);
            canvas->drawSimpleText(utf8.data(), utf8.size(), SkTextEncoding::kUTF8, x + (cell - advance) / 2,
                                   y + cell / 2 + metrics.fCapHeight / 2, font, ink);
            ++slot;
        }
        slot = (slot + columns - 1) / columns * columns;
    }
    EXPECT_MATCHES_GOLDEN("content-glyph-sheet", pixels.data(), width, height, size_t(width) * 4,
                          mrvtest::PixelOrder::BGRA, mrvtest::Tolerance{2, 0.002});
}

TEST(ContentFonts, MakingTheFontsAgainGivesTheSameBytes)
{
    const TempDir scratch;
    ASSERT_EQ(runFontBuilder("embedded", scratch.path() + "/embedded"), 0);
    ASSERT_EQ(runFontBuilder("installed", scratch.path() + "/installed"), 0);
    for (const char* name : {"MrvNumbersCompressed.ttf", "PluginSymbols.otf", "CustomEmbedFont.ttf"})
        EXPECT_TRUE(sameBytes(scratch.path() + "/embedded/" + name, embeddedResourceDir() + "/" + name)) << name;
    for (const char* name : {".textv.1", ".textvi.1", ".text2v.1"})
        EXPECT_TRUE(sameBytes(scratch.path() + "/installed/" + name, installedAssetsDir() + "/" + name)) << name;
    // Each font travels with its licence.
    for (const char* name : {"Inter-LICENSE", "DejaVu-LICENSE", "PluginSymbols-LICENSE"})
        EXPECT_GT(fileSize(embeddedResourceDir() + "/" + name), 400) << name;
    for (const char* name : {"Inter-LICENSE", "DejaVu-LICENSE"})
        EXPECT_GT(fileSize(installedAssetsDir() + "/" + name), 400) << name;
}
} // namespace
