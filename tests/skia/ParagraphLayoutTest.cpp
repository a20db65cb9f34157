// Laid-out paragraphs with real faces (DejaVu Sans, Inter, Droid Sans Fallback
// through the system's manager): wrapping, alignment, ellipsis, boxes, carets
// and words, in Latin, Hebrew and Arabic, and bad input.
#include "ParagraphTestFonts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace skia::textlayout;
using mrv::test::makeParagraph;
using mrv::test::makeTestFontCollection;
using mrv::test::testTextStyle;

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

const std::string kLatin = "Low cut filter slope";
const std::string kHebrew = "מסנן חיתוך נמוך";        // three words
const std::string kArabic = "مرشح القطع المنخفض";     // three words

// The smallest rect holding every box of [start, end).
SkRect unionOf(Paragraph& p, unsigned start, unsigned end,
               RectHeightStyle height = RectHeightStyle::kTight) {
    const auto boxes = p.getRectsForRange(start, end, height, RectWidthStyle::kTight);
    // The rect starts inside out, so the first box replaces all four sides. A range with no boxes
    // leaves it that way, with its left beyond its right, which is why a caller can check for
    // boxes with fLeft < fRight.
    SkRect u{kInf, kInf, -kInf, -kInf};
    for (const auto& box : boxes) {
        u.fLeft = std::min(u.fLeft, box.rect.fLeft);
        u.fTop = std::min(u.fTop, box.rect.fTop);
        u.fRight = std::max(u.fRight, box.rect.fRight);
        u.fBottom = std::max(u.fBottom, box.rect.fBottom);
    }
    return u;
}

ParagraphStyle styleWith(TextAlign align, TextDirection direction = TextDirection::kLtr) {
    ParagraphStyle style;
    style.setTextAlign(align);
    style.setTextDirection(direction);
    return style;
}

unsigned utf16Length(const std::string& utf8) {
    unsigned n = 0;
    for (unsigned char c : utf8) {
        // Continuation bytes (0x80 to 0xBF) add nothing, so only the first byte of each character
        // counts. A first byte of 0xF0 or more begins a four-byte character, which takes a
        // surrogate pair in UTF-16. Four Hebrew letters are eight bytes and give 4; an emoji gives
        // 2. The paragraph's ranges are in these units, not in bytes.
        if ((c & 0xC0) != 0x80) n += c >= 0xF0 ? 2 : 1;
    }
    return n;
}

}  // namespace

TEST(ParagraphStyle, EllipsisKeepsBothEncodingsAndZeroLinesMeansUnlimited) {
    ParagraphStyle style;
    EXPECT_FALSE(style.ellipsized());
    style.setEllipsis(u"\u2026");
    EXPECT_TRUE(style.ellipsized());
    // The ellipsis was set as UTF-16 and is read back as UTF-8. The next pair goes the other way,
    // with a character outside the basic plane, so the conversion has to form a surrogate pair.
    EXPECT_STREQ(style.getEllipsis().c_str(), "\xE2\x80\xA6");
    style.setEllipsis(SkString("\xF0\x9F\x98\x80"));
    EXPECT_EQ(style.getEllipsisUtf16(), u"\U0001F600");
    style.setMaxLines(3);
    EXPECT_FALSE(style.unlimited_lines());
    style.setMaxLines(0);
    EXPECT_TRUE(style.unlimited_lines());
}

