// Shaping through SkShaper: OpenType features by byte range, variable-font
// clones, Arabic and Hebrew in visual order, fallback for characters the
// font lacks, line breaking, the run handler's callback order and the caches.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "SystemFonts.h"
#include "core/SkFont.h"
#include "core/SkFontMetrics.h"
#include "core/SkFontMgr.h"
#include "core/SkString.h"
#include "core/SkTextBlob.h"
#include "modules/skshaper/SkShaper.h"

namespace
{
// These tests shape UTF-8 text with SkShaper and check the runs, glyphs, positions and callbacks
// that come back. Most of them fill a Shaping, and shape() builds the bidi, language, script and
// font iterators from it, runs the shaper and returns a RecordingHandler. The handler lends its
// own vectors to the shaper as output buffers, so after the call they hold the result, line by
// line and in the order the runs are placed. Byte ranges throughout are half open and count UTF-8
// bytes, not characters. Some tests at the end drive an iterator, a shaper or Skia's blob handler
// directly.
constexpr SkFourByteTag tag(const char (&t)[5]) { return SkSetFourByteTag(t[0], t[1], t[2], t[3]); }

// One run as the shaper delivered it: the scalar fields are copied from RunInfo, the three vectors
// are sized by glyphCount and filled by the shaper.
struct ShapedRun
{
    // Borrowed, no reference is taken. Comparing it with a font's getTypeface() tests for the same
    // object, not for an equal face.
    const SkTypeface* typeface;
    // Even levels run left to right, odd ones right to left.
    uint8_t level;
    size_t begin, end;
    float advance;
    std::vector<SkGlyphID> glyphs;
    // Line coordinates, not relative to the run, because the buffer is handed out with the current
    // pen as its origin.
    std::vector<SkPoint> positions;
    // For each glyph, the byte offset in the whole text it came from, so the values lie in
    // begin..end rather than starting at 0.
    std::vector<uint32_t> clusters;
};

// Keeps every callback and every run, lines stacked 100 units apart.
class RecordingHandler final : public SkShaper::RunHandler
{
public:
    std::vector<std::string> calls;
    std::vector<std::vector<ShapedRun>> lines;

    // The new line is added before the pen is set, so size() - 1 is its index: the first line sits
    // at y 0, the third at 200. x returns to 0 on each line.
    void beginLine() override
    {
        calls.push_back("beginLine");
        lines.emplace_back();
        pen = {0, 100.0f * float(lines.size() - 1)};
    }
    void runInfo(const RunInfo&) override { calls.push_back("runInfo"); }
    void commitRunInfo() override { calls.push_back("commitRunInfo"); }
    // Gives the shaper pointers into the new run's vectors, which must keep their size until the
    // run is committed. Adding further runs to the line may move the ShapedRun, but moving a
    // vector keeps its heap storage. The null member declines separate glyph offsets, so positions
    // hold the final places.
    Buffer runBuffer(const RunInfo& info) override
    {
        calls.push_back("runBuffer");
        ShapedRun& run = lines.back().emplace_back();
        run.typeface = info.fFont.getTypeface();
        run.level = info.fBidiLevel;
        run.begin = info.utf8Range.begin();
        run.end = info.utf8Range.end();
        run.advance = info.fAdvance.fX;
        run.glyphs.resize(info.glyphCount);
        run.positions.resize(info.glyphCount);
        run.clusters.resize(info.glyphCount);
        return {run.glyphs.data(), run.positions.data(), nullptr, run.clusters.data(), pen};
    }
    void commitRunBuffer(const RunInfo& info) override
    {
        calls.push_back("commitRunBuffer");
        // The next runBuffer call passes this pen on, which is what puts the runs of a line side
        // by side. Without it each run would start at x 0.
        pen.fX += info.fAdvance.fX;
    }
    void commitLine() override { calls.push_back("commitLine"); }

