// The text button: state cycling and which signal a click with which keys
// emits, inactive states, Return and the backquote, hover, the pulse's
// opacities and the flash, the default colour slots, and the button row's
// geometry.
#include "KelTextButton.h"
#include "ScrollEvents.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using scrolltest::at;

namespace
{
// Records every signal of a button, in order.
struct ButtonSpy : KelSignals::Trackable
{
    // All four signals feed one log, so comparing the whole log also proves that no other signal
    // was emitted.
    explicit ButtonSpy(KelTextButton& button)
    {
        button.clicked.connect(&ButtonSpy::onClicked, this);
        button.optionClicked.connect(&ButtonSpy::onOption, this);
        button.commandClicked.connect(&ButtonSpy::onCommand, this);
        button.pulseFinished.connect(&ButtonSpy::onPulseFinished, this);
    }
    void onClicked(unsigned state, unsigned id) { log.push_back("clicked " + std::to_string(state) + " " + std::to_string(id)); }
    void onOption(unsigned id) { log.push_back("option " + std::to_string(id)); }
    void onCommand(unsigned id) { log.push_back("command " + std::to_string(id)); }
    void onPulseFinished(unsigned id) { log.push_back("pulse " + std::to_string(id)); }
    std::vector<std::string> log;
};

// Stands in for the button's owner: records the presses handed on to it.
struct PressParent : juce::Component
{
    void mouseDown(const juce::MouseEvent&) override { ++presses; }
    int presses = 0;
};

const KelTextStyle plainStyle(0, 0xFFFFFFFF, 0, 0xFF000000, 0, 14);
} // namespace

class TextButtonTest : public ::testing::Test
{
protected:
    ~TextButtonTest() override { parent.removeAllChildren(); }

    // Puts the button inside the parent, so that presses it hands on can be counted and the
    // parent's enabled state affects it.
    void place(KelTextButton& button)
    {
        parent.setBounds(0, 0, 300, 100);
        parent.addAndMakeVisible(button);
        button.setBounds(10, 10, 80, 24);
    }

    // Sends the press to the middle of the 80 by 24 button that place() sets up. The keys are
    // combined with the mouse button's bit, since JUCE carries both in one set of flags.
    void press(KelTextButton& button, int keys, bool right = false)
    {
        const int buttonBit = right ? juce::ModifierKeys::rightButtonModifier : juce::ModifierKeys::leftButtonModifier;
        button.mouseDown(at(button, {40, 12}, keys | buttonBit));
    }

    // Gives the painter's current data. The tests call it again after each change instead of
    // keeping the reference.
    static const KelTextButton::Painter::Data& data(KelTextButton& b) { return *b.painter().data.read(); }

    juce::ScopedJuceInitialiser_GUI juceRuntime;
    PressParent parent;
};

