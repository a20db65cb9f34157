// The paragraph's text plumbing without fonts: repairing text, UTF-8/UTF-16
// offsets, break opportunities, word segments, greedy line breaking and where
// emoji sequences end.
#include "paragraph/EmojiSequences.h"
#include "paragraph/LineBreaker.h"
#include "paragraph/TextBreaks.h"
#include "paragraph/TextIndex.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace skia::textlayout;

namespace {

// The offsets at which lines may start.
std::vector<size_t> breakOffsets(const std::string& utf8) {
    // The flags are indexed by byte, and a set flag at i means a line may start at byte i. In "one
    // two" the flag at 4 is set, the byte of the 't', not the one of the space before it.
    const auto flags = lineBreakOpportunities(utf8);
    std::vector<size_t> offsets;
    for (size_t i = 0; i < flags.size(); ++i) {
        if (flags[i]) offsets.push_back(i);
    }
    return offsets;
}

}  // namespace

// One U+FFFD (EF BF BD) stands for a cut-off but so far valid prefix, otherwise for each bad byte.
// E2 82 before "x" gives one. ED A0 80 gives three, because A0 may not follow ED and so no byte
// joins another. Literals such as "\xFF" "b" are split because a hex escape would take the 'b' as
// one more digit.
TEST(ParagraphText, RepairsInvalidUtf8IntoReplacementCharacters) {
    struct Case {
        std::string in;
        std::string out;
    } cases[] = {
        {"plain", "plain"},
        {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},
        {"a\xFF" "b", "a\xEF\xBF\xBD" "b"},
        {"\xC3", "\xEF\xBF\xBD"},                   // truncated at the end
        {"\xE2\x82" "x", "\xEF\xBF\xBD" "x"},       // truncated in the middle
        {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},   // overlong
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // surrogate
        {"\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // > U+10FFFF
        {"\xF0\x9F\x8E\xB5", "\xF0\x9F\x8E\xB5"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(repairUtf8(c.in.data(), c.in.size()), c.out) << c.in;
    }
    // A null pointer gives empty text even when the length beside it is not zero.
    EXPECT_EQ(repairUtf8(nullptr, 5), "");
}

TEST(ParagraphText, Utf16ConvertsPairsAndReplacesLoneSurrogates) {
    EXPECT_EQ(utf16ToUtf8(u"a\u00E9\u4E2D"), "a\xC3\xA9\xE4\xB8\xAD");
    EXPECT_EQ(utf16ToUtf8(u"\U0001F3B5"), "\xF0\x9F\x8E\xB5");
    // D800 is followed by a letter and DC00 has no high half before it, so each becomes its own
    // U+FFFD. The closing 0 ends the text, as the array is passed without a length.
    const char16_t lone[] = {u'a', 0xD800, u'b', 0xDC00, 0};
    EXPECT_EQ(utf16ToUtf8(lone), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD");
}

TEST(ParagraphText, MapsOffsetsBetweenUtf8AndUtf16) {
    // "a" (1 byte, 1 unit), "é" (2, 1), "中" (3, 1), U+1F3B5 (4, 2), "z".
    const TextIndex index("a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x8E\xB5z");
    // Units add up as 1 + 1 + 1 + 2 + 1; only the character outside the BMP takes two.
    EXPECT_EQ(index.utf16Length(), 6u);
    // A byte offset inside a character maps to the unit where that character starts: bytes 7 to 9
    // lie in the emoji that begins at byte 6, so they give unit 3. Byte 10 is "z" at unit 5. The
    // end, 11, gives 6, and so does anything past it, such as 99.
    const size_t utf8[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 99};
    const size_t utf16[] = {0, 1, 1, 2, 2, 2, 3, 3, 3, 3, 5, 6, 6};
    for (size_t i = 0; i < std::size(utf8); ++i) {
        EXPECT_EQ(index.toUtf16(utf8[i]), utf16[i]) << "utf8 " << utf8[i];
    }
    // The way back rounds down too: unit 4 gives byte 6, the start of the pair, so a result does
    // not split a character. Unit 42 is held to the text's 11 bytes.
    const size_t back16[] = {0, 1, 2, 3, 4, 5, 6, 42};
    const size_t back8[] = {0, 1, 3, 6, 6, 10, 11, 11};  // unit 4 is a pair's second half
    for (size_t i = 0; i < std::size(back16); ++i) {
        EXPECT_EQ(index.toUtf8(back16[i]), back8[i]) << "utf16 " << back16[i];
    }
    // An index made without text maps offsets past its end to 0, as clamping to an empty text
    // requires.
    const TextIndex empty;
    EXPECT_EQ(empty.utf16Length(), 0u);
    EXPECT_EQ(empty.toUtf8(3), 0u);
    EXPECT_EQ(empty.toUtf16(3), 0u);
}

// Neither offset 0 nor the end of the text is listed, which is why "word" has no starts. Offsets
// count bytes: three ideographs of three bytes each give 3 and 6, and three Korean syllables plus
// a space put the next word at 10.
TEST(ParagraphBreaks, LinesMayStartAfterSpacesHyphensAndAroundIdeographs) {
    struct Case {
        std::string text;
        std::vector<size_t> starts;
    } cases[] = {
        {"", {}},
        {"word", {}},
        {"one two", {4}},
        {"one   two", {6}},                 // spaces hang; the break follows them
        {"  lead", {2}},
        {"Low-cut filter", {4, 8}},
        {"-12 dB", {4}},                    // a minus sign is not a hyphen
        {"a--b", {}},
        {"(x) y", {4}},
        {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", {3, 6}},              // 日本語
        {"\xE4\xB8\xAD\xE3\x80\x82\xE6\x96\x87", {6}},                 // 中。文: no break before 。
        {"\xE3\x80\x8C\xE4\xB8\xAD\xE3\x80\x8D", {}},                  // 「中」
        {"ab\xE4\xB8\xAD", {2}},                                       // Latin then Han
        {"\xED\x95\x9C\xEA\xB5\xAD\xEC\x96\xB4 \xEB\xA7\x90", {10}},  // 한국어 말: Korean at spaces
        {"\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xD7\xA2\xD7\x95\xD7\x9C\xD7\x9D", {9}},  // שלום עולם
        {"a\nb", {}},                        // hard breaks are the caller's
    };
    for (const auto& c : cases) {
        EXPECT_EQ(breakOffsets(c.text), c.starts) << c.text;
    }
}

// Unlike the line starts above, bounds include both 0 and the end, so n segments have n + 1 bounds
// and empty text has the single bound 0. An apostrophe inside "don't" does not split it, while the
// point in "12.5" is a segment of its own, from 2 to 3.
TEST(ParagraphBreaks, WordSegmentsAreWordsSpaceRunsAndSingleMarks) {
    struct Case {
        std::string text;
        std::vector<size_t> bounds;
    } cases[] = {
        {"", {0}},
        {"gain", {0, 4}},
        {"low  gain", {0, 3, 5, 9}},
        {"don't stop", {0, 5, 6, 10}},
        {"a,b", {0, 1, 2, 3}},
        {"12.5 dB", {0, 2, 3, 4, 5, 7}},
        {"\xE6\x97\xA5\xE6\x9C\xAC", {0, 3, 6}},                          // one segment per ideograph
        {"\xD8\xB9\xD9\x8E\xD8\xB1\xD8\xA8 x", {0, 8, 9, 10}},           // Arabic with a mark stays one word
        {"\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D 42", {0, 8, 9, 11}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(wordBoundaries(c.text), c.bounds) << c.text;
    }
}

namespace {

// Units from a pattern: a letter is a 10-wide unit, ' ' a 10-wide space, '|' a
// break opportunity after the previous unit.
std::vector<BreakUnit> units(const std::string& pattern) {
    std::vector<BreakUnit> out;
    for (char c : pattern) {
        if (c == '|') {
            // The bar adds no unit, it marks the one before it, so a pattern must not begin with
            // '|'. Unit indexes skip the bars: "ab |cd |ef" has 8 units and its 'c' is unit 3.
            out.back().breakAfter = true;
        } else {
            out.push_back({10, c == ' ', false});
        }
    }
    return out;
}

// An expected line as unit indexes, with end exclusive. visibleEnd leaves out the trailing spaces
// and width runs only that far: "ab cd " is {0, 6, 5, 50}, where the inner space counts and the
// last one does not.
struct Span {
    size_t begin, end, visibleEnd;
    float width;
};

void expectLines(const std::string& pattern, float width, const std::vector<Span>& expected) {
    const auto lines = breakLines(units(pattern), width);
    // The sizes must agree before the loop indexes both lists. A failure here leaves only this
    // helper, so the calling test goes on with its next pattern.
    ASSERT_EQ(lines.size(), expected.size()) << pattern << " at " << width;
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].begin, expected[i].begin) << pattern << " line " << i;
        EXPECT_EQ(lines[i].end, expected[i].end) << pattern << " line " << i;
        EXPECT_EQ(lines[i].visibleEnd, expected[i].visibleEnd) << pattern << " line " << i;
        EXPECT_FLOAT_EQ(lines[i].width, expected[i].width) << pattern << " line " << i;
    }
}

}  // namespace

TEST(ParagraphLineBreaker, WrapsAtTheLastOpportunityThatFits) {
    expectLines("ab |cd |ef", 1000, {{0, 8, 8, 80}});
    expectLines("ab |cd |ef", 60, {{0, 6, 5, 50}, {6, 8, 8, 20}});
    expectLines("ab |cd |ef", 50, {{0, 6, 5, 50}, {6, 8, 8, 20}});  // exact fit stays
    // "ab cd" needs 50, one more than there is, so the line falls back to the break after unit 2.
    // The same happens to "cd ef", which gives three lines.
    expectLines("ab |cd |ef", 49, {{0, 3, 2, 20}, {3, 6, 5, 20}, {6, 8, 8, 20}});
}

TEST(ParagraphLineBreaker, TrailingSpacesHangPastTheWidth) {
    // The four spaces belong to the first line but take no room in it, so "ab" still fits in 20
    // and the next line starts at 'c', not at a space.
    expectLines("ab    |cd", 20, {{0, 6, 2, 20}, {6, 8, 8, 20}});
    // Spaces at the end of the text do not open another line.
    expectLines("ab   ", 20, {{0, 5, 2, 20}});
}

TEST(ParagraphLineBreaker, LongWordBreaksBeforeTheOverflowingUnit) {
    // With no opportunity in reach, a third letter would make 30 of 25, so the line ends after
    // two. The third line holds "ef" and its hanging space, which leaves 'g' to the last.
    expectLines("abcdef |g", 25, {{0, 2, 2, 20}, {2, 4, 4, 20}, {4, 7, 6, 20}, {7, 8, 8, 10}});
}

TEST(ParagraphLineBreaker, DegenerateWidthsPutOneUnitPerLineAndNeverLoop) {
    // NaN compares false with every number, so a plain "too wide" test would let everything fit.
    // It has to act like a width of 0, where a line still takes one unit and so moves on.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (float width : {0.0f, -5.0f, nan}) {
        expectLines("ab", width, {{0, 1, 1, 10}, {1, 2, 2, 10}});
    }
    expectLines("ab |c", std::numeric_limits<float>::infinity(), {{0, 4, 4, 40}});
    // No units give no lines at all, not one empty line.
    EXPECT_TRUE(breakLines({}, 100).empty());
}

// An emoji sequence goes whole to one face: where it ends, and whether it
// asks for colour.
TEST(ParagraphText, EmojiSequencesEndWhereTheirLastPartDoes) {
    // Ends are byte offsets. The joined family is three emoji of 4 bytes and two joiners of 3, so
    // 18. When a letter follows the joiner, the sequence ends at 4 and leaves the joiner out.
    const struct {
        const char* what;
        std::string text;
        size_t end;  // 0: no sequence starts at 0
        bool colour;
    } cases[] = {
        {"a letter", "a\xF0\x9F\x98\x80", 0, false},
        {"a digit without a keycap mark", "1\xEF\xB8\x8F", 0, false},
        {"grinning face, then a letter", "\xF0\x9F\x98\x80" "a", 4, true},
        {"with a skin tone", "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD" "a", 8, true},
        {"two flags are two sequences", "\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA", 8, true},
        {"a lone regional indicator", "\xF0\x9F\x87\xAB" "a", 4, true},
        {"keycap", "1\xEF\xB8\x8F\xE2\x83\xA3" "2", 7, true},
        {"keycap without the selector", "#\xE2\x83\xA3", 4, true},
        {"joined family", "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7", 18, true},
        {"a joiner before a letter ends it", "\xF0\x9F\x91\xA8\xE2\x80\x8D" "a", 4, true},
        {"text by default", "\xF0\x9F\x8E\x9B" "a", 4, false},
        {"text by default, asked in colour", "\xF0\x9F\x8E\x9B\xEF\xB8\x8F", 7, true},
        {"colour by default, asked as text", "\xE2\x8C\x9A\xEF\xB8\x8E", 6, false},
        {"tag flag", "\xF0\x9F\x8F\xB4\xF3\xA0\x81\xA7\xF3\xA0\x81\xA2\xF3\xA0\x81\xBF" "a", 16, true},
        {"copyright sign, text", "\xC2\xA9", 2, false},
    };
    for (const auto& c : cases) {
        const auto sequence = emojiSequenceAt(c.text, 0, c.text.size());
        // 0 can stand for "none" because a sequence found at 0 ends after at least one byte.
        EXPECT_EQ(sequence ? sequence->end : 0, c.end) << c.what;
        // Rows without a sequence have no presentation to compare, so their colour value is not
        // looked at.
        if (sequence) EXPECT_EQ(sequence->emojiPresentation, c.colour) << c.what;
    }
    // Never past the end it is given.
    EXPECT_EQ(emojiSequenceAt("\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD", 0, 4)->end, 4u);
}