    // Returns copies, so a loop over shape(...).allRuns() stays valid although the temporary
    // handler is gone before the first pass.
    std::vector<ShapedRun> allRuns() const
    {
        std::vector<ShapedRun> runs;
        for (const auto& line : lines)
            runs.insert(runs.end(), line.begin(), line.end());
        return runs;
    }
    std::vector<SkGlyphID> glyphs() const
    {
        std::vector<SkGlyphID> all;
        for (const ShapedRun& r : allRuns())
            all.insert(all.end(), r.glyphs.begin(), r.glyphs.end());
        return all;
    }
    // Adds up the runs of all lines, so for wrapped text this is the total length and not the
    // width of the widest line.
    float advance() const
    {
        float sum = 0;
        for (const ShapedRun& r : allRuns())
            sum += r.advance;
        return sum;
    }

private:
    SkPoint pen{0, 0};
};

// An aggregate that the tests fill by position, so the order of the members matters: {text, inter,
// {}, 0xFE, 5000, nullptr} reaches as far as the fallback. New members belong at the end, with a
// default.
struct Shaping
{
    std::string text;
    SkFont font;
    std::vector<SkShaper::Feature> features = {};
    // 0xFE is ICU's request to take the paragraph direction from the first strong character, and
    // left to right if there is none. 0 and 1 force a direction.
    uint8_t bidiLevel = 0xFE;
    float width = 5000;
    // Null switches fallback off, and characters the font lacks then become glyph 0.
    sk_sp<SkFontMgr> fallback = SkFontMgr::RefDefault();
};

// Shapes the way the editor shapes a line: every iterator made explicitly,
// fallback asked for a bold "Times".
RecordingHandler shape(const Shaping& s)
{
    RecordingHandler handler;
    const char* utf8 = s.text.data();
    const size_t bytes = s.text.size();
    // The iterators read the text in place, so s.text has to stay alive and unchanged until
    // shape() returns.
    auto bidi = SkShaper::MakeBiDiRunIterator(utf8, bytes, s.bidiLevel);
    auto language = SkShaper::MakeStdLanguageRunIterator(utf8, bytes);
    auto script = SkShaper::MakeScriptRunIterator(utf8, bytes, tag("Zyyy"));
    // The font iterator gets the language iterator as a raw pointer. Language must therefore be
    // made first, and being declared earlier it is also destroyed later.
    auto font = SkShaper::MakeFontMgrRunIterator(utf8, bytes, s.font, s.fallback, "Times", SkFontStyle::Bold(),
                                                 language.get());
    if (!bidi || !language || !script || !font)
    {
        // ASSERT macros need a void function, so the failure is recorded by hand and the caller
        // gets a handler without lines. Callers that index into the result have to allow for that.
        ADD_FAILURE() << "an iterator could not be made for '" << s.text << "'";
        return handler;
    }
    SkShaper::Make()->shape(utf8, bytes, *font, *bidi, *script, *language, s.features.data(), s.features.size(),
                            s.width, &handler);
    return handler;
}

// Dereferences the face unchecked, so it must not be null.
std::string familyOf(const SkTypeface* face)
{
    SkString name;
    face->getFamilyName(&name);
    return name.c_str();
}

// No hinting and subpixel positioning keep fractional advances instead of rounding them to whole
// pixels, which the comparisons of widths and positions build on.
SkFont fontOf(const mrvtest::SystemFont& file, float size = 20)
{
    SkFont font(mrvtest::loadSystemFont(file), size);
    font.setEdging(SkFont::Edging::kSubpixelAntiAlias);
    font.setHinting(SkFontHinting::kNone);
    font.setSubpixel(true);
    return font;
}

TEST(ShapingFeatures, KerningAndLigaturesFollowTheirByteRanges)
{
    const SkFont inter = fontOf(mrvtest::kInterVariable);
    const SkFont dejaVu = fontOf(mrvtest::kDejaVuSans);
    const std::string pairs = "AVAVAVAV";  // 8 bytes, kerned pairs throughout
    const std::string office = "office office";  // 'ffi' at bytes 1..4 and 8..11

    const float kerned = shape({pairs, inter}).advance();
    // The members of a feature are tag, value, first byte and end byte. Value 0 turns kerning off,
    // here for all 8 bytes.
    const float unkerned = shape({pairs, inter, {{tag("kern"), 0, 0, 8}}}).advance();
    const float halfKerned = shape({pairs, inter, {{tag("kern"), 0, 0, 4}}}).advance();
    EXPECT_LT(kerned, unkerned - 1);
    // Kerning off for half the text must land in the middle half of the gap. With widths of 100
    // kerned and 120 unkerned, the result has to lie between 105 and 115.
    EXPECT_GT(halfKerned, kerned + 0.25f * (unkerned - kerned));
    EXPECT_LT(halfKerned, unkerned - 0.25f * (unkerned - kerned));
    // What the editor passes ('kern' on over 0..1000) is the font's own kerning.
    EXPECT_FLOAT_EQ(shape({pairs, inter, {{tag("kern"), 1, 0, 1000}}}).advance(), kerned);

    const struct
    {
        const char* what;
        std::vector<SkShaper::Feature> features;
        // The text has 13 letters and spaces, and each 'ffi' ligature turns three glyphs into one:
        // 13 - 2 - 2 = 9 with both, 11 with one, 13 with none. The last range, 5..8, covers "e o"
        // and stops just before the second 'ffi'.
        size_t glyphs;
    } cases[] = {
        {"ligatures by default", {}, 9},
        {"ligatures off everywhere", {{tag("liga"), 0, 0, 100}}, 13},
        {"off for the first word only", {{tag("liga"), 0, 0, 6}}, 11},
        {"off for the second word only", {{tag("liga"), 0, 7, 13}}, 11},
        {"a range that misses every ligature", {{tag("liga"), 0, 5, 8}}, 9},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shape({office, dejaVu, c.features}).glyphs().size(), c.glyphs) << c.what;
}

TEST(ShapingFeatures, TabularFiguresGiveEveryDigitTheSameAdvance)
{
    const SkFont inter = fontOf(mrvtest::kInterVariable);
    const std::string digits = "0123456789";
    // Measures an advance as the distance to the next glyph of the same run, so the last glyph of
    // a run yields none.
    auto advances = [&](const std::vector<SkShaper::Feature>& features) {
        std::vector<float> result;
        for (const ShapedRun& run : shape({digits, inter, features}).allRuns())
            for (size_t i = 0; i + 1 < run.positions.size(); ++i)
                result.push_back(run.positions[i + 1].fX - run.positions[i].fX);
        return result;
    };
    const std::vector<float> tabular = advances({{tag("tnum"), 1, 0, 100}});
    // Ten digits in one run give nine distances. Any other count would mean a split run or a
    // merged glyph, and the indexes below would no longer match the digits.
    ASSERT_EQ(tabular.size(), 9u);
    for (float a : tabular)
        EXPECT_NEAR(a, tabular[0], 1e-3f);
    const std::vector<float> proportional = advances({});
    ASSERT_EQ(proportional.size(), 9u);
    EXPECT_GT(*std::max_element(proportional.begin(), proportional.end()) -
                  *std::min_element(proportional.begin(), proportional.end()),
              1.0f)
        << "Inter's own figures are proportional";
    // The feature reaches only its bytes: digits after byte 5 stay proportional.
    const std::vector<float> partly = advances({{tag("tnum"), 1, 0, 5}});
    // Entry i is the advance of digit i, so these two lines look at '0', inside the range, and at
    // '8', outside it.
    EXPECT_NEAR(partly[0], tabular[0], 1e-3f);
    EXPECT_NEAR(partly[8], proportional[8], 1e-3f);
}

TEST(ShapingFonts, HeavierWeightCloneShapesWider)
{
    sk_sp<SkTypeface> inter = mrvtest::loadSystemFont(mrvtest::kInterVariable);
    ASSERT_TRUE(inter);
    auto atWeight = [&](float weight) {
        // The arguments only point at this array, so it has to live until makeClone has returned.
        // The 3 below is its length and must follow it.
        const SkFontArguments::VariationPosition::Coordinate coordinates[] = {
            {tag("wght"), weight}, {tag("wdth"), 100}, {tag("slnt"), 0}};
        SkFontArguments args;
        args.setCollectionIndex(0).setVariationDesignPosition({coordinates, 3});
        return shape({"Output Gain -12.0 dB", SkFont(inter->makeClone(args), 20)}).advance();
    };
    const float thin = atWeight(100), regular = atWeight(400), black = atWeight(900);
    // Asks for a gap of 2 units, so that rounding alone can't pass for a heavier weight.
    EXPECT_LT(thin, regular - 2);
    EXPECT_LT(regular, black - 2);
}

// The run order of a line as (first byte, level) pairs, left to right.
std::vector<std::pair<size_t, int>> visualOrder(const RecordingHandler& h)
{
    // A run's begin is its lowest byte even when it is drawn right to left, so for such a run the
    // pair names the letter at its right end.
    std::vector<std::pair<size_t, int>> order;
    for (const ShapedRun& run : h.allRuns())
        order.push_back({run.begin, run.level});
    return order;
}

// Equal neighbours are accepted, since several glyphs can share a cluster. A run with one glyph or
// none counts as descending too.
bool clustersDescend(const ShapedRun& run)
{
    for (size_t i = 0; i + 1 < run.clusters.size(); ++i)
        if (run.clusters[i] < run.clusters[i + 1])
            return false;
    return true;
}

TEST(ShapingBidi, ArabicIsJoinedAndRunsRightToLeft)
{
    const SkFont dejaVu = fontOf(mrvtest::kDejaVuSans);
    const std::string word = "\u0645\u0631\u062D\u0628\u0627";  // marhaban, five letters
    const RecordingHandler shaped = shape({word, dejaVu});
    const std::vector<ShapedRun> runs = shaped.allRuns();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].level, 1);
    EXPECT_EQ(runs[0].typeface, dejaVu.getTypeface());
    EXPECT_TRUE(clustersDescend(runs[0])) << "first letter drawn rightmost";
    // Glyphs are stored left to right, so the last one is the rightmost and must come from byte 0.
    EXPECT_EQ(runs[0].clusters.back(), 0u);
    for (size_t i = 0; i + 1 < runs[0].positions.size(); ++i)
        EXPECT_LT(runs[0].positions[i].fX, runs[0].positions[i + 1].fX);

    // Joined letters take other glyphs than the same letters standing alone.
    std::vector<SkGlyphID> isolated;
    // Each of these letters takes two bytes in UTF-8, hence the step. Shaped alone, a letter has
    // no neighbour to join.
    for (size_t offset = 0; offset < word.size(); offset += 2)
        isolated.push_back(shape({word.substr(offset, 2), dejaVu}).glyphs().at(0));
    // Collected in reading order, while the joined glyphs are in visual order. Reversed, index i
    // means the same letter in both.
    std::reverse(isolated.begin(), isolated.end());
    const std::vector<SkGlyphID> joined = runs[0].glyphs;
    // Equal sizes also show that no two letters merged into a ligature, without which the
    // comparison by index would make no sense.
    ASSERT_EQ(joined.size(), isolated.size());
    int differing = 0;
    for (size_t i = 0; i < joined.size(); ++i)
        differing += joined[i] != isolated[i];
    EXPECT_GE(differing, 4) << "meem, reh, hah and beh join; alef ends the word";
}

