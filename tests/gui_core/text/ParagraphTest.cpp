// Paragraphs: when they are built and laid out again, painting at each
// justification, the unlaid-out error, the ellipsis, and styled-text runs.
#include "InstalledTextFonts.h"
#include "KelParagraph.h"
#include "TextCanvas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
using textcanvas::TextCanvas;

KelTextStyle style(int32_t justification = 0, int32_t fontId = 0, float size = 16)
{
    return KelTextStyle(fontId, 0xFF000000, justification, 0xFF111111, 0, size);
}

const std::string kSentence = "The low cut removes rumble below the chosen frequency without touching the bass.";

// Returns a paragraph that holds its text but has not been laid out, so each caller picks the
// width and can also test the state before layout.
KelParagraph filled(const std::string& text = kSentence, int32_t justification = 0, bool ellipsis = false)
{
    KelParagraph p;
    p.reset(ellipsis);
    p.addText(text, style(justification));
    return p;
}

// With no builder, text is dropped, layout builds nothing and paint returns before it needs a
// canvas, so even a null one is accepted.
TEST(Paragraph, ANewParagraphBeforeItsReset)
{
    KelParagraph p;
    EXPECT_FALSE(p.paragraph);
    EXPECT_FALSE(p.builder);
    EXPECT_EQ(p.justification, 1);
    EXPECT_TRUE(p.empty);
    EXPECT_FLOAT_EQ(p.scale, 1);
    EXPECT_FALSE(p.layoutWidth.isValid());
    p.addText("ignored without a builder", style());
    EXPECT_TRUE(p.empty);
    p.layout(100);
    EXPECT_FALSE(p.paragraph);
    EXPECT_NO_THROW(p.paint(nullptr, 0, 0, SkRect::MakeWH(100, 100)));
}

// The address of the built paragraph tells whether layout did any work: the same width keeps the
// object, while a new width or new text replaces it.
TEST(Paragraph, LaidOutAgainOnlyWhenTheWidthOrTheTextChanged)
{
    KelParagraph p = filled();
    EXPECT_FALSE(p.empty);
    p.layout(200);
    const skia::textlayout::Paragraph* first = p.paragraph.get();
    ASSERT_NE(first, nullptr);
    EXPECT_FLOAT_EQ(p.layoutWidth.get(), 200);
    // Taken as a number now, since the next layout at another width replaces the paragraph it was
    // measured from.
    const float tall = p.height();

    p.layout(200);
    EXPECT_EQ(p.paragraph.get(), first); // same width: nothing rebuilt

    p.layout(400);
    EXPECT_NE(p.paragraph.get(), first);
    EXPECT_LT(p.height(), tall); // wider: fewer lines
    const skia::textlayout::Paragraph* wide = p.paragraph.get();

    p.addText(" More.", style());
    // Adding text invalidates the stored width. That is why the next layout at 400 rebuilds even
    // though 400 was also the last width.
    EXPECT_FALSE(p.layoutWidth.isValid());
    p.layout(400);
    EXPECT_NE(p.paragraph.get(), wide); // new text: rebuilt at the same width

    p.reset(false);
    EXPECT_TRUE(p.empty);
    EXPECT_FALSE(p.paragraph);
    EXPECT_EQ(p.justification, 1);
    p.layout(400);
    EXPECT_FALSE(p.paragraph); // nothing to lay out
    EXPECT_FLOAT_EQ(p.height(), 0);
    EXPECT_FLOAT_EQ(p.longestLine(), 0);
}

// Two cases differ here. A paragraph never laid out has nothing built and paints nothing, but one
// built before its last run was added would show stale text, so paint throws instead.
TEST(Paragraph, PaintingTextThatWasNotLaidOutSinceItsLastRun)
{
    KelParagraph p = filled();
    TextCanvas target(300, 200);
    EXPECT_NO_THROW(p.paint(target.canvas(), 0, 0, SkRect::MakeWH(300, 200))); // never built: nothing
    EXPECT_TRUE(target.ink().isEmpty());
    p.layout(300);
    p.addText(" More.", style());
    // Caught by hand rather than with EXPECT_THROW so that the message can be compared as well.
    try
    {
        p.paint(target.canvas(), 0, 0, SkRect::MakeWH(300, 200));
        FAIL() << "no exception";
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ(e.what(), "MRVChecked: value not valid");
    }
    // The canvas is still blank, so the width is checked before anything is drawn.
    EXPECT_TRUE(target.ink().isEmpty());
}