TEST(ParagraphLayout, WrapsAtWordsWithinTheWidthInEveryScript) {
    for (const std::string& text : {kLatin, kHebrew, kArabic}) {
        SCOPED_TRACE(text);
        const bool rtl = text != kLatin;
        // An infinite width never forces a wrap, so this first layout gives the reference height
        // and natural width that the later widths are built from.
        auto p = makeParagraph(text, kInf, styleWith(TextAlign::kStart, rtl ? TextDirection::kRtl : TextDirection::kLtr));
        const float oneLine = p->getHeight();
        const float full = p->getMaxIntrinsicWidth();
        ASSERT_GT(oneLine, 0);
        // The widest word must be narrower than the whole text, or the widths tried below could
        // not tell wrapping between words from breaking inside one.
        ASSERT_GT(full, p->getMinIntrinsicWidth());
        EXPECT_EQ(p->lineNumber(), 1u);
        EXPECT_NEAR(p->getLongestLine(), full, 0.01);

        // The half pixel keeps float rounding from wrapping text that just fits. One pixel less
        // than the full width, tried next, must push the last word down.
        p->layout(full + 0.5f);
        EXPECT_EQ(p->lineNumber(), 1u);
        p->layout(full - 1);
        EXPECT_EQ(p->lineNumber(), 2u);
        EXPECT_NEAR(p->getHeight(), 2 * oneLine, 0.01);
        EXPECT_LE(p->getLongestLine(), full - 1);
        // At the widest word's width every word gets its own line, none broken.
        p->layout(p->getMinIntrinsicWidth());
        // This count is also the number of lines expected at the widest word's width, so it must
        // change along with the sample strings.
        const size_t words = text == kLatin ? 4 : 3;
        EXPECT_EQ(p->lineNumber(), words);
        EXPECT_NEAR(p->getLongestLine(), p->getMinIntrinsicWidth(), 0.01);
        // Narrower still, words break inside.
        p->layout(p->getMinIntrinsicWidth() / 2);
        EXPECT_GT(p->lineNumber(), words);
    }
}

TEST(ParagraphLayout, HardBreaksMakeLinesAndTrailingSpacesDoNotCount) {
    auto p = makeParagraph("Gain\n\nWidth   \n", 500);
    auto single = makeParagraph("Width", 500);
    EXPECT_EQ(p->lineNumber(), 4u);  // the text's final break opens an empty line
    EXPECT_NEAR(p->getHeight(), 4 * single->getHeight(), 0.01);
    // "Width" is the widest line here, so matching it against the same word laid out alone shows
    // that its three trailing spaces are left out of the measure.
    EXPECT_NEAR(p->getLongestLine(), single->getLongestLine(), 0.01);
    EXPECT_EQ(p->getLineNumberAt(0), 0);
    EXPECT_EQ(p->getLineNumberAt(5), 1);
    EXPECT_EQ(p->getLineNumberAt(6), 2);
    // An offset past the end of the text has no line, and the answer is -1 rather than the last
    // line.
    EXPECT_EQ(p->getLineNumberAt(100), -1);
    // CR LF is one break; CR, U+2028 and U+2029 break too.
    EXPECT_EQ(makeParagraph("a\r\nb\rc\u2028d\u2029e", 500)->lineNumber(), 5u);
}

TEST(ParagraphLayout, TabIsAsWideAsASpace) {
    EXPECT_NEAR(makeParagraph("a\tb", kInf)->getLongestLine(), makeParagraph("a b", kInf)->getLongestLine(), 0.01);
    // The tab must also be a place where a line may break: at this width the two halves do not fit
    // side by side.
    EXPECT_EQ(makeParagraph("ab\tcd", 30)->lineNumber(), 2u);
}

TEST(ParagraphLayout, AlignsEachLineByAlignmentAndDirection) {
    struct Case {
        TextAlign align;
        TextDirection direction;
        const char* side;  // "left", "right" or "center"
    } cases[] = {
        {TextAlign::kLeft, TextDirection::kLtr, "left"},    {TextAlign::kRight, TextDirection::kLtr, "right"},
        {TextAlign::kCenter, TextDirection::kLtr, "center"}, {TextAlign::kStart, TextDirection::kLtr, "left"},
        {TextAlign::kEnd, TextDirection::kLtr, "right"},     {TextAlign::kLeft, TextDirection::kRtl, "left"},
        {TextAlign::kRight, TextDirection::kRtl, "right"},   {TextAlign::kCenter, TextDirection::kRtl, "center"},
        {TextAlign::kStart, TextDirection::kRtl, "right"},   {TextAlign::kEnd, TextDirection::kRtl, "left"},
        {TextAlign::kJustify, TextDirection::kLtr, "left"},  {TextAlign::kJustify, TextDirection::kRtl, "right"},
    };
    // The width is finite and far wider than any of the words, so the space left over shows which
    // side the line was moved to.
    const float width = 300;
    // Each word runs through all the cases, including those where its script runs against the
    // paragraph's direction. Start and end must follow the paragraph's direction, not the letters.
    // The justified cases have a single line, which is also the last one, so they fall back to the
    // start side.
    for (const std::string& text : {std::string("Gain"), std::string("שלום"), std::string("كسب")}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(text + " " + c.side + " " + std::to_string(int(c.align)) + "/" + std::to_string(int(c.direction)));
            auto p = makeParagraph(text, width, styleWith(c.align, c.direction));
            const SkRect box = unionOf(*p, 0, utf16Length(text));
            // This fails if the range gave no boxes, since the union is then still inside out and
            // the side checks would compare infinities.
            ASSERT_LT(box.fLeft, box.fRight);
            if (std::string(c.side) == "left") {
                EXPECT_NEAR(box.fLeft, 0, 0.01);
            } else if (std::string(c.side) == "right") {
                EXPECT_NEAR(box.fRight, width, 0.01);
            } else {
                // Centred means equal gaps: the distance from 0 to the text matches the distance
                // from the text to the width.
                EXPECT_NEAR(box.fLeft, width - box.fRight, 0.01);
            }
        }
    }
}