TEST(ShapingBidi, RunsComeInVisualOrder)
{
    const SkFont dejaVu = fontOf(mrvtest::kDejaVuSans);
    const std::string shalom = "\u05E9\u05DC\u05D5\u05DD";  // 8 bytes
    const std::string olam = "\u05E2\u05D5\u05DC\u05DD";    // 8 bytes
    const std::string arabic = "\u0643\u0633\u0628";          // 6 bytes
    const struct
    {
        const char* what;
        std::string text;
        uint8_t level;
        // Worked through for the Hebrew case: the first word is bytes 0..8, a space 8, the digits
        // 9..12, a space 12, the second word 13..21. The line is right to left, so the second word
        // with the space before it (12, level 1) is leftmost, then the digits (9, level 2), then
        // the first word with its space (0, level 1).
        std::vector<std::pair<size_t, int>> order;
    } cases[] = {
        // A space takes the script before it, so a run may also end where the
        // script changes after a space.
        {"Hebrew with embedded digits", shalom + " 123 " + olam, 0xFE, {{12, 1}, {9, 2}, {0, 1}}},
        {"Latin, Arabic, Latin", "Gain " + arabic + " dB", 0xFE, {{0, 0}, {5, 1}, {11, 0}, {12, 0}}},
        {"Arabic first makes the line right to left", arabic + " Gain", 0xFE, {{7, 2}, {0, 1}}},
        {"forced left to right", arabic + " Gain", 0, {{0, 1}, {6, 0}, {7, 0}}},
        {"forced right to left", "Gain " + arabic, 1, {{5, 1}, {4, 1}, {0, 2}}},
    };
    for (const auto& c : cases)
    {
        const RecordingHandler shaped = shape({c.text, dejaVu, {}, c.level});
        EXPECT_EQ(visualOrder(shaped), c.order) << c.what;
        // Every byte is drawn once, positions grow left to right.
        size_t covered = 0;
        // Starts below 0 because the first glyph may sit at exactly 0 and the comparison is
        // strict. It carries over from run to run, which works because each case stays on one
        // line.
        float lastX = -1;
        for (const ShapedRun& run : shaped.allRuns())
        {
            covered += run.end - run.begin;
            // A single glyph descends trivially whatever its direction, so it is excused. Longer
            // left-to-right runs must not descend.
            EXPECT_EQ(clustersDescend(run), (run.level & 1) == 1 || run.glyphs.size() == 1) << c.what;
            for (const SkPoint& p : run.positions)
            {
                EXPECT_GT(p.fX, lastX) << c.what;
                lastX = p.fX;
            }
        }
        EXPECT_EQ(covered, c.text.size()) << c.what;
    }
}