TEST_F(TextButtonTest, ClicksCycleStatesAndModifiersChooseTheSignal)
{
    using K = juce::ModifierKeys;
    struct Case
    {
        const char* name;
        unsigned states;
        bool cycles;
        std::vector<int> keys; // one press per entry
        std::vector<std::string> log;
        int finalState;
    };
    // A plain press moves to the next state, wraps after the last one and reports the state it
    // arrives at: three states give 1, 2, 0. Command or Option alone emits its own signal, which
    // carries just the id, and leaves the state at 0. The two together fall back to a plain click,
    // so each modifier has to be tested for on its own.
    const Case cases[] = {
        {"two states cycle back", 2, true, {0, 0}, {"clicked 1 7", "clicked 0 7"}, 0},
        {"three states", 3, true, {0, 0, 0}, {"clicked 1 7", "clicked 2 7", "clicked 0 7"}, 0},
        {"not cycling", 2, false, {0, 0}, {"clicked 0 7", "clicked 0 7"}, 0},
        {"Command alone", 2, true, {K::commandModifier}, {"command 7"}, 0},
        {"Option alone", 2, true, {K::altModifier}, {"option 7"}, 0},
        {"Shift is a plain click", 2, true, {K::shiftModifier}, {"clicked 1 7"}, 1},
        {"Command with Option is a plain click", 2, true, {K::commandModifier | K::altModifier}, {"clicked 1 7"}, 1},
        {"one state", 1, true, {0}, {"clicked 0 7"}, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh button starting at state 0. Id 7 is larger than any state used
        // here, so the two numbers cannot be confused in the log.
        KelTextButton button(7, c.states);
        button.cycles = c.cycles;
        place(button);
        ButtonSpy spy(button);
        for (int keys : c.keys)
            press(button, keys);
        EXPECT_EQ(spy.log, c.log);
        EXPECT_EQ(button.state(), c.finalState);
        // A left press is used up by the button, whichever signal it leads to.
        EXPECT_EQ(parent.presses, 0);
    }
}

TEST_F(TextButtonTest, ARightClickGoesToTheParentOnly)
{
    KelTextButton button(3, 2);
    place(button);
    ButtonSpy spy(button);
    press(button, 0, true);
    // The press is handed on instead of handled: the parent counts it once, while the button emits
    // nothing and keeps its state.
    EXPECT_EQ(parent.presses, 1);
    EXPECT_TRUE(spy.log.empty());
    EXPECT_EQ(button.state(), 0);
}

TEST_F(TextButtonTest, AnInactiveFirstStateTakesNoClicksUntilAnotherStateShows)
{
    KelTextButton button(0, 2);
    // Click interception follows the state on show: off at state 0, on at state 1, off again on
    // the way back. It must therefore be updated on each selection change, not just when the first
    // state is made inactive.
    button.makeFirstStateInactive();
    bool self = true, children = true;
    button.getInterceptsMouseClicks(self, children);
    EXPECT_FALSE(self);
    EXPECT_FALSE(children);
    button.setSelectedIndex(1, false);
    button.getInterceptsMouseClicks(self, children);
    EXPECT_TRUE(self);
    EXPECT_TRUE(children);
    button.setSelectedIndex(0, false);
    button.getInterceptsMouseClicks(self, children);
    EXPECT_FALSE(self);
}

TEST_F(TextButtonTest, ShowingAStatePublishesItsContentAndSelection)
{
    KelTextButton button(0, 3);
    button.setButtonData(1, "On", plainStyle, false);
    // With three states the valid indices are 0 to 2, so this call must neither store anything nor
    // fail.
    button.setButtonData(9, "Ignored", plainStyle, false);
    // Storing content for state 1 does not show it, because state 0 is still selected.
    EXPECT_EQ(button.painter().content.load(), nullptr) << "state 0 has no content yet";
    button.setSelectedIndex(1, false);
    // The pointers are compared: the painter shows the very object stored for the state, not a
    // copy.
    EXPECT_EQ(button.painter().content.load(), button.stateData(1));
    EXPECT_TRUE(data(button).selected);
    // Index 3 equals the number of states, which makes it the first invalid one; the shown state
    // stays as it was.
    button.setSelectedIndex(3, false);
    EXPECT_EQ(button.state(), 1) << "past the last state: ignored";
    button.setSelectedIndex(0, false);
    EXPECT_FALSE(data(button).selected);
}

TEST_F(TextButtonTest, SetTextServesEveryStateAndFlashesOnce)
{
    KelTextButton button(0, 2);
    auto& flash = button.painter().flash();
    // Runs out any flash the new button starts with, so that the one seen later can come only from
    // setText.
    while (flash.active.load())
        flash.advance();
    button.setText("Save", plainStyle, true);
    // Equal pointers mean that both states share a single content object, so the text stays the
    // same when the state changes.
    EXPECT_EQ(button.stateData(0), button.stateData(1));
    ASSERT_NE(button.stateData(0), nullptr);
    EXPECT_TRUE(button.stateData(0)->textBlock->visible.load());
    EXPECT_EQ(button.stateData(0)->textBlock->runs.size(), 1u);
    EXPECT_EQ(button.painter().content.load(), button.stateData(0));
    EXPECT_TRUE(flash.active.load());
    EXPECT_EQ(flash.progress.load(), 0.0f);
    int frames = 0;
    // The cap of 1000 frames turns a flash that never ends into a failed count instead of a
    // hanging test.
    while (flash.progress.load() < 1.0f && frames < 1000)
    {
        flash.advance();
        ++frames;
    }
    // At 60 frames a second, 125 ms is 7.5 frames, rounded up to 8 calls of advance().
    EXPECT_EQ(frames, int(std::ceil(60 * 0.125))) << "the flash runs 125 ms";
    // The loop above watches progress only. One refresh and one further advance() follow before
    // the flash has to be inactive, and neither may start it again.
    button.refresh(false);
    flash.advance();
    EXPECT_FALSE(flash.active.load()) << "and once only";

    button.setText("Load", plainStyle, false);
    EXPECT_FALSE(flash.active.load()) << "no flash asked";
}

TEST_F(TextButtonTest, PulseDimsTheContentToThirtyFivePercentHalfWay)
{
    KelTextButton button(4, 1);
    ButtonSpy spy(button);
    auto& pulse = button.painter().pulse();
    pulse.start();
    // The opacity falls in a straight line over the first half and is back at 1 by the end. At
    // progress 0.25 half of the 0.65 drop is done: 1 - 0.325 = 0.675.
    const std::pair<float, float> table[] = {{0.0f, 1.0f}, {0.25f, 0.675f}, {0.5f, 0.35f}, {1.0f, 1.0f}};
    for (const auto& [progress, opacity] : table)
    {
        // Progress is set by hand, so the result does not depend on timing. The refresh has to
        // come before the opacity is read, and it reports a change on each step of a running
        // pulse.
        pulse.progress = progress;
        EXPECT_TRUE(button.refresh(false));
        EXPECT_NEAR(data(button).pulseOpacity, opacity, 1e-5) << "progress " << progress;
    }
    EXPECT_TRUE(spy.log.empty());
    // Imitates the end of the pulse. The next refresh turns the finished flag into one
    // pulseFinished signal and clears the flag, so the signal is not repeated.
    pulse.finished = true;
    pulse.active = false;
    button.refresh(false);
    EXPECT_EQ(spy.log, std::vector<std::string>{"pulse 4"});
    EXPECT_FALSE(pulse.finished.load());
}

TEST_F(TextButtonTest, RefreshReportsChangesOnlyWhenSomethingHappened)
{
    KelTextButton button(0, 2);
    auto& flash = button.painter().flash();
    // A flash still running could itself make refresh report a change, so it is finished first.
    while (flash.active.load())
        flash.advance();
    EXPECT_TRUE(button.refresh(false)) << "new buttons draw once";
    // Reporting a change also uses it up: the second call finds nothing new. Passing true forces a
    // report even then.
    EXPECT_FALSE(button.refresh(false));
    EXPECT_TRUE(button.refresh(true));
    button.setSelectedIndex(1, false);
    EXPECT_TRUE(button.refresh(false));
    EXPECT_FALSE(button.refresh(false));
}

TEST_F(TextButtonTest, ReturnClicksTheEnabledButtonAndBackquoteMovesBack)
{
    KelTextButton button(2, 2);
    place(button);
    ButtonSpy spy(button);
    // Return acts like a plain click, moving the state from 0 to 1 before the signal goes out.
    EXPECT_TRUE(button.keyPressed(juce::KeyPress(juce::KeyPress::returnKey)));
    EXPECT_EQ(spy.log, std::vector<std::string>{"clicked 1 2"});
    // The parent is disabled, not the button: in JUCE a component counts as enabled only if all
    // its ancestors are.
    parent.setEnabled(false);
    EXPECT_FALSE(button.keyPressed(juce::KeyPress(juce::KeyPress::returnKey))) << "a disabled ancestor";
    EXPECT_EQ(spy.log.size(), 1u);
    // The backquote is reported as handled even under the disabled parent and with no sibling to
    // move to. Other keys return false, which lets JUCE offer them to the parent.
    EXPECT_TRUE(button.keyPressed(juce::KeyPress('`', {}, '`')));
    EXPECT_FALSE(button.keyPressed(juce::KeyPress('a', {}, 'a')));
}

TEST_F(TextButtonTest, HoverShowsTheTooltipAndMarksThePainter)
{
    KelTextButton button(0, 1);
    place(button);
    button.handCursor = true;
    // The stored text becomes the visible tooltip only while the mouse is over the button; leaving
    // empties the visible one.
    button.storedTooltip = "Undo";
    button.mouseEnter(at(button, {5, 5}));
    EXPECT_TRUE(data(button).hovered);
    EXPECT_EQ(button.getTooltip(), "Undo");
    EXPECT_EQ(button.getMouseCursor(), juce::MouseCursor(juce::MouseCursor::PointingHandCursor));
    button.mouseExit(at(button, {500, 5}));
    EXPECT_FALSE(data(button).hovered);
    EXPECT_EQ(button.getTooltip(), "");

    // The stored text is still set, so this shows that the switch alone keeps the tooltip empty.
    button.tooltipsEnabled = false;
    button.mouseEnter(at(button, {5, 5}));
    EXPECT_EQ(button.getTooltip(), "");
}

TEST_F(TextButtonTest, ColourSlotsAndPressGrowthDefaults)
{
    KelTextButton one(0, 1), two(0, 2);
    for (int slot : {0, 1, 2, 3})
        EXPECT_EQ(one.scaffold->findColour(slot), 0u) << "one state: selection never shows, slot " << slot;
    // Colours are ARGB, so these defaults are black at different strengths: 0x66 is 40 % opaque,
    // 0x40 about 25 % and 0x1a about 10 %.
    EXPECT_EQ(two.scaffold->findColour(KelTextButton::backgroundOn), 0x66000000u);
    EXPECT_EQ(two.scaffold->findColour(KelTextButton::outlineOn), 0x40000000u);
    EXPECT_EQ(two.scaffold->findColour(KelTextButton::backgroundHover), 0x1a000000u);
    EXPECT_EQ(two.scaffold->findColour(KelTextButton::outlineHover), 0u);

    // The size has to be set first, because the painter's data checked below depends on it; a
    // button of 80 by 20 grows by 5 / 40 = 0.125 when pressed.
    two.setBounds(0, 0, 80, 20);
    EXPECT_NEAR(data(two).pressGrowth, 5 / 40.0f, 1e-6);
    EXPECT_EQ(data(two).size[0], 80);
    EXPECT_EQ(KelTextButton(0, 0).stateCount(), 1u) << "no states counts as one";
}

TEST_F(TextButtonTest, RowPlacesTwoTwoStateButtonsSideBySide)
{
    KelTextButtonRow row;
    EXPECT_EQ(row.getWidth(), 166);
    EXPECT_EQ(row.getHeight(), 40);
    ASSERT_EQ(row.buttons.size(), 2u);
    for (int k = 0; k < 2; ++k)
    {
        EXPECT_EQ(row.buttons[size_t(k)]->id(), k);
        EXPECT_EQ(row.buttons[size_t(k)]->stateCount(), 2u);
        // The step of 86 is the width of 80 plus a gap of 6, so the second button ends at 86 + 80
        // = 166, the row's width. Vertically, 8 + 24 + 8 fills the height of 40.
        EXPECT_EQ(row.buttons[size_t(k)]->getBounds(), juce::Rectangle<int>(k * 86, 8, 80, 24));
        EXPECT_EQ(row.buttons[size_t(k)]->getParentComponent(), &row);
    }
    EXPECT_EQ(row.childComponents.size(), 2u) << "refresh reaches both";
    // The starting values are the reverse of the expected ones. The row must not catch clicks in
    // the gap or above and below the buttons, but must let the buttons have theirs.
    bool self = true, children = false;
    row.getInterceptsMouseClicks(self, children);
    EXPECT_FALSE(self);
    EXPECT_TRUE(children);
}
