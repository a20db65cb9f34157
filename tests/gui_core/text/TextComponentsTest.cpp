// The text block and the clickable link: content handed to their painters,
// what the painters draw, where a link takes clicks and what a click opens.
#include "InstalledTextFonts.h"
#include "KelClickableLink.h"
#include "KelTextBlock.h"
#include "TextCanvas.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
using textcanvas::TextCanvas;

// The text block and the link are driven without a window. Each test sets content on a component,
// then calls its painter directly on a raster canvas, so the steps that normally belong to two
// threads run in turn on one. What passes between the two sides is a shared paragraph or text plus
// flags, and the tests take or read those flags between steps to see which call set them. For the
// block the order is text, layout, hand over, paint; the link shapes its own line when it paints.
class TextComponents : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI juce;

    // Reads and clears the flag in one atomic step, so a later true can only come from a change
    // made after this call.
    static bool takeDirty(KelSkiaComponent& c) { return c.scaffold->dirty.exchange(false); }

    // The position is relative to the component, which is both the event's target and its origin.
    // No modifier keys are held, and it is one click without a drag. The same event also serves as
    // a move.
    static juce::MouseEvent pressOn(juce::Component& c, juce::Point<float> at)
    {
        return {juce::Desktop::getInstance().getMainMouseSource(), at, juce::ModifierKeys(), 0, 0, 0, 0, 0, &c, &c,
                juce::Time(), at, juce::Time(), 1, false};
    }
};

TEST_F(TextComponents, TextBlockHandsItsLaidOutParagraphToThePainter)
{
    KelTextBlock block;
    EXPECT_EQ(block.style.fontId, 1);
    EXPECT_EQ(block.style.fillColour, 0xFFFFFFFFu);
    EXPECT_EQ(block.style.justification, 0);
    EXPECT_FLOAT_EQ(block.style.size, 14);
    EXPECT_FALSE(block.isOpaque());
    EXPECT_EQ(block.scaffold->painter.load(), block.painter);

    TextCanvas before(300, 100);
    block.painter->paint(before.canvas()); // nothing handed over yet
    EXPECT_TRUE(before.ink().isEmpty());

    block.addText("Save the current settings ");
    block.addText("as a new preset in the first section of your own presets.");
    ASSERT_TRUE(block.paragraph);
    block.paragraph->layout(280);
    // Takes the flag left by the earlier steps, so the next check sees only what
    // setParagraphForPainting sets.
    ASSERT_TRUE(takeDirty(block));
    block.setParagraphForPainting();
    EXPECT_TRUE(takeDirty(block));
    EXPECT_EQ(block.painter->paragraph.load(), block.paragraph);

    TextCanvas after(300, 100);
    block.painter->paint(after.canvas());
    const SkIRect ink = after.ink(64);
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_LT(ink.fLeft, 4);              // left-justified at (0, 0)
    EXPECT_LE(ink.fRight, 281);
    EXPECT_GT(ink.fBottom, 24);           // two lines at 280
    // Premultiplied white keeps red and blue equal at any coverage, so a partly covered corner
    // pixel passes too.
    EXPECT_EQ(after.at(ink.fLeft, ink.fTop).r, after.at(ink.fLeft, ink.fTop).b); // white text
}

TEST_F(TextComponents, TextBlockPainterSkipsWhatCannotBePainted)
{
    KelTextBlock block;
    block.addText("Not laid out");
    block.setParagraphForPainting();
    TextCanvas target(200, 50);
    EXPECT_NO_THROW(block.painter->paint(target.canvas()));
    EXPECT_TRUE(target.ink().isEmpty());

    // Emptied by a reset: the next text starts it over rather than adding to old runs.
    block.paragraph->reset(false);
    block.addText("Fresh");
    block.paragraph->layout(200);
    // No second hand-over is needed: the painter holds the same paragraph object, so the reset and
    // the new text reach it through the shared pointer.
    block.painter->paint(target.canvas());
    EXPECT_FALSE(target.ink().isEmpty());
    // Had the old run survived, both texts together would be wider than 60.
    EXPECT_LT(block.paragraph->longestLine(), 60);
    EXPECT_NO_THROW(block.painter->paint(nullptr));
}