TEST(ShapingFallback, CjkFallsBackToACjkFace)
{
    const SkFont inter = fontOf(mrvtest::kInterVariable);
    for (const std::string text : {"\u65E5\u672C\u8A9E", "\u7B80\u4F53\u4E2D\u6587", "\u7E41\u9AD4\u4E2D\u6587"})
    {
        const RecordingHandler shaped = shape({text, inter});
        for (const ShapedRun& run : shaped.allRuns())
        {
            EXPECT_EQ(familyOf(run.typeface), "Droid Sans Fallback") << text;
            // Glyph 0 is the font's missing-glyph box.
            for (SkGlyphID g : run.glyphs)
                EXPECT_NE(g, 0) << text;
        }
    }
    // Latin around the CJK stays in the requested face.
    const RecordingHandler mixed = shape({"EQ \u65E5\u672C\u8A9E EQ", inter});
    const std::vector<ShapedRun> runs = mixed.allRuns();
    // Guards the indexes below, and shows that the face changes once on the way in and once on the
    // way out.
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].typeface, inter.getTypeface());
    EXPECT_EQ(familyOf(runs[1].typeface), "Droid Sans Fallback");
    EXPECT_EQ(runs[2].typeface, inter.getTypeface());
}

TEST(ShapingFallback, KoreanLanguageNameHasAFace)
{
    // The language menu writes Korean in Hangul; the face that draws it must
    // come from an installed package (Droid Sans Fallback lacks these syllables).
    const RecordingHandler shaped = shape({"\uD55C\uAD6D\uC5B4", fontOf(mrvtest::kInterVariable)});
    for (SkGlyphID g : shaped.glyphs())
        EXPECT_NE(g, 0) << "no installed face has Hangul syllables: a Korean font package is missing";
}

