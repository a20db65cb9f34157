// The toolbars and the window's scale choices: the zoom-step table, the zoom
// buttons' states and tooltips, undo and redo, the A/B group, the preset
// name (italic 300 ms after a change to modified, upright at once), the menu
// buttons' reset, placement and a theme change.
#include "KelToolbar.h"
#include "MessageLoop.h"
#include "WindowScaleChoices.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>

namespace
{
// True when the button itself takes mouse clicks. JUCE reports a second flag for child components,
// which is read only because the call demands it and is then dropped.
bool clickable(KelTextButton& b)
{
    bool self = false, children = false;
    b.getInterceptsMouseClicks(self, children);
    return self;
}

// Gives the first text run of one state's picture, whichever state the button is in now. The
// `at(0)` throws for a text block without runs. The reference points into data that a rebuild may
// replace, so the tests call this again after each change instead of keeping the result.
const TextData& firstRun(KelTextButton& b, unsigned state)
{
    return b.stateData(state)->textBlock->runs.at(0);
}
} // namespace

TEST(WindowScaleChoices, StepsAroundTheCurrentScaleWithinTheWidthLimits)
{
    struct Case
    {
        int percent;
        unsigned minWidth, maxWidth, baseWidth;
        bool in, out;
        // The order flips here: the flags above are in then out, the percentages out then in.
        // Where a direction is blocked, its percentage is the step already in use, as in the first
        // row, where out is false and stays 100.
        float outPercent, inPercent;
    };
    // With a base width of 552, 80 % is 441.6 and 120 % is 662.4, so limits of 453 to 1511 leave
    // only the way up from 100 %. A scale between steps is first matched to the nearest one: 110
    // is 10 away from both 100 and 120, is taken as 100, and so has 80 and 120 as neighbours. With
    // a base of 5000 even 80 % needs 4000, above the limit of 2000.
    const Case cases[] = {
        {100, 453, 1511, 552, true, false, 100, 120},  // 80 % (441.6) is below the host's minimum
        {110, 100, 2000, 552, true, true, 80, 120},    // a tie takes the smaller step
        {200, 100, 2000, 552, false, true, 140, 200},
        {80, 100, 2000, 552, true, false, 80, 100},
        {120, 100, 2000, 552, true, true, 100, 140},
        {100, 100, 2000, 5000, false, false, 100, 100}, // no preset fits
        {100, 552, 552, 552, false, false, 100, 100},   // ends included: only 100 %
        {300, 100, 2000, 552, false, true, 140, 200},   // beyond the last step
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.percent << " % in " << c.minWidth << ".." << c.maxWidth << " base "
                                          << c.baseWidth);
        const ZoomSteps s = getZoomSteps(c.percent, c.minWidth, c.maxWidth, c.baseWidth);
        EXPECT_EQ(s.canZoomIn, c.in);
        EXPECT_EQ(s.canZoomOut, c.out);
        EXPECT_EQ(s.zoomOutPercent, c.outPercent);
        EXPECT_EQ(s.zoomInPercent, c.inPercent);
    }
}

// Builds both toolbars afresh for each test, stacked as in the window: the main bar covers y 352
// to 382 and the banner starts where it ends.
class ToolbarTest : public ::testing::Test
{
protected:
    ToolbarTest()
    {
        main.setBounds(0, 352, 490, 30);
        banner.setBounds(0, 382, 490, 22);
    }

    // Must stay declared before the toolbars: members are built in this order and destroyed in
    // reverse, so JUCE is running for the whole life of both components.
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    KelMainToolbar main{false};
    KelBannerToolbar banner;
};

