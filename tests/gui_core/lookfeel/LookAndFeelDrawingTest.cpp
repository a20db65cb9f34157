/*
 * Checks what the look and feel measures and draws for popup menu items and tooltips. Sizes are
 * compared with paragraphs taken from the look and feel's own text caches, so the expected numbers
 * follow the installed font instead of being fixed. Drawing goes into small transparent images
 * whose pixels are then read. Text colours are mostly checked by asking a cache whether it holds
 * the text in a given style, since the fill colour is part of the key. The fixture's tests share
 * one look and feel per test, set to the light theme first.
 */
#include "KelLookAndFeel.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
class LookAndFeelDrawing : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI juce;
    // The shared pointer has to stay a member: the reference below points into the wrapper, and
    // members are initialised in the order they are declared.
    std::shared_ptr<KelLookAndFeelWrapper> wrapper = KelLookAndFeelWrapper::getInstance();
    KelLookAndFeel& lookAndFeel = wrapper->mLookAndFeel;

    void SetUp() override { lookAndFeel.setTheme(0); }
    // The tooltip test changes the scale on the shared instance, so it goes back to 100 for
    // whoever still holds it.
    void TearDown() override { lookAndFeel.mScalePercent = 100; }

    // The size the menu cache lays a text out at, in the menu text colour.
    std::pair<int, int> menuTextSize(const std::string& text, bool header = false)
    {
        // A lookup also inserts the text, so a test that asks whether drawing or measuring filled
        // the cache must ask before it calls this.
        const KelParagraph& p =
            lookAndFeel.menuTextCache().get(text, menuTextStyle(lookAndFeel.palette().colourFor(0x01000600), header));
        return {int(p.longestLine()), int(p.height())};
    }

    std::pair<int, int> tooltipSize(const std::string& text)
    {
        // Measured with fill 0, the key that getTooltipBounds uses as well. The padding is added
        // before the fraction is cut off, so 40.6 becomes int(50.6) = 50.
        const KelParagraph& p = lookAndFeel.tooltipTextCache().get(text, 0u);
        return {int(p.longestLine() + 10.0f), int(p.height() + 2.0f)};
    }
};

// A logical-size image the look and feel draws into at scale 1.
struct Canvas
{
    // The image starts cleared to transparent, so any alpha found later was drawn. A software
    // image keeps its pixels in memory, where they can be read back.
    Canvas(int w, int h) : image(juce::Image::ARGB, w, h, true, juce::SoftwareImageType()), g(image) {}
    uint32_t at(int x, int y) const { return image.getPixelAt(x, y).getARGB(); }
    // Any pixel with ink in the rectangle.
    bool inkIn(juce::Rectangle<int> r) const
    {
        for (int y = r.getY(); y < r.getBottom(); ++y)
            for (int x = r.getX(); x < r.getRight(); ++x)
                if (image.getPixelAt(x, y).getAlpha() != 0)
                    return true;
        return false;
    }
    // Declared before the graphics context, which is constructed on it.
    juce::Image image;
    juce::Graphics g;
};

TEST(MenuIconGlyph, ExactTextsThenSuffixAndPrefix)
{
    // Matching is case-sensitive, and a trailing ellipsis is enough to lose the glyph. "Copy as
    // URL" also matches with more text after it, but not with text in front.
    const struct
    {
        const char* text;
        const char* glyph;
    } cases[] = {
        {"Language", "\uE11C"},        {"MIDI Learn", "\uE120"},      {"Diagnostics", "\uE11E"},
        {"Preferences", "\uE104"},     {"Reset Meters", "\uE11F"},    {"User Manual", "\uE11B"},
        {"Manual", "\uE11B"},          {"Copy as URL", "\uE11D"},     {"Copy as URL (short)", "\uE11D"},
        {"language", ""},              {"Preferences…", ""},          {"Manual…", ""},
        {"A Copy as URL", ""},         {"", ""},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(KelLookAndFeel::menuIconGlyph(c.text, false), c.glyph) << c.text;
        // With the second argument true, even a text that has a glyph gets none.
        EXPECT_EQ(KelLookAndFeel::menuIconGlyph(c.text, true), "") << c.text;
    }
}