TEST(Paragraph, PaintedAtEachJustificationInTheRectangle)
{
    KelParagraph p = filled("Bass 120 Hz\nTreble 8.0 kHz");
    p.layout(150);
    // Placement goes by the layout width of 150, not by the longest line. In the 280 wide
    // rectangle, centring gives x = 20 + (280 - 150) / 2 = 85 and right alignment gives x = 300 -
    // 150 = 150.
    const float w = 150, h = p.height();
    ASSERT_GT(h, 20);
    const SkRect rect = SkRect::MakeLTRB(20, 10, 300, 190);
    const struct
    {
        int32_t horizontal, vertical;
        float x, y;
    } table[] = {
        {0, 0, 20, 10},
        {1, 1, 20 + (280 - w) / 2, 10 + (180 - h) / 2},
        {2, 2, 300 - w, 190 - h},
        {2, 0, 300 - w, 10},
        {0, 2, 20, 190 - h},
    };
    for (const auto& row : table)
    {
        SCOPED_TRACE(testing::Message() << row.horizontal << ", " << row.vertical);
        TextCanvas viaRect(320, 200), direct(320, 200);
        p.paint(viaRect.canvas(), row.horizontal, row.vertical, rect);
        p.paragraph->paint(direct.canvas(), row.x, row.y);
        // Two blank canvases would also match, so the reference must have ink.
        EXPECT_FALSE(direct.ink().isEmpty());
        EXPECT_TRUE(viaRect.samePixelsAs(direct));
    }
    // The offsets move the painted text.
    p.offsetX = 7;
    p.offsetY = -3;
    TextCanvas moved(320, 200), direct(320, 200);
    p.paint(moved.canvas(), 0, 0, rect);
    // The top left corner (20, 10) moved by (7, -3) is (27, 7).
    p.paragraph->paint(direct.canvas(), 27, 7);
    EXPECT_TRUE(moved.samePixelsAs(direct));
}

TEST(Paragraph, TheLastRunsJustificationAlignsTheWholeParagraph)
{
    KelParagraph p;
    p.reset(false);
    p.addText("Left ", style(0));
    p.addText("Right", style(2));
    EXPECT_EQ(p.justification, 2);
    p.layout(300);
    TextCanvas target(300, 40);
    // The rectangle is as wide as the layout and the horizontal argument is 0, so paint shifts
    // nothing; the text stands at the right only because layout aligned it.
    p.paint(target.canvas(), 0, 0, SkRect::MakeWH(300, 40));
    EXPECT_NEAR(target.ink(64).fRight, 300, 2);
    // Ink starting past the middle shows that the first run, added with justification 0, moved
    // right too.
    EXPECT_GT(target.ink(64).fLeft, 150);
}

TEST(Paragraph, EllipsisKeepsOneLineEndingInTheMark)
{
    KelParagraph cut = filled(kSentence, 0, true);
    KelParagraph full = filled(kSentence, 0, false);
    cut.layout(120);
    full.layout(120);
    EXPECT_EQ(cut.paragraph->lineNumber(), 1u);
    EXPECT_GT(full.paragraph->lineNumber(), 3u);
    EXPECT_LE(cut.longestLine(), 120);
    // The last box of the cut line is the ellipsis, past the visible text.
    KelParagraph mark = filled("\xE2\x80\xA6", 0, false);
    // A lone ellipsis gives the height of a single line, which the cut paragraph must match.
    mark.layout(120);
    EXPECT_NEAR(cut.paragraph->getHeight(), mark.paragraph->getHeight(), 0.5);
}

TEST(Paragraph, RightToLeftTextKeepsItsNumbersInPlace)
{
    // In a right-to-left sentence "120 Hz" follows the words, so it stands left of them.
    const struct
    {
        const char* text;
        // Every letter here takes one UTF-16 unit, so the offsets count characters: the first row
        // has two letters, a space, six letters and a space before the 1, which makes 10.
        unsigned word, digit; // UTF-16 offsets of the first word's first letter and of the 1
        bool numberLeftOfFirstWord;
    } table[] = {
        {"رف الجهير 120 Hz", 0, 10, true},
        {"מדף בס 120 Hz", 0, 7, true},
        {"Bass 120 Hz", 0, 5, false},
        {"120 Hz رف الجهير", 7, 0, true}, // "Hz" is the first strong text: left to right, the number first
    };
    for (const auto& row : table)
    {
        SCOPED_TRACE(row.text);
        KelParagraph p;
        p.reset(false);
        p.addText(row.text, style(0));
        p.layout(400);
        const unsigned word = row.word, digit = row.digit;
        // The range covers one character, so exactly one box is expected for it, and likewise for
        // the digit.
        const auto wordBox = p.paragraph->getRectsForRange(word, word + 1, skia::textlayout::RectHeightStyle::kTight,
                                                           skia::textlayout::RectWidthStyle::kTight);
        const auto digitBox = p.paragraph->getRectsForRange(digit, digit + 1, skia::textlayout::RectHeightStyle::kTight,
                                                            skia::textlayout::RectWidthStyle::kTight);
        ASSERT_EQ(wordBox.size(), 1u);
        ASSERT_EQ(digitBox.size(), 1u);
        EXPECT_EQ(digitBox[0].rect.right() <= wordBox[0].rect.left(), row.numberLeftOfFirstWord);
    }
}