TEST(ShapingFallback, MissingGlyphTakesAFaceThatHasIt)
{
    const SkFont inter = fontOf(mrvtest::kInterVariable);
    // Checks the premise on the first Hebrew letter of the text. If the primary face had it, the
    // test would pass without any fallback.
    ASSERT_EQ(inter.unicharToGlyph(0x05E9), 0) << "the test needs a primary face without Hebrew";
    const std::string text = "Pegel \u05E9\u05DC\u05D5\u05DD";
    const RecordingHandler withFallback = shape({text, inter});
    for (SkGlyphID g : withFallback.glyphs())
        EXPECT_NE(g, 0);
    ASSERT_EQ(withFallback.allRuns().size(), 2u);
    EXPECT_NE(withFallback.allRuns()[1].typeface, inter.getTypeface());

    // All defaults are spelled out to reach the last member, the null font manager.
    const RecordingHandler withoutFallback = shape({text, inter, {}, 0xFE, 5000, nullptr});
    const std::vector<SkGlyphID> glyphs = withoutFallback.glyphs();
    // The four Hebrew letters stay in the primary face and become glyph 0 one by one, while "Pegel
    // " keeps its real glyphs.
    EXPECT_EQ(std::count(glyphs.begin(), glyphs.end(), SkGlyphID(0)), 4) << "without fallback: missing glyphs";
}

TEST(ShapingLines, CallbacksComeInTheDocumentedOrder)
{
    const SkFont dejaVu = fontOf(mrvtest::kDejaVuSans);
    const RecordingHandler shaped = shape({"ab\u05D0\u05D1cd", dejaVu});
    // Levels 0, 1, 0 make three runs. All of them are announced before commitRunInfo, so a handler
    // can measure the whole line first, and only then does each run get its buffer and commit.
    const std::vector<std::string> expected = {"beginLine",       "runInfo",   "runInfo",         "runInfo",
                                               "commitRunInfo",   "runBuffer", "commitRunBuffer", "runBuffer",
                                               "commitRunBuffer", "runBuffer", "commitRunBuffer", "commitLine"};
    EXPECT_EQ(shaped.calls, expected);

    const RecordingHandler wrapped = shape({"one two three", dejaVu, {}, 0xFE, 60});
    ASSERT_GE(wrapped.lines.size(), 2u);
    // How many lines fit depends on the font, so the expected calls are built from the number
    // found. One script, face and direction mean one run a line.
    std::vector<std::string> perLine;
    for (size_t i = 0; i < wrapped.lines.size(); ++i)
        perLine.insert(perLine.end(),
                       {"beginLine", "runInfo", "commitRunInfo", "runBuffer", "commitRunBuffer", "commitLine"});
    EXPECT_EQ(wrapped.calls, perLine);
}