TEST_F(ToolbarTest, ButtonsArePlacedRelativeToTheirToolbarWithTheirTooltips)
{
    std::vector<KeTaskButtonId> mainIds, bannerIds;
    for (const auto& entry : main.buttons)
        mainIds.push_back(entry.first);
    for (const auto& entry : banner.buttons)
        bannerIds.push_back(entry.first);
    // Compares whole lists, so an extra, missing or differently ordered button fails too, not just
    // a wrong id.
    EXPECT_EQ(mainIds, (std::vector<KeTaskButtonId>{4, 5, 6, 7, 8, 9, 10, 11}));
    EXPECT_EQ(bannerIds, (std::vector<KeTaskButtonId>{12, 13, 14, 15, 16, 17, 18, 19}));
    // The y values of 0 and 3 show that the toolbar's own offset of 352 or 382 is not part of a
    // button's bounds.
    EXPECT_EQ(main.buttons.at(TaskButton::presets)->getBounds(), juce::Rectangle<int>(85, 0, 316, 30));
    EXPECT_EQ(main.buttons.at(TaskButton::compareA)->getBounds(), juce::Rectangle<int>(430, 3, 21, 24));
    EXPECT_EQ(banner.buttons.at(TaskButton::zoomIn)->getBounds(), juce::Rectangle<int>(462, 0, 24, 22));

    // Ids 17 and 18, the zoom buttons, are left out because their tooltips depend on the current
    // scale.
    const std::pair<KeTaskButtonId, const char*> tooltips[] = {
        {4, "Undo"}, {5, "Redo"}, {6, "Prev Preset"}, {7, "Presets"}, {8, "Next Preset"}, {9, "Toggle A/B"},
        {10, "Copy A to B"}, {11, "Toggle A/B"}, {12, "Preferences"}, {13, "Diagnostics"}, {14, "Manual"},
        {15, "Language"}, {16, "Settings URL"}, {19, "MIDI Learn"}};
    for (const auto& [id, text] : tooltips)
    {
        // The cast gives both branches the common base type; without it the conditional would have
        // two unrelated toolbar classes and not compile.
        KelToolbar& bar = id < 12 ? static_cast<KelToolbar&>(main) : banner;
        EXPECT_EQ(bar.buttons.at(id)->storedTooltip, text) << "id " << id;
        EXPECT_FALSE(bar.buttons.at(id)->getWantsKeyboardFocus());
    }
}

TEST_F(ToolbarTest, ClickBehaviourPerButton)
{
    const std::pair<KeTaskButtonId, bool> cycling[] = {{6, false}, {7, true}, {8, false}, {9, false}, {12, true},
                                                       {13, true}, {14, false}, {15, true}, {16, false}, {19, true}};
    for (const auto& [id, cycles] : cycling)
    {
        KelToolbar& bar = id < 12 ? static_cast<KelToolbar&>(main) : banner;
        EXPECT_EQ(bar.buttons.at(id)->cycles, cycles) << "id " << id;
    }
    EXPECT_EQ(banner.buttons.at(TaskButton::midiLearn)->painter().pulse().timeConstantMs, 1000.0f);
}

TEST_F(ToolbarTest, ZoomButtonsAreInactiveAtTheEndsAndNameTheNeighbours)
{
    struct Case
    {
        int percent;
        // State 1 is the usable look and state 0 the dimmed one; the loop also ties clickability
        // to it. At an end the tooltip names the current step, so at 80 % the smaller button says
        // 0.8x.
        int largerState, smallerState;
        const char* largerTip;
        const char* smallerTip;
    };
    const Case cases[] = {
        {80, 1, 0, "Zoom: 1.0x", "Zoom: 0.8x"},
        {120, 1, 1, "Zoom: 1.4x", "Zoom: 1.0x"},
        {200, 0, 1, "Zoom: 2.0x", "Zoom: 1.4x"},
    };
    KelTextButton& larger = *banner.buttons.at(TaskButton::zoomIn);
    KelTextButton& smaller = *banner.buttons.at(TaskButton::zoomOut);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.percent);
        banner.updateWindowSizeButtons(c.percent, 100, 2000, 552);
        EXPECT_EQ(larger.state(), c.largerState);
        EXPECT_EQ(smaller.state(), c.smallerState);
        EXPECT_EQ(clickable(larger), c.largerState == 1);
        EXPECT_EQ(clickable(smaller), c.smallerState == 1);
        EXPECT_EQ(larger.storedTooltip, c.largerTip);
        EXPECT_EQ(smaller.storedTooltip, c.smallerTip);
    }
    // Both looks are white and differ only in alpha: 0x3f is about 25 % and 0xf2 about 95 %.
    EXPECT_EQ(firstRun(larger, 0).style.fillColour, 0x3fffffffu);
    EXPECT_EQ(firstRun(larger, 1).style.fillColour, 0xf2ffffffu);
    main.updateWindowSizeButtons(80, 100, 2000, 552); // no zoom buttons there: nothing
}