TEST(ParagraphLayout, UpdateTextAlignMovesLinesWithoutANewLayout) {
    // The range [0, 4) used below covers "Gain" without its two trailing spaces, so the boxes show
    // the position of the visible letters only.
    auto p = makeParagraph("Gain  ", 300, styleWith(TextAlign::kLeft));
    const SkRect left = unionOf(*p, 0, 4);
    // There is no layout() call after this, so the boxes read next show that the update moves the
    // existing lines by itself. The equal widths below show that the glyphs were shifted and not
    // reshaped.
    p->updateTextAlign(TextAlign::kRight);
    const SkRect right = unionOf(*p, 0, 4);
    EXPECT_NEAR(right.fRight, 300, 0.01);  // the trailing spaces hang past the edge
    EXPECT_NEAR(right.width(), left.width(), 0.01);
    p->updateTextAlign(TextAlign::kCenter);
    const SkRect center = unionOf(*p, 0, 4);
    EXPECT_NEAR(center.fLeft, 300 - center.fRight, 0.01);
}

TEST(ParagraphLayout, JustifyStretchesEveryWrappedLineButTheLast) {
    const std::string text = "one two three four five six seven eight";
    auto p = makeParagraph(text, 150, styleWith(TextAlign::kJustify));
    ASSERT_GE(p->lineNumber(), 3u);
    // Maps a text offset to its line, so the loop can find each line's range without fixed offsets
    // that would depend on where the font makes the text wrap.
    const auto lineOf = [&](unsigned i) { return p->getLineNumberAt(i); };
    for (size_t line = 0; line < p->lineNumber(); ++line) {
        // The search has no upper bound of its own. It ends because the text has no hard breaks,
        // so each line holds at least one offset.
        unsigned first = 0;
        while (lineOf(first) != int(line)) ++first;
        // This extends to the last offset on the same line and then steps back over the spaces.
        // Those hang past the edge of a justified line, so including them would spoil the check of
        // the right side.
        unsigned last = first;
        while (last + 1 < text.size() && lineOf(last + 1) == int(line)) ++last;
        while (text[last] == ' ') --last;
        const SkRect box = unionOf(*p, first, last + 1);
        EXPECT_NEAR(box.fLeft, 0, 0.01) << "line " << line;
        // Wrapped lines must reach the full width. The tolerance is wider here than for the left
        // edge, as the right edge adds up the stretched gaps.
        if (line + 1 < p->lineNumber()) {
            EXPECT_NEAR(box.fRight, 150, 0.05) << "line " << line;
        } else {
            // The last line keeps its natural width. The limit of 140 leaves a clear distance from
            // the 150 a stretched line would reach.
            EXPECT_LT(box.fRight, 140) << "last line";
        }
    }
}

