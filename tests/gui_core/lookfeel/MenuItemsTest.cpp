/*
 * Checks the custom components that go into popup menus: headers, items that host another
 * component, and items that show a drawing. The components are not put into an open menu; the
 * tests call getIdealSize and paint directly, as a menu would, and read the resulting pixels. They
 * find their look and feel through JUCE's default, which the fixture's wrapper installs, and the
 * header test swaps in another one to see what happens without ours.
 */
#include "KelLookAndFeel.h"
#include "KelPopupMenu.h"

#include "core/SkPath.h"

#include <gtest/gtest.h>

namespace
{
class MenuItems : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI juce;
    std::shared_ptr<KelLookAndFeelWrapper> wrapper = KelLookAndFeelWrapper::getInstance();
    KelLookAndFeel& lookAndFeel = wrapper->mLookAndFeel;
};

// Makes one opaque black rectangle. The bounds are stored as left, top, width and height, not as
// right and bottom: (0, 2, 20.5, 11.2) becomes 0, 2, 20.5, 9.2. They have to agree with the path,
// since the tests derive both expected sizes and expected pixels from the same rectangle.
KeDrawingData::Drawing rectangleDrawing(SkRect rect)
{
    KeDrawingData::Element element;
    element.path.addRect(rect);
    element.bounds[0] = rect.left();
    element.bounds[1] = rect.top();
    element.bounds[2] = rect.width();
    element.bounds[3] = rect.height();
    element.fillColour = 0xff000000;
    KeDrawingData::Drawing drawing;
    drawing.elements.push_back(element);
    return drawing;
}

TEST_F(MenuItems, AHeaderIsMeasuredInTheHeaderStyleAndOnlyUnderOurLookAndFeel)
{
    KelPopupMenu::Header header("Processing");
    EXPECT_EQ(header.getName(), "Processing");
    EXPECT_FALSE(header.isTriggeredAutomatically());
    // Arbitrary start values; the second half relies on them to show that the outputs are left
    // untouched.
    int w = 7, h = 9;
    header.getIdealSize(w, h);
    const KelParagraph& text =
        lookAndFeel.menuTextCache().get("Processing", menuTextStyle(lookAndFeel.palette().colourFor(0x01000600), true));
    EXPECT_EQ(w, int(text.longestLine()) + 34);
    EXPECT_EQ(h, int(text.height()) + 7);

    juce::LookAndFeel_V4 other;
    // Under a look and feel that is not ours the header neither sets a size nor paints anything.
    header.setLookAndFeel(&other);
    w = 7, h = 9;
    header.getIdealSize(w, h);
    EXPECT_EQ(w, 7);
    EXPECT_EQ(h, 9);
    header.setSize(100, 20);
    juce::Image image(juce::Image::ARGB, 100, 20, true, juce::SoftwareImageType());
    juce::Graphics g(image);
    header.paint(g);
    EXPECT_EQ(image.getPixelAt(50, 10).getAlpha(), 0);
    // The other look and feel is destroyed before the header, so the header has to let go of it
    // first.
    header.setLookAndFeel(nullptr);
}

TEST_F(MenuItems, AHeaderIsNeverHighlighted)
{
    KelPopupMenu::Header header("Processing");
    header.setSize(160, 24);
    header.setHighlighted(true);
    juce::Image image(juce::Image::ARGB, 160, 24, true, juce::SoftwareImageType());
    {
        juce::Graphics g(image);
        header.paint(g);
    }
    // A highlight would colour this spot, which lies well to the right of the text.
    EXPECT_EQ(image.getPixelAt(150, 3).getAlpha(), 0);
    bool text = false;
    for (int x = 0; x < 80 && !text; ++x)
        for (int y = 0; y < 24 && !text; ++y)
            text = image.getPixelAt(x, y).getAlpha() != 0;
    EXPECT_TRUE(text);
}

TEST_F(MenuItems, AddHeaderAddsAnUntriggeredCustomItem)
{
    juce::PopupMenu menu;
    KelPopupMenu::addHeader(menu, "Language");
    juce::PopupMenu::MenuItemIterator it(menu);
    ASSERT_TRUE(it.next());
    const juce::PopupMenu::Item& item = it.getItem();
    // Not 0, which JUCE reserves for a menu closed without a choice.
    EXPECT_EQ(item.itemID, -1);
    EXPECT_EQ(item.text, "Language");
    ASSERT_NE(item.customComponent, nullptr);
    EXPECT_NE(dynamic_cast<KelPopupMenu::Header*>(item.customComponent.get()), nullptr);
    EXPECT_EQ(item.subMenu, nullptr);
}

TEST_F(MenuItems, AHostedComponentSetsTheSizeAndTheItemPaintsOnlyItsHighlight)
{
    auto content = std::make_unique<juce::Component>();
    content->setBounds(3, 4, 180, 60);
    // The item now owns the component; this plain pointer stays valid as long as the item lives.
    juce::Component* hosted = content.get();
    KelPopupMenu::CustomComponent item(std::move(content), 0, 1000);
    EXPECT_FALSE(item.isTriggeredAutomatically());
    int w = 0, h = 0;
    item.getIdealSize(w, h);
    // The hosted component's width and height are used as they are, without its position of (3,
    // 4).
    EXPECT_EQ(w, 180);
    EXPECT_EQ(h, 60);
    EXPECT_EQ(hosted->getParentComponent(), &item);
    EXPECT_TRUE(hosted->isVisible());
    EXPECT_EQ(hosted->getPosition(), juce::Point<int>(3, 4));

    item.setSize(180, 60);
    juce::Image plain(juce::Image::ARGB, 180, 60, true, juce::SoftwareImageType());
    {
        juce::Graphics g(plain);
        item.paint(g);
    }
    // Calling paint() directly does not paint child components, so what is seen is the item's own
    // drawing.
    EXPECT_EQ(plain.getPixelAt(90, 30).getAlpha(), 0);
    item.setHighlighted(true);
    juce::Image lit(juce::Image::ARGB, 180, 60, true, juce::SoftwareImageType());
    {
        juce::Graphics g(lit);
        item.paint(g);
    }
    EXPECT_EQ(lit.getPixelAt(90, 30).getAlpha(), lookAndFeel.findColour(juce::PopupMenu::highlightedBackgroundColourId).getAlpha());
    // The highlight leaves the outermost pixels free, at both corners.
    EXPECT_EQ(lit.getPixelAt(0, 0).getAlpha(), 0);
    EXPECT_EQ(lit.getPixelAt(179, 59).getAlpha(), 0);
}