TEST_F(ToolbarTest, ARebuildKeepsTheZoomTooltipsNamingTheNeighbours)
{
    // These references are used again after the rebuild, so the test relies on the button objects
    // surviving it with only their contents renewed.
    KelTextButton& larger = *banner.buttons.at(TaskButton::zoomIn);
    KelTextButton& smaller = *banner.buttons.at(TaskButton::zoomOut);
    EXPECT_EQ(larger.storedTooltip, "Zoom") << "no scale given yet: the name alone";
    banner.updateWindowSizeButtons(120, 100, 2000, 552);
    // No new scale is passed in, so the toolbar has to reapply the 120 % it was last given, with
    // 140 and 100 as neighbours.
    banner.lookAndFeelChanged(); // a theme change builds every button again
    EXPECT_EQ(larger.storedTooltip, "Zoom: 1.4x");
    EXPECT_EQ(smaller.storedTooltip, "Zoom: 1.0x");
    EXPECT_EQ(larger.state(), 1);
    banner.updateWindowSizeButtons(80, 100, 2000, 552);
    EXPECT_EQ(smaller.storedTooltip, "Zoom: 0.8x") << "a later size still counts";
}

TEST_F(ToolbarTest, UndoAndRedoAreDimmedAndInactiveWhenNotPossible)
{
    KelTextButton& undo = *main.buttons.at(TaskButton::undo);
    KelTextButton& redo = *main.buttons.at(TaskButton::redo);
    EXPECT_FALSE(clickable(undo));
    main.setUndoRedoState(true, false);
    EXPECT_EQ(undo.state(), 1);
    EXPECT_TRUE(clickable(undo));
    EXPECT_EQ(redo.state(), 0);
    EXPECT_FALSE(clickable(redo));
    const uint32_t t = main.scaffold->findColour(0x3000005);
    // Both states keep the theme colour's RGB and replace its alpha: 0x59, about 35 %, when dimmed
    // and 0xff when usable.
    EXPECT_EQ(firstRun(undo, 0).style.fillColour, (t & 0x00ffffffu) | 0x59000000u);
    EXPECT_EQ(firstRun(undo, 1).style.fillColour, t | 0xff000000u);
}

TEST_F(ToolbarTest, ABGroupShowsTheActiveSlotAndTheCopyDirection)
{
    KelTextButton& a = *main.buttons.at(TaskButton::compareA);
    KelTextButton& copy = *main.buttons.at(TaskButton::compareCopy);
    KelTextButton& b = *main.buttons.at(TaskButton::compareB);
    EXPECT_EQ(a.state(), 1);
    EXPECT_EQ(b.state(), 0);
    EXPECT_EQ(firstRun(copy, 0).text, "\xee\x88\x87");
    // True selects B. The copy button shows its direction through new text and tooltip, not
    // another state, so state 0 is read before and after.
    main.setABState(true);
    EXPECT_EQ(a.state(), 0);
    EXPECT_EQ(b.state(), 1);
    EXPECT_EQ(copy.storedTooltip, "Copy B to A");
    EXPECT_EQ(firstRun(copy, 0).text, "\xee\x88\x88");
    EXPECT_EQ(firstRun(copy, 0).style.size, 17.0f);

    // A theme change keeps the slot and redraws the name.
    main.setPresetModified(false);
    main.setPresetName("Warm", false);
    const auto before = main.buttons.at(TaskButton::presets)->stateData(0);
    main.lookAndFeelChanged();
    EXPECT_EQ(b.state(), 1);
    EXPECT_EQ(firstRun(copy, 0).text, "\xee\x88\x88");
    // The name is still "Warm", so this compares identity, not content: only a fresh build gives
    // different data.
    EXPECT_NE(main.buttons.at(TaskButton::presets)->stateData(0), before);
}