TEST(ParagraphLayout, EllipsisWithoutALineLimitMakesOneCutLine) {
    ParagraphStyle style;
    // No line limit is set, so the single line expected below comes from the ellipsis alone.
    style.setEllipsis(u"\u2026");
    const float width = 120;
    // Overflowing text: one line, cut inside a word, ending with the ellipsis.
    auto cut = makeParagraph(kLatin, width, style);
    auto plain = makeParagraph(kLatin, kInf);
    EXPECT_EQ(cut->lineNumber(), 1u);
    EXPECT_TRUE(cut->didExceedMaxLines());
    EXPECT_LE(cut->getLongestLine(), width);
    // The gap at the end must stay under 20, the text size. A cut made only at word ends could
    // leave more room than that.
    EXPECT_GT(cut->getLongestLine(), width - 20);  // filled up to the ellipsis
    EXPECT_NEAR(cut->getHeight(), plain->getHeight(), 0.01);
    // The text has 20 characters, so [18, 20) is its final "pe". Cut text has no boxes, and its
    // offsets have no line either.
    EXPECT_TRUE(cut->getRectsForRange(18, 20, RectHeightStyle::kTight, RectWidthStyle::kTight).empty());
    EXPECT_EQ(cut->getLineNumberAt(19), -1);
    // Text that fits: no ellipsis.
    auto fits = makeParagraph("Low cut", width, style);
    EXPECT_FALSE(fits->didExceedMaxLines());
    // The width equals that of the same text laid out without an ellipsis, so none was added.
    EXPECT_NEAR(fits->getLongestLine(), makeParagraph("Low cut", kInf)->getLongestLine(), 0.01);
    // More text after a hard break: the first line, with the ellipsis.
    auto more = makeParagraph("Low\ncut", width, style);
    EXPECT_EQ(more->lineNumber(), 1u);
    EXPECT_TRUE(more->didExceedMaxLines());
    // "Low" alone would fit, so the greater width can only come from the ellipsis that stands for
    // the text after the break.
    EXPECT_GT(more->getLongestLine(), makeParagraph("Low", kInf)->getLongestLine());
    // Right to left: the kept text keeps its side, the ellipsis ends it on the left.
    ParagraphStyle rtl = style;
    rtl.setTextDirection(TextDirection::kRtl);
    auto hebrew = makeParagraph(kHebrew, 80, rtl);
    EXPECT_EQ(hebrew->lineNumber(), 1u);
    // These are the first three letters, which in a right-to-left paragraph lie at the right edge.
    // Had the ellipsis been put on the wrong side, they would no longer reach 80.
    const SkRect kept = unionOf(*hebrew, 0, 3);
    EXPECT_NEAR(kept.fRight, 80, 0.01);
    EXPECT_LE(hebrew->getLongestLine(), 80);
}

TEST(ParagraphLayout, LineLimitKeepsThatManyLinesWithOrWithoutEllipsis) {
    ParagraphStyle limited;
    // At width 60 the four words need more than two lines, so the limit drops text.
    // didExceedMaxLines() must report that even though no ellipsis is set yet.
    limited.setMaxLines(2);
    auto plain = makeParagraph(kLatin, 60, limited);
    EXPECT_EQ(plain->lineNumber(), 2u);
    EXPECT_TRUE(plain->didExceedMaxLines());
    // The limit of two lines stays in this style, so from here on both settings apply.
    // makeParagraph takes the style by value, so the paragraph already built is unaffected.
    limited.setEllipsis(SkString("..."));
    auto marked = makeParagraph(kLatin, 60, limited);
    EXPECT_EQ(marked->lineNumber(), 2u);
    EXPECT_TRUE(marked->didExceedMaxLines());
    EXPECT_LE(marked->getLongestLine(), 60);
    auto few = makeParagraph("Low cut", 500, limited);
    EXPECT_EQ(few->lineNumber(), 1u);
    EXPECT_FALSE(few->didExceedMaxLines());
}