TEST(ShapingLines, LinesBreakAfterSpacesToFitTheWidth)
{
    const SkFont dejaVu = fontOf(mrvtest::kDejaVuSans, 16);
    const std::string text = "Low shelf high shelf band pass notch";
    const float width = 90;
    const RecordingHandler wrapped = shape({text, dejaVu, {}, 0xFE, width});
    ASSERT_GE(wrapped.lines.size(), 3u);
    size_t next = 0;
    for (const auto& line : wrapped.lines)
    {
        ASSERT_EQ(line.size(), 1u);
        const ShapedRun& run = line[0];
        EXPECT_EQ(run.begin, next) << "lines follow each other without gaps";
        next = run.end;
        // Trailing spaces hang past the width.
        const float trailing = text[run.end - 1] == ' ' ? run.positions.back().fX - run.positions.front().fX : 0;
        EXPECT_LE(trailing > 0 ? trailing : run.advance, width + 1e-3f) << text.substr(run.begin, run.end - run.begin);
        EXPECT_TRUE(run.end == text.size() || text[run.end - 1] == ' ');
    }
    EXPECT_EQ(next, text.size());

    // A word wider than the line breaks between letters rather than overflowing.
    const RecordingHandler narrow = shape({"Bandwidth", dejaVu, {}, 0xFE, 30});
    EXPECT_GE(narrow.lines.size(), 3u);
    // A line feed always ends a line.
    EXPECT_EQ(shape({"a\nb", dejaVu}).lines.size(), 2u);
    // The editor's width 5000 keeps a label on one line.
    EXPECT_EQ(shape({text, dejaVu}).lines.size(), 1u);
}

// Text from a mix of scripts, marks, digits, spaces and line feeds.
std::string randomText(std::mt19937& random)
{
    // Each piece is complete UTF-8, so any mix is well formed, also when a combining mark comes
    // first. The space is listed twice to come up twice as often.
    static const char* const pieces[] = {"a",      "W",      "fi",     " ",      " ",      "\n",     "7",
                                         "-",      "\u00E9", "\u0301", "\u05D0", "\u05E9", "\u0627", "\u0644",
                                         "\u064E", "\u65E5", "\u4E2D", "\u3002", "(",      ")",      "\u2192"};
    std::string text;
    // At least one piece, so the text is never empty. Pieces have up to 3 bytes, which limits it
    // to 120.
    const int length = std::uniform_int_distribution<int>(1, 40)(random);
    for (int i = 0; i < length; ++i)
        text += pieces[std::uniform_int_distribution<size_t>(0, std::size(pieces) - 1)(random)];
    return text;
}

TEST(ShapingLines, EveryByteLandsInExactlyOneRunWhateverTheWidth)
{
    const SkFont dejaVu = fontOf(mrvtest::kDejaVuSans, 14);
    // The fixed seed repeats the same texts and widths on each run with the same standard library,
    // so a failure can be reproduced.
    std::mt19937 random(20261216);
    for (int round = 0; round < 300; ++round)
    {
        const std::string text = randomText(random);
        // Goes down to widths narrower than a single glyph, where a line must still take something
        // or shaping would never end.
        const float width = std::uniform_real_distribution<float>(1, 300)(random);
        // Odd rounds take the direction from the text, even rounds force right to left.
        const RecordingHandler shaped = shape({text, dejaVu, {}, round % 2 ? uint8_t(0xFE) : uint8_t(1), width});
        std::vector<int> covered(text.size(), 0);
        for (const ShapedRun& run : shaped.allRuns())
        {
            // These two stop the test before a bad range could index past covered.
            ASSERT_LT(run.begin, run.end) << text;
            ASSERT_LE(run.end, text.size()) << text;
            EXPECT_FALSE(run.glyphs.empty()) << text;
            for (size_t b = run.begin; b < run.end; ++b)
                ++covered[b];
            for (uint32_t c : run.clusters)
                EXPECT_TRUE(c >= run.begin && c < run.end) << text;
        }
        // Counting exact ones catches both a gap (0) and an overlap (2). Line feeds have to lie in
        // a run as well.
        EXPECT_EQ(std::count(covered.begin(), covered.end(), 1), std::ptrdiff_t(text.size())) << text;
    }
}