TEST_F(MenuItems, ADrawableItemIsSizedByItsDrawingAndDrawsItWhereTextStarts)
{
    // No text, so only the drawing (and the highlight) shows.
    juce::PopupMenu::Item item("");
    const KeDrawingData::Drawing drawing = rectangleDrawing(SkRect::MakeLTRB(0, 2, 20.5f, 11.2f));
    const KeDrawingData::Drawing lit = rectangleDrawing(SkRect::MakeLTRB(0, 2, 4, 4));
    KelDrawableCustomComponent drawable(item, drawing, lit);
    EXPECT_TRUE(drawable.isTriggeredAutomatically());
    int w = 0, h = 0;
    drawable.getIdealSize(w, h);
    // The drawing starts at 20 and reaches 20.5 further, so 40.5 is rounded up to 41. The height
    // runs from 0 to the drawing's bottom edge, 11.2, which becomes 12.
    EXPECT_EQ(w, 41);
    EXPECT_EQ(h, 12);

    KelDrawableCustomComponent empty(item, KeDrawingData::Drawing{}, KeDrawingData::Drawing{});
    empty.getIdealSize(w, h);
    // An empty drawing still takes the left inset, but has no height. Both outputs held 41 and 12
    // before the call.
    EXPECT_EQ(w, 20);
    EXPECT_EQ(h, 0);

    drawable.setSize(120, 14);
    EXPECT_EQ(KelLookAndFeel::menuTextLeft(120, false), 20) << "a text item's text starts there too";
    juce::Image image(juce::Image::ARGB, 120, 14, true, juce::SoftwareImageType());
    {
        juce::Graphics g(image);
        drawable.paint(g);
    }
    // The drawing's rectangle covers x 20 … 40.5, y 2 … 11.2.
    EXPECT_EQ(image.getPixelAt(30, 8).getARGB(), 0xff000000u);
    // Just left of the inset, where nothing may be drawn.
    EXPECT_EQ(image.getPixelAt(18, 8).getAlpha(), 0);
    EXPECT_EQ(image.getPixelAt(30, 13).getAlpha(), 0);

    // Highlighted, the highlighted drawing replaces it over the highlight.
    drawable.setHighlighted(true);
    juce::Image highlighted(juce::Image::ARGB, 120, 14, true, juce::SoftwareImageType());
    {
        juce::Graphics g(highlighted);
        drawable.paint(g);
    }
    // The highlighted rectangle lands on x 20 … 24, y 2 … 4. The point (30, 8) lies only in the
    // normal drawing, so black there would mean that both were drawn.
    EXPECT_EQ(highlighted.getPixelAt(21, 3).getARGB(), 0xff000000u);
    EXPECT_NE(highlighted.getPixelAt(30, 8).getARGB(), 0xff000000u);
}

// The tick of the chosen entry in a list of drawings (Processing Mode's)
// keeps a gap before the drawing, as it does before a text.
TEST_F(MenuItems, TheTickKeepsClearOfADrawnEntry)
{
    juce::PopupMenu::Item item("");
    item.isTicked = true;
    KelDrawableCustomComponent drawable(item, rectangleDrawing(SkRect::MakeLTRB(0, 4, 30, 18)),
                                        KeDrawingData::Drawing{});
    for (int scale : {1, 2})
    {
        SCOPED_TRACE(scale);
        drawable.setSize(136, 22);
        // The image grows with the scale while the component keeps its logical size; the transform
        // below makes up the difference.
        juce::Image image(juce::Image::ARGB, 136 * scale, 22 * scale, true, juce::SoftwareImageType());
        {
            juce::Graphics g(image);
            g.addTransform(juce::AffineTransform::scale(float(scale)));
            drawable.paint(g);
        }
        // Columns with ink: the tick's, then the drawing's from its left edge.
        const int drawingLeft = KelLookAndFeel::menuTextLeft(136, false) * scale;
        // Ends as the last column with ink left of the drawing. Alpha up to 24 is ignored as the
        // faint fringe of an anti-aliased edge.
        int tickRight = -1;
        for (int x = 0; x < drawingLeft; ++x)
            for (int y = 0; y < image.getHeight(); ++y)
                if (image.getPixelAt(x, y).getAlpha() > 24)
                    tickRight = x;
        ASSERT_GE(tickRight, 0) << "no tick drawn";
        // Counts the free columns in between. With a left edge of 20 at scale 1 the tick may reach
        // column 17, as 20 − 17 − 1 = 2; at scale 2 the edge is 40 and the limit 35.
        EXPECT_GE(drawingLeft - tickRight - 1, 2 * scale) << "the tick touches the drawing";
        EXPECT_EQ(image.getPixelAt(drawingLeft + 2 * scale, 10 * scale).getARGB(), 0xff000000u);
    }
}
} // namespace