TEST(ParagraphLayout, RectsForRangeCoverGlyphsInVisualOrder) {
    // Left to right: neighbouring characters touch, the whole range is one box.
    auto latin = makeParagraph("abc", 500);
    // Ranges are half open and in UTF-16 units: [0, 1) is "a" and [1, 2) is "b".
    const auto a = latin->getRectsForRange(0, 1, RectHeightStyle::kTight, RectWidthStyle::kTight);
    const auto b = latin->getRectsForRange(1, 2, RectHeightStyle::kTight, RectWidthStyle::kTight);
    const auto all = latin->getRectsForRange(0, 3, RectHeightStyle::kTight, RectWidthStyle::kTight);
    // The box counts are asserted before the boxes are indexed, so a wrong count stops the test
    // instead of reading past a vector's end.
    ASSERT_EQ(a.size(), 1u);
    ASSERT_EQ(b.size(), 1u);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_NEAR(a[0].rect.fRight, b[0].rect.fLeft, 0.01);
    EXPECT_NEAR(all[0].rect.fLeft, a[0].rect.fLeft, 0.01);
    EXPECT_EQ(a[0].direction, TextDirection::kLtr);
    // A reversed or empty range gives no boxes, while one that runs past the end is clipped to the
    // text: [0, 999) gives the same single box as [0, 3).
    EXPECT_TRUE(latin->getRectsForRange(2, 1, RectHeightStyle::kTight, RectWidthStyle::kTight).empty());
    EXPECT_TRUE(latin->getRectsForRange(1, 1, RectHeightStyle::kTight, RectWidthStyle::kTight).empty());
    EXPECT_EQ(latin->getRectsForRange(0, 999, RectHeightStyle::kTight, RectWidthStyle::kTight).size(), 1u);

    // Right to left: the first character is the rightmost.
    auto hebrew = makeParagraph("שלום", 500);
    const SkRect first = unionOf(*hebrew, 0, 1), second = unionOf(*hebrew, 1, 2);
    EXPECT_NEAR(first.fLeft, second.fRight, 0.01);
    EXPECT_EQ(hebrew->getRectsForRange(0, 1, RectHeightStyle::kTight, RectWidthStyle::kTight)[0].direction,
              TextDirection::kRtl);

    // Mixed: Arabic between the Latin words, read from its right end.
    auto mixed = makeParagraph("abc كسب def", 500);
    // The offsets count the spaces at 3 and 7: "abc" is [0, 3), the Arabic word [4, 7) and "def"
    // [8, 11).
    const SkRect abc = unionOf(*mixed, 0, 3), arabic = unionOf(*mixed, 4, 7), def = unionOf(*mixed, 8, 11);
    EXPECT_LT(abc.fRight, arabic.fLeft);
    EXPECT_LT(arabic.fRight, def.fLeft);
    // Within the Arabic word the order is reversed, so its first letter, at 4, lies to the right
    // of its last, at 6.
    EXPECT_GT(unionOf(*mixed, 4, 5).fLeft, unionOf(*mixed, 6, 7).fLeft);

    // Hebrew with digits and a unit, right to left: the number still reads left to right.
    auto level = makeParagraph("מסנן 24 dB", 500, styleWith(TextAlign::kStart, TextDirection::kRtl));
    // The letters take [0, 4), the digits sit at 5 and 6, and "dB" is [8, 10). From left to right
    // the line shows the unit, then 24, then the word, which touches the right edge at 500.
    const SkRect word = unionOf(*level, 0, 4), two = unionOf(*level, 5, 6), four = unionOf(*level, 6, 7),
                 unit = unionOf(*level, 8, 10);
    EXPECT_NEAR(word.fRight, 500, 0.01);
    EXPECT_LT(four.fRight, word.fLeft);
    // The two digits touch, so the small allowance keeps rounding from failing a strict
    // comparison.
    EXPECT_LT(two.fRight, four.fLeft + 0.01f);
    EXPECT_LT(unit.fRight, two.fLeft);
}

TEST(ParagraphLayout, LigaturesSplitBetweenLettersAndMarksStayWithTheirLetter) {
    // Lam-alef is one glyph for two letters: each letter gets half of it, the lam on the right.
    auto ligature = makeParagraph("\xD9\x84\xD8\xA7", 500);
    // The string is four bytes of UTF-8 but only two UTF-16 units, so the letters are [0, 1) and
    // [1, 2).
    const SkRect lam = unionOf(*ligature, 0, 1), alef = unionOf(*ligature, 1, 2), both = unionOf(*ligature, 0, 2);
    EXPECT_NEAR(lam.width(), both.width() / 2, 0.01);
    EXPECT_NEAR(alef.fRight, lam.fLeft, 0.01);
    // One pixel right of the centre is inside the lam's half, close to its left edge. The nearest
    // caret stop is the one between the two letters, position 1, although both are drawn by one
    // glyph.
    EXPECT_EQ(ligature->getGlyphPositionAtCoordinate(both.centerX() + 1, both.centerY()).position, 1);
    // Ain with a fatha: the mark adds no caret stop of its own.
    auto marked = makeParagraph("\xD8\xB9\xD9\x8E", 500);
    // The letter's own range already covers the whole cluster, so asking for the mark alone gives
    // no box.
    EXPECT_NEAR(unionOf(*marked, 0, 1).width(), unionOf(*marked, 0, 2).width(), 0.01);
    EXPECT_TRUE(marked->getRectsForRange(1, 2, RectHeightStyle::kTight, RectWidthStyle::kTight).empty());
    // In right-to-left text the left edge is the cluster's end. The caret goes to 2, past the
    // mark, and not to 1 between letter and mark.
    EXPECT_EQ(marked->getGlyphPositionAtCoordinate(unionOf(*marked, 0, 2).fLeft + 1, 5).position, 2);
}