TEST_F(LookAndFeelDrawing, MenuItemsMeasureTextPlusIconOrMinimumWidth)
{
    int w = -1, h = -1;
    // A separator is 50 × 8 whatever its text and the standard height of 99 passed in. The −1
    // start values show that both outputs are written.
    lookAndFeel.getIdealPopupMenuItemSizeWithOptions("ignored", true, 99, w, h, {});
    EXPECT_EQ(w, 50);
    EXPECT_EQ(h, 8);

    const auto withMinimum = juce::PopupMenu::Options().withMinimumWidth(30);
    const auto wide = juce::PopupMenu::Options().withMinimumWidth(120);
    const auto [pw, ph] = menuTextSize("Preferences");
    ASSERT_GT(pw, 40);
    // An item with an icon gets 34 plus 30 for the icon, and the minimum width in the options
    // plays no part: 0, 30 and 120 give the same result.
    for (const auto& options : {juce::PopupMenu::Options(), withMinimum, wide})
    {
        lookAndFeel.getIdealPopupMenuItemSizeWithOptions("Preferences", false, 99, w, h, options);
        EXPECT_EQ(w, pw + 34 + 30);
        EXPECT_EQ(h, ph + 4);
    }
    const auto [tw, th] = menuTextSize("Bass Shelf");
    lookAndFeel.getIdealPopupMenuItemSizeWithOptions("Bass Shelf", false, 99, w, h, {});
    EXPECT_EQ(w, tw + 34);
    EXPECT_EQ(h, th + 4);
    // Without an icon the minimum is added to the width rather than used as a floor.
    lookAndFeel.getIdealPopupMenuItemSizeWithOptions("Bass Shelf", false, 99, w, h, wide);
    EXPECT_EQ(w, tw + 34 + 120);

    // A header is measured in its own style, bold, so wider than the same item.
    lookAndFeel.measureMenuItem("Bass Shelf", false, w, h, {}, true);
    // Has to come before the menuTextSize call below, which would itself put the header style into
    // the cache.
    EXPECT_TRUE(lookAndFeel.menuTextCache().contains("Bass Shelf", menuTextStyle(0xd9000000u, true)));
    const auto [hw, hh] = menuTextSize("Bass Shelf", true);
    EXPECT_GT(hw, tw);
    EXPECT_EQ(w, hw + 34);
    EXPECT_EQ(h, hh + 7);
}

TEST_F(LookAndFeelDrawing, TheMenuCacheDropsTheOldestInsertedTextFirst)
{
    TextCache cache(20);
    // Fills the cache exactly to its capacity, so the next new text must push one out.
    for (int i = 1; i <= 20; ++i)
        cache.get("item " + std::to_string(i), 0xff000000u);
    EXPECT_EQ(cache.size(), 20u);
    cache.get("item 2", 0xff000000u); // a hit makes no entry younger
    cache.get("item 21", 0xff000000u);
    EXPECT_FALSE(cache.contains("item 1", menuTextStyle(0xff000000u)));
    EXPECT_TRUE(cache.contains("item 2", menuTextStyle(0xff000000u)));
    cache.get("item 22", 0xff000000u);
    EXPECT_FALSE(cache.contains("item 2", menuTextStyle(0xff000000u)));
    EXPECT_TRUE(cache.contains("item 3", menuTextStyle(0xff000000u)));
    EXPECT_EQ(cache.size(), 20u);

    // The key is text, font, size, fill and justification; outline fields share the entry.
    KelTextStyle outlined = menuTextStyle(0xff000000u);
    outlined.strokeColour = 0xffff0000;
    outlined.strokeWidth = 3;
    EXPECT_TRUE(cache.contains("item 22", outlined));
    // A fill that differs by a single step of blue is already another key.
    EXPECT_FALSE(cache.contains("item 22", menuTextStyle(0xff000001u)));
    EXPECT_FALSE(cache.contains("item 22", menuTextStyle(0xff000000u, true)));
    // Asked for and missed once above, and still missing: contains() does not insert.
    EXPECT_FALSE(cache.contains("item 2", menuTextStyle(0xff000000u)));
}