TEST(ShapingLines, DontWrapOrReorderKeepsOneLineInTextOrder)
{
    const SkFont dejaVu = fontOf(mrvtest::kDejaVuSans);
    const std::string text = "Gain \u0643\u0633\u0628 dB and more words";
    auto bidi = SkShaper::MakeBiDiRunIterator(text.data(), text.size(), 0xFE);
    auto language = SkShaper::MakeStdLanguageRunIterator(text.data(), text.size());
    auto script = SkShaper::MakeScriptRunIterator(text.data(), text.size(), tag("Zyyy"));
    auto font = SkShaper::MakeFontMgrRunIterator(text.data(), text.size(), dejaVu, nullptr);
    RecordingHandler handler;
    // A width of 20 is far too small for this text, so a single line shows that it is ignored.
    SkShaper::MakeShapeDontWrapOrReorder()->shape(text.data(), text.size(), *font, *bidi, *script, *language, 20,
                                                 &handler);
    ASSERT_EQ(handler.lines.size(), 1u);
    size_t next = 0;
    for (const ShapedRun& run : handler.allRuns())
    {
        EXPECT_EQ(run.begin, next);
        next = run.end;
    }
    EXPECT_EQ(next, text.size());
}

TEST(ShapingIterators, WhatCannotBeMadeIsNull)
{
    const std::string bad = "ab\xff";
    EXPECT_FALSE(SkShaper::MakeBiDiRunIterator(bad.data(), bad.size(), 0xFE)) << "invalid UTF-8";
    // Above ICU's highest explicit level and not one of its two default values.
    EXPECT_FALSE(SkShaper::MakeBiDiRunIterator("ab", 2, 200)) << "no such level";
    EXPECT_FALSE(SkShaper::MakeBiDiRunIterator(nullptr, 3, 0));
    EXPECT_FALSE(SkShaper::MakeScriptRunIterator(nullptr, 3, tag("Zyyy")));
    EXPECT_FALSE(SkShaper::MakeFontMgrRunIterator(nullptr, 3, SkFont(), SkFontMgr::RefDefault()));

    // Empty text is not an error: the iterator exists and is at its end from the start, while null
    // is kept for failure.
    auto empty = SkShaper::MakeBiDiRunIterator("", 0, 0xFE);
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->atEnd());
    EXPECT_TRUE(SkShaper::MakeStdLanguageRunIterator("", 0));
    // The script iterator reads malformed bytes as replacement characters.
    EXPECT_TRUE(SkShaper::MakeScriptRunIterator(bad.data(), bad.size(), tag("Zyyy")));
}

TEST(ShapingIterators, ScriptRunsTakeCommonCharactersAlong)
{
    const std::string text = "(EQ) \u0643\u0633\u0628 12 \u65E5\u672C";
    auto scripts = SkShaper::MakeScriptRunIterator(text.data(), text.size(), tag("Zyyy"));
    std::vector<std::pair<size_t, SkFourByteTag>> runs;
    while (!scripts->atEnd())
    {
        // consume() has to come before the two reads, which describe the run it has just passed.
        scripts->consume();
        runs.push_back({scripts->endOfCurrentRun(), scripts->currentScript()});
    }
    // "(EQ) " is 5 bytes: the opening bracket joins the Latin after it, the closing one and the
    // space the Latin before. The Arabic takes 6 bytes and " 12 " another 4, which makes 15.
    const std::vector<std::pair<size_t, SkFourByteTag>> expected = {
        {5, tag("Latn")}, {15, tag("Arab")}, {text.size(), tag("Hani")}};
    EXPECT_EQ(runs, expected);

    // With no letter to lend a script, the run stays common.
    auto digits = SkShaper::MakeScriptRunIterator("12.5", 4, tag("Zyyy"));
    digits->consume();
    EXPECT_EQ(digits->currentScript(), tag("Zyyy"));
    EXPECT_EQ(digits->endOfCurrentRun(), 4u);
}