TEST(ParagraphLayout, RectHeightAndWidthStyles) {
    auto builder = ParagraphBuilder::make(ParagraphStyle(), makeTestFontCollection());
    builder->pushStyle(testTextStyle(40));
    builder->addText("Big ");
    builder->pushStyle(testTextStyle(10));
    // "Big " takes offsets 0 to 3, so "small" is [4, 9). The pop that follows brings back size 40
    // for the rest, which puts both sizes on the first line.
    builder->addText("small");
    builder->pop();
    builder->addText(" big again and more words to wrap");
    auto p = builder->Build();
    p->layout(300);
    ASSERT_GE(p->lineNumber(), 2u);
    const SkRect tight = unionOf(*p, 4, 9, RectHeightStyle::kTight);
    const SkRect max = unionOf(*p, 4, 9, RectHeightStyle::kMax);
    // A tight box follows the size 10 run, while kMax takes the height of the whole line, set by
    // the size 40 text, so the first is well under half of the second.
    EXPECT_LT(tight.height(), max.height() / 2);
    EXPECT_NEAR(max.fTop, 0, 0.01);
    EXPECT_NEAR(unionOf(*p, 0, 3, RectHeightStyle::kMax).height(), max.height(), 0.01);
    // kMax: each line's last box reaches the widest line's right edge.
    const auto boxes = p->getRectsForRange(0, 40, RectHeightStyle::kMax, RectWidthStyle::kMax);
    const auto tightBoxes = p->getRectsForRange(0, 40, RectHeightStyle::kMax, RectWidthStyle::kTight);
    float widest = 0;
    // The widest right edge is taken from tight boxes of the same range, so the expected value
    // does not depend on the width style under test.
    for (const auto& box : tightBoxes) widest = std::max(widest, box.rect.fRight);
    float lastRight = 0;
    for (const auto& box : boxes) lastRight = std::max(lastRight, box.rect.fRight);
    EXPECT_NEAR(lastRight, widest, 0.01);
    EXPECT_NEAR(boxes.back().rect.fRight, widest, 0.01);
}

TEST(ParagraphLayout, CaretPositionForAPoint) {
    struct Case {
        std::string text;
        // A case gives its x as a function because the glyph's place is known only after layout.
        // Lambdas without captures convert to this pointer type; one that captures something would
        // not.
        float (*x)(const SkRect& middleGlyph, float width);
        int position;
        Affinity affinity;
    } cases[] = {
        // Left to right, around the middle glyph [1, 2).
        {"abc", [](const SkRect& g, float) { return g.fLeft + 1; }, 1, Affinity::kDownstream},
        {"abc", [](const SkRect& g, float) { return g.fRight - 1; }, 2, Affinity::kUpstream},
        {"abc", [](const SkRect&, float) { return -50.0f; }, 0, Affinity::kDownstream},
        {"abc", [](const SkRect&, float w) { return w + 50; }, 3, Affinity::kUpstream},
        // Right to left: a glyph's right side is its start.
        {"אבג", [](const SkRect& g, float) { return g.fRight - 1; }, 1, Affinity::kDownstream},
        {"אבג", [](const SkRect& g, float) { return g.fLeft + 1; }, 2, Affinity::kUpstream},
        {"אבג", [](const SkRect&, float) { return -50.0f; }, 3, Affinity::kUpstream},
        {"אבג", [](const SkRect&, float w) { return w + 50; }, 0, Affinity::kDownstream},
        {"كسب", [](const SkRect& g, float) { return g.fRight - 1; }, 1, Affinity::kDownstream},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto p = makeParagraph(c.text, 500);
        const SkRect middle = unionOf(*p, 1, 2);
        // In the half of a glyph next to its start, the caret goes before it with downstream
        // affinity. In the other half it goes after it with upstream affinity. For "abc", one
        // pixel inside the left edge of "b" gives 1 and one pixel inside its right edge gives 2.
        // Points beyond the text go to the nearer end.
        const auto at = p->getGlyphPositionAtCoordinate(c.x(middle, p->getLongestLine()), middle.centerY());
        EXPECT_EQ(at.position, c.position);
        EXPECT_EQ(at.affinity, c.affinity);
    }
}