TEST_F(TextComponents, LinkReshapesOnTheFirstPaintAfterEachChange)
{
    KelClickableLink link;
    EXPECT_FALSE(link.isOpaque());
    // The link has no parent here, so the area its painter centres in is set by hand, to the size
    // of the canvas.
    link.scaffold->bounds = {0, 0, 240, 40};
    takeDirty(link);
    link.setText("mervane.example");
    EXPECT_TRUE(takeDirty(link));
    EXPECT_TRUE(link.painter->changed.load());

    TextCanvas target(240, 40);
    link.painter->paint(target.canvas());
    EXPECT_FALSE(link.painter->changed.load());
    EXPECT_EQ(link.painter->line.text, "mervane.example");
    EXPECT_EQ(link.painter->line.style.fontId, 2);
    EXPECT_FLOAT_EQ(link.painter->line.style.size, 20);

    // Text swapped without the flag: the painter keeps its shaped line.
    link.painter->text.store(std::make_shared<std::string>("other"));
    link.painter->paint(target.canvas());
    EXPECT_EQ(link.painter->line.text, "mervane.example");
}

TEST_F(TextComponents, LinkIsCentredWithAFaintUnderlineBelowItsBaseline)
{
    KelClickableLink link;
    link.scaffold->bounds = {0, 0, 240, 40};
    link.setText("Manual");
    TextCanvas target(240, 40);
    link.painter->paint(target.canvas());
    const SkRect& b = link.painter->line.bounds;
    // Repeats the painter's placement: the box is centred in 240 by 40, then raised by 2. A box
    // from -14 to 0, for example, gives y = 20 + 14 - 7 - 2 = 25, and the underline is sampled at
    // row 28.
    const float x = 120 - b.left() - b.width() / 2;
    const float y = 20 - b.top() - b.height() / 2 - 2;
    const int underlineRow = int(y + b.bottom() + 3);
    // The underline: 2 units of 0x55 white, from the line's left to its right.
    const auto& under = target.at(120, underlineRow);
    EXPECT_NEAR(under.a, 0x55, 2);
    EXPECT_EQ(target.at(int(x + b.left()) - 3, underlineRow).a, 0);
    EXPECT_EQ(target.at(int(x + b.right()) + 3, underlineRow).a, 0);
    // The text above it, centred.
    SkIRect text = SkIRect::MakeEmpty();
    // Stopping two rows short keeps the underline out of the text box; the threshold of 128 would
    // drop it as well, since its alpha is only 85.
    for (int row = 0; row < underlineRow - 2; ++row)
        for (int col = 0; col < 240; ++col)
            if (target.at(col, row).a > 128)
                text.join(SkIRect::MakeLTRB(col, row, col + 1, row + 1));
    ASSERT_FALSE(text.isEmpty());
    EXPECT_NEAR((text.fLeft + text.fRight) / 2.0, 120, 2);
    EXPECT_NEAR(text.fTop, y + b.top(), 1);
}

TEST_F(TextComponents, LinkTakesClicksOverItsWholeAreaAndOpensOnlyAnAddress)
{
    juce::Component parent;
    parent.setSize(300, 100);
    parent.setVisible(true); // only shown components are found under a point
    KelClickableLink link;
    parent.addAndMakeVisible(link);
    link.setBounds(50, 30, 200, 40);
    // Right and bottom edges are exclusive: x runs from 50 to 249 and y from 30 to 69, so the
    // table pairs the outermost pixels with their first neighbours outside.
    const struct
    {
        int x, y;
        bool onLink;
    } hits[] = {{50, 30, true}, {249, 69, true}, {150, 50, true}, {49, 50, false}, {250, 50, false}, {150, 70, false}};
    for (const auto& hit : hits)
        EXPECT_EQ(parent.getComponentAt(hit.x, hit.y) == &link, hit.onLink) << hit.x << ", " << hit.y;

    std::vector<juce::String> opened;
    // Replacing the opener records each address instead of starting a browser.
    link.openURL = [&](const juce::URL& url) { opened.push_back(url.toString(true)); };
    link.mouseDown(pressOn(link, {5, 5}));
    EXPECT_TRUE(opened.empty()); // no address yet
    link.setURL("https://mervane.example/plinth-wv");
    link.mouseDown(pressOn(link, {5, 5}));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], "https://mervane.example/plinth-wv");

    // The opener runs inside a mouse callback, so mouseDown has to keep its exception from
    // reaching the caller.
    link.openURL = [](const juce::URL&) { throw std::runtime_error("no browser"); };
    EXPECT_NO_THROW(link.mouseDown(pressOn(link, {5, 5})));

    link.mouseMove(pressOn(link, {5, 5}));
    EXPECT_EQ(link.getMouseCursor(), juce::MouseCursor(juce::MouseCursor::PointingHandCursor));
}
} // namespace