TEST(Paragraph, HostileTextWidthsAndRectanglesNeverCrash)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Invalid UTF-8, one long word with no place to break, and embedded zeros. The last needs its
    // length of 3, or the string would end at the first zero.
    for (const std::string& text : {std::string("bad \xFF\xFE bytes"), std::string(3000, 'W'), std::string("\0a\0", 3)})
        for (float width : {nan, inf, -inf, -5.0f, 0.0f, 1e30f})
        {
            KelParagraph p = filled(text);
            p.layout(width);
            TextCanvas target(60, 60);
            // 9 lies outside the justifications 0 to 2 used elsewhere and must be tolerated as
            // well.
            for (int32_t j : {0, 1, 2, 9})
                p.paint(target.canvas(), j, j, SkRect::MakeLTRB(nan, -inf, inf, 30));
            p.paint(nullptr, 1, 1, SkRect::MakeWH(60, 60));
            // This also rejects a NaN height, because any comparison with NaN is false.
            EXPECT_GE(p.height(), 0) << width;
        }
}

TEST(Paragraph, FontsTenAndTwelveFallBackToTheSystemFace)
{
    // Not in the collection: laid out all the same, both in the default family.
    const auto widthIn = [](int32_t id) {
        KelParagraph p;
        p.reset(false);
        p.addText("Table 1234", style(0, id));
        p.layout(300);
        return p.longestLine();
    };
    // Guards the comparison below: two empty layouts would be equally wide.
    EXPECT_GT(widthIn(10), 10);
    EXPECT_FLOAT_EQ(widthIn(10), widthIn(12));
    EXPECT_GT(std::abs(widthIn(10) - widthIn(0)), 1); // the registered face differs
}

TEST(StyledText, ANewParagraphWhenTheJustificationChanges)
{
    std::vector<KelParagraph> list;
    KelStyledTextState state;
    KelTextStyle left = style(0), right = style(2);

    // Empty text still makes sure there is a paragraph, but leaves both the state and the caller's
    // colour untouched.
    appendStyledText(state, list, 0xFF00FF00, "", left); // nothing yet, but a paragraph to fill
    ASSERT_EQ(list.size(), 1u);
    EXPECT_TRUE(list[0].empty);
    EXPECT_FALSE(state.set);
    EXPECT_EQ(left.fillColour, 0xFF000000u);

    appendStyledText(state, list, 0xFF00FF00, "first ", left);
    EXPECT_EQ(list.size(), 1u); // the empty paragraph was reused
    EXPECT_EQ(left.fillColour, 0xFF00FF00u); // the caller's style takes the colour
    EXPECT_TRUE(state.set);
    EXPECT_EQ(state.justification, 0);

    appendStyledText(state, list, 0xFF0000FF, "same side", left);
    EXPECT_EQ(list.size(), 1u);
    appendStyledText(state, list, 0xFF0000FF, "other side", right);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(state.justification, 2);
    EXPECT_EQ(list[1].justification, 2);
    EXPECT_FALSE(list[1].empty);

    // The state holds 2 and this style asks for 0, so a paragraph is started. With no text added
    // the state stays at 2.
    appendStyledText(state, list, 0xFF0000FF, "", left); // starts a paragraph, adds nothing
    ASSERT_EQ(list.size(), 3u);
    EXPECT_TRUE(list[2].empty);
    EXPECT_EQ(state.justification, 2);
    // The justification still differs from the state, yet the count stays at 3: a last paragraph
    // that is empty is filled instead of starting another.
    appendStyledText(state, list, 0xFF0000FF, "back left", left);
    EXPECT_EQ(list.size(), 3u);
    EXPECT_FALSE(list[2].empty);

    // A list cleared by its owner while the state stays set still gets a paragraph.
    list.clear();
    // The state already holds 0, the same as this style, so only the empty list can call for a new
    // paragraph.
    appendStyledText(state, list, 0xFF0000FF, "again", left);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_FALSE(list[0].empty);
}

TEST(StyledText, RunsKeepTheirColours)
{
    std::vector<KelParagraph> list;
    KelStyledTextState state;
    // Both calls share this style and the second overwrites its colour with blue, so the first run
    // must have kept its own red. The large size gives plenty of fully covered pixels.
    KelTextStyle s = style(0, 2, 30);
    appendStyledText(state, list, 0xFFFF0000, "RRRR", s);
    appendStyledText(state, list, 0xFF0000FF, "BBBB", s);
    ASSERT_EQ(list.size(), 1u);
    list[0].layout(400);
    TextCanvas target(400, 50);
    list[0].paint(target.canvas(), 0, 0, SkRect::MakeWH(400, 50));
    const SkIRect ink = target.ink(200);
    // The extremes start at the opposite ends, 400 and 0, so the first pixel found of each colour
    // replaces them. Only opaque pixels count, which leaves out the blended edges of the letters.
    int reds = 0, blues = 0, firstBlue = 400, lastRed = 0;
    for (int y = ink.fTop; y < ink.fBottom; ++y)
        for (int x = ink.fLeft; x < ink.fRight; ++x)
            if (target.at(x, y).a == 255)
            {
                if (target.at(x, y).r == 255)
                    ++reds, lastRed = std::max(lastRed, x);
                if (target.at(x, y).b == 255)
                    ++blues, firstBlue = std::min(firstBlue, x);
            }
    EXPECT_GT(reds, 50);
    EXPECT_GT(blues, 50);
    // Every solid red pixel lies left of every blue one, so neither colour spilled into the other
    // run.
    EXPECT_LT(lastRed, firstBlue);
}
} // namespace
