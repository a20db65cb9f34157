// Unit glyphs, quotes, the screen-scale rule and the symbol glyph centring.
#include "GuiTextHelpers.h"
#include "InstalledTextFonts.h"
#include "KelTextStyle.h"
#include "TextCanvas.h"

#include "GoldenImage.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
using textcanvas::TextCanvas;

juce::String glyph(juce::juce_wchar c) { return juce::String::charToString(c); }

TEST(UnitGlyphs, EachSetWithTheGeneralColumnBehindIt)
{
    const struct
    {
        const char* unit;
        int32_t set;
        juce::juce_wchar expected; // 0: the unit unchanged
    } table[] = {
        {"dB/Oct", 0, 0xE800}, {"dB/Oct", 1, 0xEB00}, {"dB/Oct", 2, 0xEC00},
        {"kHz", 0, 0xE801},    {"kHz", 1, 0xEB01},    {"kHz", 2, 0xEC01},
        {"Hz", 0, 0xE802},     {"Hz", 1, 0xEB02},     {"Hz", 2, 0xEC02},
        {"dB", 0, 0xE803},     {"dB", 1, 0xEB03},     {"dB", 2, 0xEC03},
        {"%", 0, 0xE804},      {"%", 1, 0xEB04},      {"%", 2, 0xEC04},
        {"s", 0, 0xE805},      {"s", 1, 0xEB05},      {"s", 2, 0xEC05},
        {"ms", 0, 0xE806},     {"ms", 1, 0xEB06},     {"ms", 2, 0xEC06},
        // No entry of their own in sets 1 and 2: the general glyph.
        {"BPM", 0, 0xE808},    {"BPM", 1, 0xE808},    {"BPM", 2, 0xE808},
        {"x", 0, 0xE809},      {"x", 2, 0xE809},
        {"#", 0, 0x266F},      {"#", 1, 0x266F},      {"b", 0, 0x266D},      {"b", 2, 0x266D},
        // Any other set is the general column.
        {"kHz", 3, 0xE801},    {"kHz", -1, 0xE801},   {"dB", 99, 0xE803},
        // Exact and case-sensitive.
        {"hz", 0, 0},          {"HZ", 2, 0},          {"dB ", 0, 0},         {"Hz/Oct", 1, 0},
        {"", 0, 0},            {"B", 0, 0},           {"♯", 0, 0},
    };
    for (const auto& row : table)
    {
        const juce::String unit = juce::String::fromUTF8(row.unit);
        const juce::String expected = row.expected == 0 ? unit : glyph(row.expected);
        EXPECT_EQ(unitToSymbolText(unit, row.set), expected) << row.unit << " in set " << row.set;
    }
    // One character, encoded as UTF-8 of three bytes for the private-use glyphs.
    EXPECT_EQ(unitToSymbolText("kHz", 2).length(), 1);
    EXPECT_EQ(unitToSymbolText("kHz", 2).toStdString(), "\xEE\xB0\x81");
}

// The units a value control shows, in the order of the glyph table.
const char* const kUnits[] = {"dB/Oct", "kHz", "Hz", "dB", "%", "BPM", "s", "ms", "x", "#", "b"};

TEST(UnitGlyphs, EachIsOneGlyphOfTheSymbolFontNarrowerThanItsText)
{
    const KelTextStyle symbols(3, 0xFF000000, 1, 0xFF111111, 0, 20);
    for (const char* unit : kUnits)
        for (int32_t set : {0, 1, 2})
        {
            SCOPED_TRACE(testing::Message() << unit << " in set " << set);
            const std::string glyphText = unitToSymbolText(unit, set).toStdString();
            SkGlyphID glyphs[4] = {};
            ASSERT_EQ(symbols.font.textToGlyphs(glyphText.data(), glyphText.size(), SkTextEncoding::kUTF8, glyphs, 4), 1);
            EXPECT_NE(glyphs[0], 0) << "missing from the symbol font";
            const std::string text = std::string(unit) == "x" ? "\xC3\x97" : unit; // the "x" glyph is a times sign
            const float asText = symbols.font.measureText(text.data(), text.size(), SkTextEncoding::kUTF8);
            const float asGlyph = symbols.font.measureText(glyphText.data(), glyphText.size(), SkTextEncoding::kUTF8);
            if (text != "#" && text != "b")
            {
                EXPECT_LT(asGlyph, asText);
            }
        }
}