TEST(ParagraphLayout, CaretPositionPicksTheLineByHeight) {
    auto p = makeParagraph("aa bb", 30);  // two lines: "aa " and "bb"
    ASSERT_EQ(p->lineNumber(), 2u);
    const float lineHeight = p->getHeight() / 2;
    // The lines are offsets 0 to 2 and 3 to 4, so 1.5 line heights is the middle of the second
    // line and x = 0 is its start, 3. A y above the text picks the first line and one below picks
    // the last.
    EXPECT_EQ(p->getGlyphPositionAtCoordinate(0, lineHeight * 1.5f).position, 3);
    EXPECT_EQ(p->getGlyphPositionAtCoordinate(0, -100).position, 0);
    EXPECT_EQ(p->getGlyphPositionAtCoordinate(0, 1000).position, 3);
    // Both coordinates are out of range: the line becomes the last one and the caret goes to its
    // end, 5.
    EXPECT_EQ(p->getGlyphPositionAtCoordinate(1000, 1000).position, 5);
    EXPECT_EQ(p->getGlyphPositionAtCoordinate(0, lineHeight * 0.5f).position, 0);
}

TEST(ParagraphLayout, WordBoundariesInUtf16Offsets) {
    struct Case {
        std::string text;
        unsigned offset;
        SkRange<size_t> word;
    } cases[] = {
        {"Low cut", 1, {0, 3}},      {"Low cut", 3, {3, 4}},       {"Low cut", 5, {4, 7}},
        {"Low cut", 7, {7, 7}},      {"Low cut", 99, {7, 7}},      {"", 0, {0, 0}},
        {"ab \xF0\x9F\x98\x80 cd", 7, {6, 8}},  // the emoji is two code units
        {"ab \xF0\x9F\x98\x80 cd", 3, {3, 5}},
        {"שלום עולם", 2, {0, 4}},    {"שלום עולם", 6, {5, 9}},
        {"مرشح القطع", 7, {5, 10}},
    };
    for (const auto& c : cases) {
        auto p = makeParagraph(c.text, 500);
        // A space is a range of its own, as offset 3 of "Low cut" gives [3, 4). At or past the end
        // the range is empty and sits at the text's length, so offset 99 gives [7, 7).
        EXPECT_EQ(p->getWordBoundary(c.offset), c.word) << c.text << " @" << c.offset;
    }
}

TEST(ParagraphLayout, PositionsAreUtf16EvenForInvalidUtf8) {
    // Each invalid byte becomes one U+FFFD, one code unit.
    auto p = makeParagraph("a\xFF\xFE" "b", 500);
    // The text becomes four units: "a", two replacement characters and "b". A point far to the
    // right therefore gives 4, and "b" is the word [3, 4). The literal is split in two because a
    // hex escape would otherwise take the "b" as another digit.
    EXPECT_EQ(p->getGlyphPositionAtCoordinate(1000, 5).position, 4);
    EXPECT_EQ(p->getWordBoundary(3), (SkRange<size_t>{3, 4}));
}

TEST(ParagraphLayout, MissingGlyphsFallBackToAFaceThatHasThem) {
    const std::string cjk = "日本語";
    auto withFallback = makeParagraph(cjk, 500, {}, testTextStyle(20));
    // Only the fallback setting differs from the line above, so a difference in width comes from
    // the face that was used.
    auto without = makeParagraph(cjk, 500, {}, testTextStyle(20), makeTestFontCollection(false));
    // CJK faces advance a full em per ideograph.
    EXPECT_NEAR(unionOf(*withFallback, 1, 2).width(), 20, 0.5);
    // Three ideographs of 20 make 60, and the tolerance is the single glyph's 0.5 taken three
    // times.
    EXPECT_NEAR(withFallback->getLongestLine(), 60, 1.5);
    // Without fallback the named face has to draw its missing-glyph shape, whose advance is not
    // one em. This shows that the check above can fail.
    EXPECT_GT(std::fabs(unionOf(*without, 1, 2).width() - 20), 1);
    // Breaks between ideographs.
    withFallback->layout(45);
    // Two ideographs take 40 of the 45, so the third moves to a second line.
    EXPECT_EQ(withFallback->lineNumber(), 2u);
}

