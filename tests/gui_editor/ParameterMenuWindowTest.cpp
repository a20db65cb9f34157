// The context menu over a real window: which parameter a popup click at a
// root-layer point is about, and what the menu reads of the window's state.

#include "EditorFixture.h"
#include "MenuRows.h"
#include "ParameterMenu.h"

#include <ParameterIndex.h>
#include <ParameterTable.h>
#include <PresetRecords.h>

namespace
{
using namespace ParameterIndex;

// Gives each test a real window with the advanced pane open. Points are in the root layer's
// coordinates throughout, since that is what findMenuTarget is asked with.
class ParameterMenuWindow : public EditorFixture
{
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        // A skip inside the base SetUp returns from that function alone, so without this check the
        // window would still be opened.
        if (IsSkipped())
            return;
        editor = openEditor(true);
        editor->setAdvancedPaneOpen(true, true);
    }

    // Closes the window while the base fixture's members still exist. After a skipped SetUp the
    // pointer is null and the reset does nothing.
    void TearDown() override { editor.reset(); }

    // Converts the middle of the control from its own coordinates to the root layer's, whatever
    // parents lie between. An index outside the list throws through at().
    juce::Point<int> centreOf(int parameter)
    {
        auto& control = *editor->controls().at(size_t(parameter));
        return editor->rootLayer().getLocalPoint(&control, control.getLocalBounds().getCentre());
    }

    MenuTarget targetAt(juce::Point<int> point) { return findMenuTarget(editor->controls(), point, &editor->rootLayer()); }

    std::unique_ptr<KelAudioProcessorEditor> editor;
};

// Walks the focus order, asking at the centre of each showing control. Controls that are not
// showing are passed over, as a click cannot be about them.
TEST_F(ParameterMenuWindow, AClickOnAShowingControlIsAboutItsParameter)
{
    for (int parameter : controlFocusOrder)
    {
        if (!editor->controls()[size_t(parameter)]->isShowing())
            continue;
        const auto target = targetAt(centreOf(parameter));
        ASSERT_TRUE(target.parameter.isValid()) << parameter;
        EXPECT_EQ(target.parameter.get(), parameter);
        EXPECT_EQ(target.name, juce::String(parameterTable[size_t(parameter)].name));
    }
}

TEST_F(ParameterMenuWindow, EmptyPlacesFindNothingAndTheHudRowStandsForProcessingMode)
{
    // The main toolbar holds no control.
    EXPECT_FALSE(targetAt({300, 370}).parameter.isValid());
    // Without an event component even the centre of Bass Gain finds nothing, unlike the HUD row
    // below.
    EXPECT_FALSE(findMenuTarget(editor->controls(), centreOf(bassGain), nullptr).parameter.isValid());

    editor->setAdvancedPaneOpen(false, false);
    // Opposite corners of the HUD row, both inside it. With the misses further down they fix its
    // edges: x runs from 498 to 543 and y ends at 155, so 497, 544 and 156 are already outside.
    for (auto point : {juce::Point<int>{498, 130}, juce::Point<int>{543, 155}})
    {
        const auto target = targetAt(point);
        ASSERT_TRUE(target.parameter.isValid());
        EXPECT_EQ(target.parameter.get(), int(processingMode));
        EXPECT_EQ(target.name, "Processing Mode");
        // The HUD row needs no event component (a task button's menu).
        EXPECT_EQ(findMenuTarget(editor->controls(), point, nullptr).parameter.get(), int(processingMode));
    }
    for (auto point : {juce::Point<int>{497, 140}, juce::Point<int>{544, 140}, juce::Point<int>{520, 156}})
        EXPECT_FALSE(targetAt(point).parameter.isValid()) << point.toString();
}

TEST_F(ParameterMenuWindow, ControlsOfAClosedPaneAreNotFound)
{
    int hidden = -1;
    // Takes the first parameter whose control sits in pane 2 or 3, the panes that closing the
    // advanced pane hides; the loop stops once one is found.
    for (int parameter = 0; parameter < numParameters && hidden < 0; ++parameter)
        if (parameterSpec(parameter).pane == 2 || parameterSpec(parameter).pane == 3)
            hidden = parameter;
    ASSERT_GE(hidden, 0);
    const auto point = centreOf(hidden);
    // The point must find the control while the pane is open, or the check after closing would
    // pass without proving anything.
    ASSERT_EQ(targetAt(point).parameter.get(), hidden);
    editor->setAdvancedPaneOpen(false, false);
    const auto target = targetAt(point);
    // Another control may lie at the same point once the pane is closed, so finding nothing and
    // finding a different parameter are both right.
    EXPECT_TRUE(!target.parameter.isValid() || target.parameter.get() != hidden);
}

