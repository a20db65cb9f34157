/*
 * Checks the rules behind the editor's clicks, scale changes, file drops and theme by passing
 * plain values and comparing the returned bool, so no window or fixture is needed. The tests share
 * no state and can run in any order. The checks are non-fatal, so one wrong answer does not hide
 * those after it.
 */
#include "EditorInputRules.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

using Mods = juce::ModifierKeys;

TEST(EditorInputRules, ParameterMenuClicks)
{
    struct Case
    {
        int flags;
        bool opens;
    };
    // The right button opens the menu only by itself: Shift, Alt or Ctrl held with it turns the
    // click down.
    const std::vector<Case> cases{
        {Mods::rightButtonModifier, true},
        {Mods::rightButtonModifier | Mods::shiftModifier, false},
        {Mods::rightButtonModifier | Mods::altModifier, false},
        {Mods::rightButtonModifier | Mods::ctrlModifier, false},
        {Mods::leftButtonModifier | Mods::ctrlModifier, false}, // the Command-click on Linux
        {Mods::leftButtonModifier, false},
        {Mods::middleButtonModifier, false},
        {0, false},
    };
    // The raw flags are printed on failure because the loop gives every row the same source line.
    for (const Case& c : cases)
        EXPECT_EQ(isParameterMenuClick(Mods(c.flags)), c.opens) << c.flags;
}

TEST(EditorInputRules, HostParameterQueryIsSuppressedByAltAlone)
{
    // Mouse buttons don't count against "alone", but a second keyboard modifier does.
    EXPECT_TRUE(suppressesParameterQuery(Mods(Mods::altModifier)));
    EXPECT_TRUE(suppressesParameterQuery(Mods(Mods::altModifier | Mods::leftButtonModifier)));
    EXPECT_TRUE(suppressesParameterQuery(Mods(Mods::altModifier | Mods::rightButtonModifier | Mods::middleButtonModifier)));
    EXPECT_FALSE(suppressesParameterQuery(Mods(0)));
    EXPECT_FALSE(suppressesParameterQuery(Mods(Mods::altModifier | Mods::shiftModifier)));
    EXPECT_FALSE(suppressesParameterQuery(Mods(Mods::altModifier | Mods::ctrlModifier)));
    EXPECT_FALSE(suppressesParameterQuery(Mods(Mods::leftButtonModifier)));
}

TEST(EditorInputRules, HostScaleChangesIncludingNaN)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(hostScaleFactorDiffers(1.0f, 1.0f));
    EXPECT_FALSE(hostScaleFactorDiffers(2.0f, 2.0f));
    EXPECT_TRUE(hostScaleFactorDiffers(1.0f, 2.0f));
    EXPECT_TRUE(hostScaleFactorDiffers(1.0f, nan));
    EXPECT_TRUE(hostScaleFactorDiffers(nan, 1.0f));
    // NaN compares unequal even to itself, so a repeated NaN still counts as a change, while equal
    // infinities do not.
    EXPECT_TRUE(hostScaleFactorDiffers(nan, nan));
    EXPECT_FALSE(hostScaleFactorDiffers(std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity()));
}

TEST(EditorInputRules, ClickFocusDroppedFilesAndTheme)
{
    // With 0 first, the other two arguments decide: true refuses focus at 19 but not at 18.
    EXPECT_TRUE(controlTakesFocusOnClick(0, false, 19));
    EXPECT_TRUE(controlTakesFocusOnClick(0, true, 18));
    EXPECT_FALSE(controlTakesFocusOnClick(0, true, 19));
    EXPECT_FALSE(controlTakesFocusOnClick(1, false, 4));
    EXPECT_TRUE(controlTakesFocusOnClick(2, false, 4));

    EXPECT_FALSE(isSingleFileDrag({}));
    EXPECT_TRUE(isSingleFileDrag(juce::StringArray("/tmp/a.wav")));
    EXPECT_FALSE(isSingleFileDrag(juce::StringArray("/tmp/a.wav", "/tmp/b.wav")));
    EXPECT_FALSE(shouldDeliverDrop({}));
    // Two files fail the single-file test above yet are still delivered; an empty list is refused
    // by both.
    EXPECT_TRUE(shouldDeliverDrop(juce::StringArray("/tmp/a.wav", "/tmp/b.wav")));

    // 0 and 1 override the second argument, and 2 follows it.
    EXPECT_FALSE(effectiveDarkMode(0, true));
    EXPECT_TRUE(effectiveDarkMode(1, false));
    EXPECT_TRUE(effectiveDarkMode(2, true));
    EXPECT_FALSE(effectiveDarkMode(2, false));
    EXPECT_TRUE(effectiveDarkMode(7, false)); // shown as "On"
}