TEST(UnitGlyphs, Pictures)
{
    // One row per unit: the text itself, then the general column, set 1 and set 2.
    constexpr int rowHeight = 22;
    for (float scale : {1.0f, 2.0f})
    {
        TextCanvas target(int(260 * scale), int(rowHeight * 11 * scale));
        target.canvas()->clear(0xFFFFFFFF);
        target.canvas()->scale(scale, scale);
        float y = 0;
        for (const char* unit : kUnits)
        {
            drawSymbolText(target.canvas(), unit, 0xFF404040, {0, y}, {80, y + rowHeight}, 16);
            for (int32_t set : {0, 1, 2})
            {
                const float x = 80 + 60 * float(set);
                drawSymbolText(target.canvas(), unitToSymbolText(unit, set).toRawUTF8(), 0xFF1E2A33, {x, y},
                               {x + 60, y + rowHeight}, 16);
            }
            y += rowHeight;
        }
        EXPECT_MATCHES_GOLDEN(scale == 1 ? "unit_glyphs_100" : "unit_glyphs_200", target.pixels.data(), target.width,
                              target.height, size_t(target.width) * 4, mrvtest::PixelOrder::BGRA,
                              mrvtest::Tolerance{2, 0.005});
    }
}

// U+2068 first strong isolate and U+2069 pop directional isolate.
#define FSI "\xE2\x81\xA8"
#define PDI "\xE2\x81\xA9"

TEST(QuoteText, TypographicQuotesAroundTheTextIsolated)
{
    EXPECT_EQ(quoteText("Warm Bass").toStdString(), "\xE2\x80\x9C" FSI "Warm Bass" PDI "\xE2\x80\x9D");
    EXPECT_EQ(quoteText("").toStdString(), "\xE2\x80\x9C" FSI PDI "\xE2\x80\x9D");
    EXPECT_EQ(quoteText(juce::String::fromUTF8("\"日本\"")).toStdString(),
              "\xE2\x80\x9C" FSI "\"日本\"" PDI "\xE2\x80\x9D");
}

// A name in a run of its own: whatever direction marks it holds end with it.
TEST(IsolatedText, EveryIsolateTheTextOpensClosesBeforeOurs)
{
    const struct
    {
        const char* what;
        const char* in;
        const char* out;
    } cases[] = {
        {"plain", "Warm", FSI "Warm" PDI},
        {"an override stays inside (it ends at our pop)", "\xE2\x80\xAEWarm", FSI "\xE2\x80\xAEWarm" PDI},
        {"a pop of its own without an isolate is dropped",
         "a" PDI "\xE2\x80\xAE"
         "b",
         FSI "a\xE2\x80\xAE"
             "b" PDI},
        {"its own isolates are closed",
         "a\xE2\x81\xA7"
         "b" FSI "c",
         FSI "a\xE2\x81\xA7"
             "b" FSI "c" PDI PDI PDI},
        {"a balanced isolate is kept",
         "a\xE2\x81\xA6"
         "b" PDI "c",
         FSI "a\xE2\x81\xA6"
             "b" PDI "c" PDI},
        {"empty", "", FSI PDI},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isolatedText(juce::String::fromUTF8(c.in)).toStdString(), c.out) << c.what;
}