TEST(ShapingBadInput, NothingIsShapedFromMalformedOrEmptyText)
{
    const SkFont dejaVu = fontOf(mrvtest::kDejaVuSans);
    const std::unique_ptr<SkShaper> shaper = SkShaper::Make(SkFontMgr::RefDefault());
    // In order: nothing, a two-byte and a three-byte sequence cut short, an encoded surrogate,
    // which UTF-8 forbids, and a zero byte, which it allows. The last needs its explicit length,
    // or the string would end after "a".
    const std::string texts[] = {"", "abc\xc3", "\xe2\x82", "\xed\xa0\x80 surrogate", std::string("a\0b", 3)};
    for (const std::string& text : texts)
    {
        RecordingHandler handler;
        shaper->shape(text.data(), text.size(), dejaVu, true, 100, &handler);
        // True for the zero-byte text alone. The size test comes first, so text[1] is not read
        // from shorter strings.
        const bool wellFormed = text.size() == 3 && text[1] == '\0';
        EXPECT_EQ(handler.calls.empty(), !wellFormed) << "bytes: " << text.size();
    }
    RecordingHandler handler;
    shaper->shape(nullptr, 5, dejaVu, true, 100, &handler);
    // With no handler to record anything, this call only has to return.
    shaper->shape("abc", 3, dejaVu, true, 100, nullptr);
    EXPECT_TRUE(handler.calls.empty());

    // Absurd sizes shape to glyphs that take no room.
    for (float size : {NAN, -5.0f, 1e30f})
    {
        RecordingHandler absurd;
        shaper->shape("Gain", 4, dejaVu.makeWithSize(size), true, 100, &absurd);
        // A NaN advance would fail here too, since NaN equals nothing.
        EXPECT_EQ(absurd.advance(), 0) << size;
    }
}

TEST(ShapingCaches, PurgingChangesNoResultEvenWhileOtherThreadsShape)
{
    const SkFont inter = fontOf(mrvtest::kInterVariable);
    const std::string text = "Gain 12 dB \u05E9\u05DC\u05D5\u05DD \u65E5\u672C";
    const RecordingHandler reference = shape({text, inter});
    // Drops what the first shaping left in the caches, so the second has to work everything out
    // anew.
    SkShaper::PurgeCaches();
    const RecordingHandler again = shape({text, inter});
    ASSERT_EQ(again.glyphs(), reference.glyphs());
    EXPECT_FLOAT_EQ(again.advance(), reference.advance());

    // The editor shapes on two threads and purges before every shaping.
    std::atomic<int> mismatches{0};
    // Threads only count differences, and the check comes after both have joined. The joins also
    // keep text, inter and reference alive for as long as the lambda uses them.
    auto worker = [&] {
        for (int i = 0; i < 30; ++i)
        {
            SkShaper::PurgeCaches();
            const RecordingHandler h = shape({text, inter});
            if (h.glyphs() != reference.glyphs() || h.advance() != reference.advance())
                ++mismatches;
        }
    };
    std::thread message(worker), render(worker);
    message.join();
    render.join();
    EXPECT_EQ(mismatches.load(), 0);
}

TEST(ShapingToBlobs, BlobHandlerStacksLinesAndKeepsTextAndClusters)
{
    const SkFont dejaVu = fontOf(mrvtest::kDejaVuSans, 20);
    const std::string text = "Low shelf \u05E9\u05DC\u05D5\u05DD";
    SkTextBlobBuilderRunHandler handler(text.c_str(), {10, 0});
    SkShaper::Make(SkFontMgr::RefDefault())->shape(text.data(), text.size(), dejaVu, true, 5000, &handler);
    sk_sp<SkTextBlob> blob = handler.makeBlob();
    ASSERT_TRUE(blob);
    SkFontMetrics metrics;
    dejaVu.getMetrics(&metrics);
    // Skia's ascent is negative, so subtracting it adds: ascent -19, descent 5 and leading 0 give
    // a line height of 24. The end point is one line down, back at the left offset of 10.
    EXPECT_NEAR(handler.endPoint().fY, metrics.fDescent - metrics.fAscent + metrics.fLeading, 1e-3f);
    EXPECT_EQ(handler.endPoint().fX, 10);
    EXPECT_GT(blob->bounds().width(), 50);
    EXPECT_LT(blob->bounds().fTop, 0 - metrics.fAscent);

    SkTextBlob::Iter iter(*blob);
    SkTextBlob::Iter::ExperimentalRun run;
    int runs = 0;
    float lastX = 0;
    while (iter.experimentalNext(&run))
    {
        ++runs;
        // Stops before positions[0] and positions[count - 1] could be read from an empty run.
        ASSERT_GT(run.count, 0);
        EXPECT_GE(run.positions[0].fX, lastX);
        EXPECT_NEAR(run.positions[0].fY, -metrics.fAscent, 1e-3f) << "baseline one ascent down";
        lastX = run.positions[run.count - 1].fX;
    }
    // One run for the Latin with its space, one for the Hebrew.
    EXPECT_EQ(runs, 2);
}

} // namespace
