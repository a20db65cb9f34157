/*
 * Pins down the fixed tables behind the interface: font family names by id, and the task buttons
 * with their toolbars and bounds. The tests compare lookups with values written out here, and
 * cover ids outside the tables, where fonts fall back to a default name and buttons throw.
 */
#include "GuiStaticTables.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace
{
TEST(FontFamilyNames, EveryIdHasItsNameAndUnknownIdsFallBackToRegular)
{
    EXPECT_EQ(fontFamilyName(0), "KelTextRegular");
    EXPECT_EQ(fontFamilyName(6), "KelPluginSymbols");
    EXPECT_EQ(fontFamilyName(10), "KelTextTableNumbers");
    EXPECT_EQ(fontFamilyName(13), "KelTextVariable");
    EXPECT_EQ(fontFamilyName(14), "KelTextRegular");
    EXPECT_EQ(fontFamilyName(0xFFFFFFFFu), "KelTextRegular");
    // Compares each pair once, in the table itself, so an entry that repeats another one's name is
    // caught.
    for (KelFontId a = 0; a < kFontFamilyNames.size(); ++a)
        for (KelFontId b = a + 1; b < kFontFamilyNames.size(); ++b)
            EXPECT_NE(kFontFamilyNames[a], kFontFamilyNames[b]) << a << " and " << b;
}

TEST(TaskButtonLayout, ToolbarsHoldTheirButtonsInIdOrderInsideTheirStrips)
{
    const struct
    {
        int toolbar;
        std::vector<int> ids;
        float left, top, right, bottom;
    } strips[] = {
        {0, {0, 2, 3}, 490, 0, 552, 404},
        {1, {4, 5, 6, 7, 8, 9, 10, 11}, 0, 352, 552, 382},
        {2, {12, 13, 14, 15, 16, 17, 18, 19}, 0, 382, 552, 404},
    };
    for (const auto& strip : strips)
    {
        const std::vector<TaskButtonSpec> buttons = taskButtonsOfToolbar(strip.toolbar);
        // Stops the test on a wrong count, since the loop below indexes the expected ids by the
        // button's position.
        ASSERT_EQ(buttons.size(), strip.ids.size()) << strip.toolbar;
        for (size_t i = 0; i < buttons.size(); ++i)
        {
            EXPECT_EQ(buttons[i].id, strip.ids[i]);
            const juce::Rectangle<float> r = taskButtonBounds(buttons[i]);
            EXPECT_GE(r.getX(), strip.left) << buttons[i].id;
            EXPECT_LE(r.getRight(), strip.right) << buttons[i].id;
            EXPECT_GE(r.getY(), strip.top) << buttons[i].id;
            EXPECT_LE(r.getBottom(), strip.bottom) << buttons[i].id;
        }
    }
    // A toolbar number without buttons gives an empty list, whereas an unknown button id throws.
    EXPECT_TRUE(taskButtonsOfToolbar(3).empty());
}

TEST(TaskButtonLayout, LookupGivesTheRowOrThrowsTheMapMessage)
{
    const TaskButtonSpec& side = taskButtonSpec(2);
    // The right edge is 494 + 54 = 548 and the bottom 364 + 38 = 402, just inside the strip that
    // ends at 552, 404.
    EXPECT_EQ(taskButtonBounds(side), juce::Rectangle<float>(494, 364, 54, 38));
    EXPECT_EQ(side.glyphSize, 46);
    // In the lower toolbar 16 lies left of 15 and 18 left of 17.
    EXPECT_LT(taskButtonSpec(16).bounds.x, taskButtonSpec(15).bounds.x);
    // Id order is therefore not the order on screen, and code may not work out a button's place
    // from its id.
    EXPECT_LT(taskButtonSpec(18).bounds.x, taskButtonSpec(17).bounds.x);
    // These are the gap between 0 and 2, an id below the first and the one just after the last,
    // 19.
    for (KeTaskButtonId missing : {1, -1, 20})
    {
        try
        {
            taskButtonSpec(missing);
            ADD_FAILURE() << missing;
        }
        catch (const std::out_of_range& e)
        {
            // The text is compared exactly, including the two spaces after the colon.
            EXPECT_STREQ(e.what(), "map::at:  key not found");
        }
    }
}
} // namespace