// Text from a preset file as rows, menus and titles show it: no control
// characters, line breaks as one space between words and nothing elsewhere
// (never an indent), at most so many characters.
TEST(DisplayableText, ControlCharactersGoAndLengthIsBounded)
{
    struct Case
    {
        const char* what;
        std::string in;
        int max;
        std::string out;
    };
    const Case cases[] = {
        {"plain", "Warm Bass", 10, "Warm Bass"},
        {"exactly the limit", "abcde", 5, "abcde"},
        {"one over", "abcdef", 5, "abcde\xE2\x80\xA6"},
        {"line breaks and tabs part words with one space",
         "a\nb\r\nc\td\x0b\x0c"
         "e",
         20, "a b c d e"},
        {"no indent, nothing trailing",
         "\t\n\x07"
         "Bell\r\n",
         20, "Bell"},
        {"beside a space a break leaves nothing", "a \tb\n c", 20, "a b c"},
        {"a space from a break counts", "ab\ncd", 3, "ab \xE2\x80\xA6"},
        {"Unicode line and paragraph separators",
         "a\xE2\x80\xA8"
         "b\xE2\x80\xA9"
         "c\xC2\x85"
         "d",
         20, "a b c d"},
        {"other controls dropped",
         "a\x01\x07\x1b[0m\x7f"
         "\xC2\x9B"
         "b",
         20, "a[0mb"},
        {"controls do not count",
         "\x01\x02\x03"
         "abc",
         3, "abc"},
        {"characters, not bytes", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", 2, "\xE6\x97\xA5\xE6\x9C\xAC\xE2\x80\xA6"},
        {"right to left kept", "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D", 10, "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D"},
        {"empty", "", 5, ""},
        {"nothing left", "\x01\x02", 5, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(displayableText(juce::String::fromUTF8(c.in.data(), int(c.in.size())), c.max).toStdString(), c.out)
            << c.what;

    // A megabyte costs no more than its first characters.
    const juce::String huge = juce::String::repeatedString("note ", 200000);
    EXPECT_EQ(displayableText(huge, 400).length(), 401);
}

TEST(ScreenScale, PixelsPerUnitRoundedUpToWholePixels)
{
    const struct
    {
        float widthInWindow;
        double displayScale;
        int width;
        float expected;
    } table[] = {
        {100, 2.0, 100, 2.0f},        // a display of scale 2
        {150, 2.0, 100, 3.0f},        // inside an editor scaled by 1.5
        {100, 1.25, 100, 1.25f},
        {33.3f, 1.5, 33, 50.0f / 33}, // 49.95 pixels, rounded up to 50
        {1e12f, 1.0, 1, 2147483647.0f},
        {100, 0.0, 100, 0.0f},
    };
    for (const auto& row : table)
        EXPECT_FLOAT_EQ(screenScaleFor(row.widthInWindow, row.displayScale, row.width), row.expected)
            << row.widthInWindow << " x " << row.displayScale;
}

TEST(ScreenScale, NoComponentOrNoWindowGivesZero)
{
    juce::ScopedJuceInitialiser_GUI juce;
    EXPECT_EQ(getComponentScreenScale(nullptr), 0.0f);
    juce::Component offScreen;
    offScreen.setSize(100, 40);
    EXPECT_EQ(getComponentScreenScale(&offScreen), 0.0f);
}

TEST(SymbolText, CentredByAdvanceAndCapHeight)
{
    TextCanvas target(100, 60);
    drawSymbolText(target.canvas(), "HH", 0xFF0000FF, {10, 10}, {90, 50}, 24);
    const SkIRect ink = target.ink(128);
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_NEAR((ink.fLeft + ink.fRight) / 2.0, 50, 2);
    EXPECT_NEAR((ink.fTop + ink.fBottom) / 2.0, 30, 1); // capitals: ink is the cap height
    EXPECT_EQ(target.at(ink.fLeft + 1, (ink.fTop + ink.fBottom) / 2).b, 255);
    // Nothing to draw on, or nothing to draw: no harm.
    drawSymbolText(nullptr, "H", 0xFF000000, {0, 0}, {10, 10}, 12);
    TextCanvas empty(20, 20);
    drawSymbolText(empty.canvas(), nullptr, 0xFF000000, {0, 0}, {20, 20}, 12);
    drawSymbolText(empty.canvas(), "\xFF", 0xFF000000, {0, 0}, {20, 20}, 12);
    EXPECT_TRUE(empty.ink().isEmpty());
}
} // namespace