TEST_F(ToolbarTest, PresetNameRebuildsOnlyOnChangeOrFlash)
{
    KelTextButton& field = *main.buttons.at(TaskButton::presets);
    EXPECT_THROW(main.updatePresetDisplay(false), std::runtime_error) << "no name yet";
    main.setPresetModified(false);
    main.setPresetName("Init", false);
    ASSERT_NE(field.stateData(0), nullptr);
    EXPECT_NE(field.stateData(0)->paragraph, nullptr);
    // Both states share one picture, so the field looks the same in either.
    EXPECT_EQ(field.stateData(0), field.stateData(1));
    EXPECT_EQ(main.shownName(), "Init");

    const auto shown = field.stateData(0);
    auto& flash = field.painter().flash();
    // Runs the flash left by the first name to its end; otherwise the check below that no flash is
    // active could fail because of the old one.
    while (flash.active.load())
    {
        flash.advance();
        field.refresh(false);
    }
    main.setPresetName("Init", true);
    EXPECT_EQ(field.stateData(0), shown) << "same name: nothing";
    EXPECT_FALSE(flash.active.load());
    main.updatePresetDisplay(true);
    EXPECT_NE(field.stateData(0), shown) << "a flash rebuilds";
    EXPECT_TRUE(flash.active.load());
}

TEST_F(ToolbarTest, ModifiedTurnsItalicAfterTheDelayAndUprightAtOnce)
{
    main.setPresetModified(false);
    main.setPresetName("Init", false);
    ASSERT_FALSE(main.shownModified());

    // Taken before the change, so the measured time cannot come out shorter than the real delay.
    const auto start = std::chrono::steady_clock::now();
    main.setPresetModified(true);
    EXPECT_FALSE(main.shownModified()) << "not yet";
    EXPECT_TRUE(main.isModifiedUpdatePending());
    // The italic arrives through the message loop, so nothing changes until messages are
    // dispatched.
    ASSERT_TRUE(mrvtest::dispatchUntil([&] { return main.shownModified(); }));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(KelMainToolbar::modifiedDelayMs));

    main.setPresetModified(false);
    EXPECT_FALSE(main.shownModified()) << "upright at once";

    // Back to unmodified within the delay: upright at once, and the pending
    // update then finds nothing to change.
    main.setPresetModified(true);
    main.setPresetModified(false);
    // Taken after the return to upright, so any rebuild by the late update would show as different
    // data.
    const auto field = main.buttons.at(TaskButton::presets)->stateData(0);
    // Without this wait the checks below would run before the late update had its chance to change
    // anything.
    ASSERT_TRUE(mrvtest::dispatchUntil([&] { return !main.isModifiedUpdatePending(); }));
    EXPECT_FALSE(main.shownModified());
    EXPECT_EQ(main.buttons.at(TaskButton::presets)->stateData(0), field);
}

TEST_F(ToolbarTest, MenuButtonsResetToClosed)
{
    for (KeTaskButtonId id : {12, 13, 15, 19})
        banner.buttons.at(id)->setSelectedIndex(1, false);
    banner.resetMenuButtons();
    for (KeTaskButtonId id : {12, 13, 15, 19})
        EXPECT_EQ(banner.buttons.at(id)->state(), 0) << "id " << id;
    // The main toolbar holds only ids 4 to 11, so looking up the menu buttons throws, whereas
    // updating the zoom buttons on it is quietly ignored.
    EXPECT_THROW(main.resetMenuButtons(), std::out_of_range);
}