TEST_F(LookAndFeelDrawing, TooltipsSitBesideThePointerInsideTheScaledParentArea)
{
    const std::string tip = "Low Cut";
    const auto [w, h] = tooltipSize(tip);
    ASSERT_GT(w, 20);
    // At 100 % the tooltip goes 8 right of and 18 below the pointer, or 8 left of and 8 above it
    // on the flipped sides. The pointer is first limited to the area: (−50, 2000) becomes (0,
    // 800), which gives x = 8 and y = 800 − h − 8.
    const juce::Rectangle<int> screen(0, 0, 1000, 800);
    const struct
    {
        int scale;
        juce::Point<int> pointer;
        juce::Rectangle<int> expected;
    } cases[] = {
        {100, {100, 100}, {108, 118, w, h}},
        {100, {995, 100}, {995 - w - 8, 118, w, h}},         // near the right: left of the pointer
        {100, {100, 795}, {108, 795 - h - 8, w, h}},         // near the bottom: above it
        {100, {995, 795}, {995 - w - 8, 795 - h - 8, w, h}}, // corner: both
        {100, {-50, 2000}, {8, 800 - h - 8, w, h}},          // the pointer is clamped into the area
        {200, {450, 100}, {450 - w - 8, 118, w, h}},         // at 200 % the area is 500 x 400
        {200, {100, 395}, {108, 395 - h - 8, w, h}},
        {200, {700, 100}, {500 - w - 8, 118, w, h}},
    };
    for (const auto& c : cases)
    {
        lookAndFeel.mScalePercent = c.scale;
        EXPECT_EQ(lookAndFeel.getTooltipBounds(tip, c.pointer, screen), c.expected)
            << c.scale << " % at " << c.pointer.toString();
    }
}

TEST_F(LookAndFeelDrawing, ATooltipIsItsBackgroundAndTextAndKeepsBothCacheEntries)
{
    for (int theme : {0, 1})
    {
        lookAndFeel.setTheme(theme);
        Canvas canvas(120, 24);
        lookAndFeel.drawTooltip(canvas.g, "Treble", 120, 24);
        // The image began transparent, so a full-alpha value here also shows that the background
        // is opaque.
        EXPECT_EQ(canvas.at(1, 1), theme == 1 ? 0xff383838u : 0xfff2f2f2u);
        EXPECT_EQ(canvas.at(118, 22), canvas.at(1, 1));
        // Some text pixels differ from the background, near the left.
        bool text = false;
        for (int x = 5; x < 60 && !text; ++x)
            for (int y = 2; y < 22 && !text; ++y)
                text = canvas.at(x, y) != canvas.at(1, 1);
        EXPECT_TRUE(text) << "theme " << theme;
    }
    lookAndFeel.getTooltipBounds("Treble", {10, 10}, {0, 0, 500, 500});
    // The two entries are the dark theme's drawn text and the fill 0 text measured for the bounds;
    // the one drawn in the light theme is no longer held.
    EXPECT_EQ(lookAndFeel.tooltipTextCache().size(), 2u);
    EXPECT_TRUE(lookAndFeel.tooltipTextCache().contains("Treble", menuTextStyle(0u)));
    EXPECT_TRUE(lookAndFeel.tooltipTextCache().contains("Treble", menuTextStyle(0xd9ffffffu)));
}

TEST_F(LookAndFeelDrawing, ASeparatorIsOneFaintLineTenUnitsInFromEachSide)
{
    juce::PopupMenu::Item separator;
    separator.isSeparator = true;
    Canvas canvas(100, 8);
    lookAndFeel.drawPopupMenuItemWithOptions(canvas.g, {0, 0, 100, 8}, true, separator, {});
    // Both rows are searched together, as a line one unit thick may be split over two pixel rows.
    // The columns next to x = 10 and x = 90 are left unchecked because the line's ends may be
    // blended there.
    EXPECT_TRUE(canvas.inkIn({11, 4, 78, 2}));
    // The item is passed as highlighted, so these empty margins also show that a separator gets no
    // highlight.
    EXPECT_FALSE(canvas.inkIn({0, 0, 9, 8}));
    EXPECT_FALSE(canvas.inkIn({91, 0, 9, 8}));
    EXPECT_FALSE(canvas.inkIn({0, 0, 100, 4}));
    EXPECT_FALSE(canvas.inkIn({0, 6, 100, 2}));
    // Menu text colour at alpha 0x26 over nothing: faint black, however it is covered.
    EXPECT_LE(canvas.image.getPixelAt(50, 4).getAlpha() + canvas.image.getPixelAt(50, 5).getAlpha(), 0x26 + 2);
}