TEST_F(ParameterMenuWindow, WhereControlsOverlapTheLaterInFocusOrderWins)
{
    // Bass Slope comes before Bass Gain in focus order.
    auto& gain = *editor->controls()[bassGain];
    auto& slope = *editor->controls()[bassSlope];
    // Bounds are relative to the parent, so exchanging them puts one control over the other only
    // if both share it.
    ASSERT_EQ(gain.getParentComponent(), slope.getParentComponent());
    const auto gainBounds = gain.getBounds(), slopeBounds = slope.getBounds();
    // Taken before any control moves: each point stays at the place where its control first stood.
    const auto slopePoint = centreOf(bassSlope), gainPoint = centreOf(bassGain);
    gain.setBounds(slopeBounds);
    EXPECT_EQ(targetAt(slopePoint).parameter.get(), int(bassGain));
    // Not the front-most: the earlier one in front still loses.
    gain.setBounds(gainBounds);
    // Now Slope lies over Gain's place and is brought to the front. Gain still wins, so the focus
    // order decides and not the stacking order.
    slope.setBounds(gainBounds);
    slope.toFront(false);
    EXPECT_EQ(targetAt(gainPoint).parameter.get(), int(bassGain));
}

TEST_F(ParameterMenuWindow, MenusOpenAtTheScreenPointInAWindowOfTheirOwn)
{
    const juce::Point<int> point{210, 106};
    const auto screen = editor->rootLayer().localPointToGlobal(point);
    for (bool withMinimumWidth : {true, false})
    {
        const auto options = windowMenuOptions(editor->rootLayer(), point, withMinimumWidth);
        // Inside the window the OpenGL context would leave the menu unpainted.
        EXPECT_EQ(options.getParentComponent(), nullptr);
        // The target area has no size: the menu is placed at the clicked point itself, not beside
        // a component.
        EXPECT_EQ(options.getTargetScreenArea(), juce::Rectangle<int>(screen.x, screen.y, 0, 0));
        EXPECT_EQ(options.getItemThatMustBeVisible(), 0);
        EXPECT_EQ(options.getMaximumNumColumns(), 1);
        EXPECT_EQ(options.getStandardItemHeight(), 22);
        EXPECT_EQ(options.getMinimumWidth(), withMinimumWidth ? 30 : 0);
    }
}

TEST_F(ParameterMenuWindow, TheStateReadsLocksLockabilityClipboardAndThePresetStore)
{
    // The lock states are stored as a whole, so the test takes a copy, changes one entry and
    // writes all of them back.
    auto locks = KelAudioProcessorEditor::getParameterLockStates(processor.mPluginState);
    locks[bassGain] = true;
    processor.mPluginState.setParameterLockStates(locks);

    MenuTarget gain;
    gain.parameter = int(bassGain);
    auto state = readParameterMenuState(*editor, gain);
    EXPECT_TRUE(state.lockable);
    EXPECT_TRUE(state.locked);
    EXPECT_TRUE(state.controlEnabled);

    MenuTarget slope;
    slope.parameter = int(bassSlope);
    EXPECT_FALSE(readParameterMenuState(*editor, slope).locked);

    MenuTarget master;
    master.parameter = int(masterOnOff);
    EXPECT_FALSE(readParameterMenuState(*editor, master).lockable);

    // The control itself is left alone: a component counts as disabled as soon as its parent is,
    // and the menu state has to follow that.
    editor->controls()[bassGain]->getParentComponent()->setEnabled(false);
    EXPECT_FALSE(readParameterMenuState(*editor, gain).controlEnabled);
    editor->controls()[bassGain]->getParentComponent()->setEnabled(true);

    // An address in the middle of other text is enough to offer pasting. The empty target shows
    // that this part of the state needs no parameter.
    juce::SystemClipboard::copyTextToClipboard("look at https://example.com/plinth-wv?x=1");
    EXPECT_TRUE(readParameterMenuState(*editor, {}).pasteAvailable);
    juce::SystemClipboard::copyTextToClipboard("nothing of ours");
    EXPECT_FALSE(readParameterMenuState(*editor, {}).pasteAvailable);

    auto& presets = *processor.mPresetController;
    presets.modified = true;
    state = readParameterMenuState(*editor, {});
    EXPECT_EQ(state.presetName, presets.getLastPresetName());
    EXPECT_TRUE(state.presetModified);

    // Only a current preset inside the list that the factory made counts as a factory preset.
    PresetRecord factory, user;
    factory.kind = kFactoryPresetKind;
    user.kind = kUserPresetKind;
    presets.presets = {user, factory};
    // The list holds the user preset at 0 and the factory preset at 1. Index 1 counts as factory
    // while there is a current preset, but not with hasCurrent false, where the index is stale.
    // Index 2 equals the list's size, so it must give false without an element being read.
    struct Case
    {
        bool hasCurrent;
        unsigned index;
        bool factory;
    };
    for (const Case& c : {Case{true, 1, true}, Case{true, 0, false}, Case{false, 1, false}, Case{true, 2, false}})
    {
        presets.hasCurrent = c.hasCurrent;
        presets.currentIndex = c.index;
        EXPECT_EQ(readParameterMenuState(*editor, {}).factoryPreset, c.factory) << c.hasCurrent << " " << c.index;
    }
}
} // namespace