TEST(ParagraphLayout, TabularFiguresFeatureGivesDigitsEqualAdvances) {
    auto widthOf = [](const std::string& digits, bool tabular) {
        auto style = testTextStyle(20, "Test Figures");
        if (tabular) style.addFontFeature(SkString("tnum"), 1);
        return makeParagraph(digits, 500, {}, style)->getLongestLine();
    };
    EXPECT_NEAR(widthOf("1111", true), widthOf("0000", true), 0.01);
    // Without the feature the two digits have different advances, and four of each make the
    // difference easy to measure. Otherwise the equality above would hold with the feature
    // ignored.
    EXPECT_GT(std::fabs(widthOf("1111", false) - widthOf("0000", false)), 1);
}

TEST(ParagraphLayout, StylesStackAndPopInOrder) {
    auto builder = ParagraphBuilder::make(ParagraphStyle(), makeTestFontCollection());
    builder->pushStyle(testTextStyle(10));
    builder->addText("a");
    builder->pushStyle(testTextStyle(30));
    // This goes through the UTF-16 overload between two UTF-8 calls, and each "a" still takes one
    // offset, so the three runs are at 0, 1 and 2.
    builder->addText(u"a");
    builder->pop();
    builder->addText("a");
    builder->pop();
    builder->pop();  // more pops than pushes: ignored
    // With the stack empty, the current style is the paragraph style's own text style.
    EXPECT_EQ(builder->peekStyle().getFontSize(), ParagraphStyle().getTextStyle().getFontSize());
    auto p = builder->Build();
    p->layout(500);
    const float small = unionOf(*p, 0, 1).width(), big = unionOf(*p, 1, 2).width(), again = unionOf(*p, 2, 3).width();
    // Advances grow with the size, so 30 against 10 gives three times the width. The last run
    // matches the first, so the pop brought back the outer style.
    EXPECT_NEAR(big, 3 * small, 0.05);
    EXPECT_NEAR(again, small, 0.01);
}

TEST(ParagraphLayout, BadInputNeverCrashesAndMeasuresNothing) {
    // The NUL text is built with a count because a literal would end at its first NUL.
    const std::vector<std::string> texts = {"", "\xFF\xC3", "Gain \xD8\xB9\n\n", std::string(3, '\0')};
    const float widths[] = {0, -5, kNaN, kInf, 1e30f, 1e-30f};
    const float sizes[] = {0, -5, kNaN, kInf, 1e30f, 1e-6f, 14};
    for (const auto& text : texts) {
        for (float size : sizes) {
            auto p = makeParagraph(text, 100, {}, testTextStyle(size));
            for (float width : widths) {
                // The same paragraph is laid out again at each width, so a bad width must not
                // leave state behind that harms the next layout.
                p->layout(width);
                EXPECT_TRUE(std::isfinite(p->getHeight()));
                EXPECT_GE(p->getHeight(), 0);
                EXPECT_TRUE(std::isfinite(p->getLongestLine()));
                // Even empty text and unusable sizes count as one line.
                EXPECT_GE(p->lineNumber(), 1u);
                // The results of these calls are ignored on purpose: they only have to return for
                // huge ranges, NaN points, the largest offset and a null canvas.
                p->getRectsForRange(0, 1000, RectHeightStyle::kMax, RectWidthStyle::kMax);
                p->getGlyphPositionAtCoordinate(kNaN, kNaN);
                p->getGlyphPositionAtCoordinate(-1e30f, 1e30f);
                p->getWordBoundary(~0u);
                p->paint(nullptr, 0, 0);
            }
            // The condition is written as a negation so that NaN ends up here too, since every
            // comparison with it is false. Sizes 1e-6 and 14 skip the check; 0, -5, NaN, infinity
            // and 1e30 must give no height.
            if (!(size > 0 && size < 1e5f)) {
                EXPECT_EQ(p->getHeight(), 0) << "size " << size;
            }
        }
    }
    // Before any layout every measure is empty.
    auto builder = ParagraphBuilder::make(ParagraphStyle(), nullptr);
    // The builder has a null font collection, and this adds a null pointer with a nonzero length,
    // so both must be accepted before any real text arrives.
    builder->addText(nullptr, 10);
    builder->addText("x");
    auto p = builder->Build();
    EXPECT_EQ(p->getHeight(), 0);
    EXPECT_TRUE(p->getRectsForRange(0, 1, RectHeightStyle::kTight, RectWidthStyle::kTight).empty());
    EXPECT_EQ(p->getGlyphPositionAtCoordinate(5, 5).position, 0);
    EXPECT_EQ(p->getLineNumberAt(0), -1);
}