TEST_F(LookAndFeelDrawing, HighlightAndDisabledItemsUseTheirOwnColours)
{
    juce::PopupMenu::Item item("Mid Solo");
    item.itemID = 5;
    Canvas highlighted(160, 22);
    lookAndFeel.drawPopupMenuItemWithOptions(highlighted.g, {0, 0, 160, 22}, true, item, {});
    // The highlight colour 0x4c3388ff, within the precision of premultiplied pixels.
    const juce::Colour fill = highlighted.image.getPixelAt(150, 3);
    EXPECT_EQ(fill.getAlpha(), 0x4c);
    // At alpha 76 one stored step is worth 255 / 76 ≈ 3.4 in the colour read back: 51 is stored as
    // about 15 and returns as about 50.
    EXPECT_NEAR(fill.getRed(), 0x33, 3);
    EXPECT_NEAR(fill.getGreen(), 0x88, 3);
    EXPECT_NEAR(fill.getBlue(), 0xff, 3);
    EXPECT_EQ(highlighted.at(0, 0), 0u); // the highlight leaves a one-unit margin
    EXPECT_TRUE(lookAndFeel.menuTextCache().contains("Mid Solo", menuTextStyle(0xd9000000u)));

    item.isEnabled = false;
    Canvas disabled(160, 22);
    lookAndFeel.drawPopupMenuItemWithOptions(disabled.g, {0, 0, 160, 22}, true, item, {});
    // The highlighted flag is still true here; a disabled item ignores it.
    EXPECT_EQ(disabled.at(150, 3), 0u);
    // 0xd9 × 0.5 = 108.5, rounded half to even.
    EXPECT_TRUE(lookAndFeel.menuTextCache().contains("Mid Solo", menuTextStyle(0x6c000000u)));

    item.isEnabled = true;
    // A colour set on the item replaces the palette's menu text colour.
    item.colour = juce::Colour(0xff0000ffu);
    Canvas coloured(160, 22);
    lookAndFeel.drawPopupMenuItemWithOptions(coloured.g, {0, 0, 160, 22}, false, item, {});
    EXPECT_TRUE(lookAndFeel.menuTextCache().contains("Mid Solo", menuTextStyle(0xff0000ffu)));
}

TEST_F(LookAndFeelDrawing, TicksAndSubmenuArrowsDrawInTheirColumns)
{
    const juce::Rectangle<int> tickColumn{5, 0, 12, 22}, arrowColumn{140, 0, 18, 22};
    juce::PopupMenu::Item item("x");
    item.itemID = 7;
    Canvas plain(160, 22);
    lookAndFeel.drawPopupMenuItemWithOptions(plain.g, {0, 0, 160, 22}, false, item, {});
    EXPECT_FALSE(plain.inkIn(arrowColumn));

    item.isTicked = true;
    Canvas ticked(160, 22);
    lookAndFeel.drawPopupMenuItemWithOptions(ticked.g, {0, 0, 160, 22}, false, item, {});
    EXPECT_TRUE(ticked.inkIn(tickColumn));

    // A submenu of separators only shows no arrow, unless the item has no id.
    juce::PopupMenu separators;
    // JUCE's getNumItems() leaves separators out, so this submenu counts as empty.
    separators.addSeparator();
    item.isTicked = false;
    item.subMenu = std::make_unique<juce::PopupMenu>(separators);
    Canvas empty(160, 22);
    lookAndFeel.drawPopupMenuItemWithOptions(empty.g, {0, 0, 160, 22}, false, item, {});
    EXPECT_FALSE(empty.inkIn(arrowColumn));
    item.itemID = 0;
    Canvas noId(160, 22);
    lookAndFeel.drawPopupMenuItemWithOptions(noId.g, {0, 0, 160, 22}, false, item, {});
    EXPECT_TRUE(noId.inkIn(arrowColumn));
    // The id is set again so that an arrow can come only from the submenu's real item.
    item.itemID = 7;
    juce::PopupMenu real;
    real.addItem(1, "Stereo");
    item.subMenu = std::make_unique<juce::PopupMenu>(real);
    Canvas withItems(160, 22);
    lookAndFeel.drawPopupMenuItemWithOptions(withItems.g, {0, 0, 160, 22}, false, item, {});
    EXPECT_TRUE(withItems.inkIn(arrowColumn));
}
} // namespace
