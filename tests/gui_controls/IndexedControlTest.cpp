// The choice-list control's behaviour on the real choice parameters: where a
// press steps, wraps or opens the list, what the list holds and what closing
// it does (the double-click rule included), Return and the arrow keys, the
// arrow hover and the tooltip over the value; each action reaches the host as
// one gesture of its source.
#include "TemporaryPreferenceFolder.h"
#include "ControlWindowFixture.h"
#include "HostGestureSpy.h"
#include "KeDrawingJSON.h"
#include "KelIndexedControl.h"
#include "ParameterConversions.h"
#include "ParameterIndex.h"
#include "ParameterTable.h"

#include <stdexcept>
#include <vector>

using namespace ParameterIndex;

namespace
{
// The control with its popup list captured instead of shown and its wall clock set by the test.
struct IndexedProbe : KelIndexedControl
{
    using KelIndexedControl::KelIndexedControl;

    // Keeps a copy of each menu, so no window opens and the size of shownMenus tells how many
    // lists were opened. A list here never ends by itself: a test ends it by calling
    // valueMenuFinished with the chosen item ID, or 0 for none.
    void presentMenu(juce::PopupMenu& menu, const juce::PopupMenu::Options& options) override
    {
        shownMenus.push_back(menu);
        lastOptions = options;
    }
    // The closing time of a list is read from here and compared with the event time of the press,
    // so tests that depend on it set nowMs on the same scale as their press times.
    int64_t wallClockMs() const override { return nowMs; }

    // The item properties the tests compare, copied out so they outlive the menu iterator. An item
    // counts as drawn when it carries a custom component instead of plain text.
    struct Item
    {
        int id;
        bool enabled, ticked, drawn;
        juce::String text;
    };
    // Reads the newest list only. At least one menu must have been presented before, since back()
    // on an empty vector is undefined.
    std::vector<Item> lastItems() const
    {
        std::vector<Item> items;
        juce::PopupMenu::MenuItemIterator it(shownMenus.back());
        while (it.next())
        {
            const juce::PopupMenu::Item& i = it.getItem();
            items.push_back({i.itemID, i.isEnabled, i.isTicked, i.customComponent != nullptr, i.text});
        }
        return items;
    }

    std::vector<juce::PopupMenu> shownMenus;
    juce::PopupMenu::Options lastOptions;
    int64_t nowMs = 0;
};

// Counts the popup-state signals of a control.
struct PopupStateSpy : KelSignals::Trackable
{
    explicit PopupStateSpy(KelControl& c) { c.popupStateChanged.connect(&PopupStateSpy::onState, this); }
    // Counts changes of state, not lists: replacing a list that is already open must leave closed
    // at 0.
    void onState(bool open) { ++(open ? opened : closed); }
    int opened = 0, closed = 0;
};

// "Processing Mode": value area (17, 13, 136, 26) in a 170 by 64 control.
const juce::Point<float> rightArrow{160, 26}, leftArrow{10, 26}, listMiddle{85, 26};
} // namespace

class IndexedControlTest : public ControlWindowFixture
{
protected:
    // Sets the start value before the control exists. A HostGestureSpy made after this call
    // therefore begins with an empty pattern and records only what the control does.
    std::unique_ptr<IndexedProbe> control(unsigned index, float plain)
    {
        processor.parameter(int(index)).setValueNotifyingHost(plainToNormalised(int(index), plain));
        return makeControl<IndexedProbe>(index);
    }

    // The event time is explicit because the double-click rule counts from the press. The value or
    // list reacts to this call already; the release only ends the gesture.
    static void press(KelControl& c, juce::Point<float> at, int64_t timeMs, int keys = 0)
    {
        c.mouseDown(mouseEvent(c, at, leftButton(keys), 1, timeMs));
    }
    // Sends no modifiers. A test that needs a key held at the release, such as Shift on a
    // momentary control, calls mouseUp itself.
    static void release(KelControl& c, juce::Point<float> at, int64_t timeMs)
    {
        c.mouseUp(mouseEvent(c, at, {}, 1, timeMs));
    }
    // The cast selects the two-argument key handler. Its result says whether the control consumed
    // the key, which the tests check along with the value.
    static bool key(KelControl& c, int code)
    {
        return static_cast<KelKeyHandler&>(c).keyPressed(juce::KeyPress(code), &c);
    }
    // Reports that a key went up, which ends the keyboard gesture and lets the next key press act
    // again instead of counting as a repeat.
    static bool releaseKeys(KelControl& c) { return static_cast<KelKeyHandler&>(c).keyStateChanged(false, &c); }
};

TEST_F(IndexedControlTest, APressStepsByWhereItLands)
{
    struct Case
    {
        const char* what;
        unsigned index;
        float start;
        juce::Point<float> at;
        float after;
    };
    // Processing Mode has the values 0 to 4, so a step right from 4 gives 0 and a step left from 0
    // gives 4. A two-state parameter reaches its other value from either direction, so for those
    // rows the expected value is simply the opposite of the start.
    const Case cases[] = {
        {"right arrow wraps from Side Only to Stereo", processingMode, 4, rightArrow, 0},
        {"left arrow steps back to Mid Only", processingMode, 4, leftArrow, 3},
        {"left arrow wraps from Stereo to Side Only", processingMode, 0, leftArrow, 4},
        {"right arrow steps on from Stereo", processingMode, 0, rightArrow, 1},
        {"HQ Mode: a press on the left toggles on", hqMode, 0, {2, 10}, 1},
        {"HQ Mode: a press on the right toggles off", hqMode, 1, {28, 10}, 0},
        {"HQ Mode: even outside its value area", hqMode, 0, {15, 0}, 1},
        {"Master: right half steps up and wraps", masterOnOff, 1, {40, 26}, 0},
        {"Master: left half steps down and wraps", masterOnOff, 1, {10, 26}, 0},
        {"Master: the middle pixel counts as the left half", masterOnOff, 0, {26, 26}, 1},
        {"Listen: right half", processingModeListen, 0, {30, 18}, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto ic = control(c.index, c.start);
        // In the spy's pattern "[" is the start of a gesture, "v" a value sent and "]" its end.
        // Every exact pattern in these tests reads this way.
        HostGestureSpy spy(processor.parameter(int(c.index)));
        press(*ic, c.at, 10'000);
        EXPECT_EQ(plainOf(c.index), c.after);
        EXPECT_EQ(spy.pattern(), "[v") << "the gesture stays open while the button is down";
        release(*ic, c.at, 10'050);
        EXPECT_EQ(spy.pattern(), "[v]");
        EXPECT_TRUE(ic->shownMenus.empty());
    }
}

TEST_F(IndexedControlTest, APressBetweenTheArrowsOpensTheListAtTheCurrentValue)
{
    auto ic = control(processingMode, 4);
    HostGestureSpy spy(processor.parameter(processingMode));
    PopupStateSpy popup(*ic);
    // Puts the hover on the right arrow first, so that the later check for 0 shows that opening
    // the list clears it.
    ic->mouseMove(mouseEvent(*ic, rightArrow, {}, 0, 9'990));
    ASSERT_EQ(ic->indexedPainter().mArrowHover.load(), 2);

    press(*ic, listMiddle, 10'000);
    release(*ic, listMiddle, 10'050);
    // Opening the list sends nothing to the host; the gesture comes only with a choice.
    EXPECT_EQ(spy.pattern(), "");
    EXPECT_EQ(ic->indexedPainter().mArrowHover.load(), 0);
    ASSERT_EQ(ic->shownMenus.size(), 1u);
    EXPECT_EQ(ic->openPopups(), 1);
    EXPECT_TRUE(ic->isPopupOpen());
    EXPECT_EQ(popup.opened, 1);

    const auto items = ic->lastItems();
    ASSERT_EQ(items.size(), 5u);
    // Item IDs are the value plus 1, because a popup menu reports 0 when nothing was chosen. The
    // current value 4 is therefore ticked under ID 5, and choosing ID 3 below sets value 2.
    for (int i = 0; i < 5; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(items[size_t(i)].id, i + 1);
        EXPECT_EQ(items[size_t(i)].ticked, i == 4);
        EXPECT_TRUE(items[size_t(i)].enabled);
        EXPECT_TRUE(items[size_t(i)].drawn) << "this parameter lists its value drawings";
    }
    const juce::PopupMenu::Options& o = ic->lastOptions;
    EXPECT_EQ(o.getInitiallySelectedItemId(), 5);
    // The list is at least as wide as the value area, 136 px.
    EXPECT_EQ(o.getMinimumWidth(), 136);
    EXPECT_EQ(o.getStandardItemHeight(), 22);
    EXPECT_EQ(o.getMaximumNumColumns(), 1);
    EXPECT_EQ(o.getTargetComponent(), ic.get());
    // The anchor is the value area with 6 px added above and below: y 13 becomes 7 and height 26
    // becomes 38. Adding the control's screen position turns it into screen coordinates.
    EXPECT_EQ(o.getTargetScreenArea(), juce::Rectangle<int>(17, 7, 136, 38) + ic->getScreenPosition());

    // A choice sets that value in one mouse gesture and closes the list.
    IndexedProbe::valueMenuFinished(3, ic.get());
    EXPECT_EQ(plainOf(processingMode), 2);
    EXPECT_EQ(spy.pattern(), "[v]");
    EXPECT_EQ(ic->openPopups(), 0);
    EXPECT_FALSE(ic->isPopupOpen());
    EXPECT_EQ(popup.closed, 1);
}

TEST_F(IndexedControlTest, AListClosedSoonAfterItsPressIsTheFirstHalfOfADoubleClick)
{
    struct Case
    {
        int64_t closedAfterMs;
        int doubleClickKeyEntry;
        bool resets;
    };
    // The limit is exclusive and runs from the press at 10'000, not from the release at 10'050:
    // closing at 10'499 resets and at 10'500 does not. With key entry set to 1 even a quick close
    // leaves the value alone.
    for (const Case& c : {Case{100, 0, true}, Case{499, 0, true}, Case{500, 0, false}, Case{100, 1, false}})
    {
        SCOPED_TRACE(testing::Message() << c.closedAfterMs << " ms, key entry " << c.doubleClickKeyEntry);
        auto ic = control(processingMode, 4);
        // Changed after the control was made, so the control has to pick up the new setting while
        // it lives.
        settings->update([&](ControlSettings& next) { next.doubleClickKeyEntry = c.doubleClickKeyEntry; });
        HostGestureSpy spy(processor.parameter(processingMode));
        press(*ic, listMiddle, 10'000);
        release(*ic, listMiddle, 10'050);
        ASSERT_EQ(ic->openPopups(), 1);
        ic->nowMs = 10'000 + c.closedAfterMs;
        IndexedProbe::valueMenuFinished(0, ic.get());
        // A reset goes to the default, Stereo (0), as one complete gesture. Without it the value
        // stays at 4 and the host hears nothing.
        EXPECT_EQ(plainOf(processingMode), c.resets ? 0 : 4);
        EXPECT_EQ(spy.pattern(), c.resets ? "[v]" : "");
        EXPECT_EQ(ic->openPopups(), 0);
        EXPECT_FALSE(ic->isPopupOpen());
    }
}

TEST_F(IndexedControlTest, AValueChangeRebuildsTheOpenListAndOnlyTheNewestListCounts)
{
    auto ic = control(processingMode, 1);
    PopupStateSpy popup(*ic);
    press(*ic, listMiddle, 10'000);
    release(*ic, listMiddle, 10'050);
    // The host changes the value while the list is open. The tick afterwards lets the control
    // notice it and present a second list with value 3 ticked, which is ID 4.
    processor.parameter(processingMode).setValueNotifyingHost(plainToNormalised(processingMode, 3));
    tick(*ic);
    ASSERT_EQ(ic->shownMenus.size(), 2u);
    // Both lists count as open until each has reported its end, so the replaced one still owes a
    // call to valueMenuFinished.
    EXPECT_EQ(ic->openPopups(), 2);
    EXPECT_TRUE(ic->lastItems()[3].ticked);
    EXPECT_EQ(ic->lastOptions.getInitiallySelectedItemId(), 4);

    // The replaced list ends with nothing chosen, inside the double-click time: no reset.
    HostGestureSpy spy(processor.parameter(processingMode));
    ic->nowMs = 10'100;
    IndexedProbe::valueMenuFinished(0, ic.get());
    // The count drops from 2 to 1, so the popup stays open and no closed signal goes out. Treating
    // this end as the user's would reset the value, as it comes only 100 ms after the press.
    EXPECT_EQ(ic->openPopups(), 1);
    EXPECT_TRUE(ic->isPopupOpen());
    EXPECT_EQ(popup.closed, 0);
    EXPECT_EQ(spy.pattern(), "");

    // The last list ends 1000 ms after the press, past the double-click limit, so the value stays
    // at 3 while the count reaches 0 and the closed signal is sent once.
    ic->nowMs = 11'000;
    IndexedProbe::valueMenuFinished(0, ic.get());
    EXPECT_EQ(ic->openPopups(), 0);
    EXPECT_FALSE(ic->isPopupOpen());
    EXPECT_EQ(popup.closed, 1);
    EXPECT_EQ(plainOf(processingMode), 3);
}

TEST_F(IndexedControlTest, ExcludedValuesAreLeftOutAndForbiddenOnesGreyed)
{
    auto ic = control(processingMode, 0);
    juce::KelAudioParameter& p = processor.parameter(processingMode);
    // The two restrictions act differently. A true entry in mDisallowedInts, looked up by value,
    // removes the item: value 2 (ID 3) is gone. A value in mExcludedValues stays in the list but
    // disabled: value 3 (ID 4).
    p.mHasDisallowedInts = true;
    p.mDisallowedInts = {false, false, true, false, false};
    p.mExcludedValues.insert(3.0f);
    ic->showValueMenu();
    const auto items = ic->lastItems();
    std::vector<int> ids;
    for (const auto& i : items)
        ids.push_back(i.id);
    // IDs follow the value and not the row, so a removed item leaves a gap. The third row has ID
    // 4, and a choice still maps back to the right value.
    EXPECT_EQ(ids, (std::vector<int>{1, 2, 4, 5}));
    EXPECT_TRUE(items[1].enabled);
    EXPECT_FALSE(items[2].enabled) << "Mid Only";
    EXPECT_TRUE(items[3].enabled);
}

TEST_F(IndexedControlTest, ParametersWithoutListedDrawingsListTheirValueTexts)
{
    auto ic = control(masterOnOff, 1);
    // Opens the list directly, because a press on this two-state control would step the value
    // instead.
    ic->showValueMenu();
    const auto items = ic->lastItems();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_FALSE(items[0].drawn);
    EXPECT_EQ(items[0].text, "Off");
    EXPECT_EQ(items[1].text, "On");
    EXPECT_TRUE(items[1].ticked);
}

TEST_F(IndexedControlTest, ReturnTogglesTwoStateParametersAndOpensTheListOfOthers)
{
    auto master = control(masterOnOff, 1);
    master->grabKeyboardFocus();
    HostGestureSpy spy(processor.parameter(masterOnOff));
    // With two states Return changes the value at once, from 1 to 0, and no list is needed.
    EXPECT_TRUE(key(*master, juce::KeyPress::returnKey));
    EXPECT_EQ(plainOf(masterOnOff), 0);
    EXPECT_EQ(spy.pattern(), "[v") << "the keyboard gesture lasts while Return is held";
    EXPECT_TRUE(releaseKeys(*master));
    EXPECT_EQ(spy.pattern(), "[v]");
    EXPECT_TRUE(master->shownMenus.empty());

    auto mode = control(processingMode, 1);
    mode->grabKeyboardFocus();
    EXPECT_TRUE(key(*mode, juce::KeyPress::returnKey));
    releaseKeys(*mode);
    // With more than two values Return opens the list and leaves the value at 1 until something is
    // chosen.
    EXPECT_EQ(mode->openPopups(), 1);
    // While a list is open another Return opens none.
    mode->keyDown({juce::KeyPress(juce::KeyPress::returnKey), 0, 0, false, mode.get()});
    EXPECT_EQ(mode->shownMenus.size(), 1u);
    EXPECT_EQ(plainOf(processingMode), 1);
}

TEST_F(IndexedControlTest, ArrowKeysWalkTheListTopToBottom)
{
    struct Case
    {
        int code;
        float start, after;
    };
    // Up and left go to the previous value, down and right to the next. Both ends wrap: up from 0
    // gives 4 and down from 4 gives 0.
    const Case cases[] = {
        {juce::KeyPress::upKey, 1, 0},
        {juce::KeyPress::downKey, 1, 2},
        {juce::KeyPress::leftKey, 1, 0},
        {juce::KeyPress::rightKey, 1, 2},
        {juce::KeyPress::upKey, 0, 4},
        {juce::KeyPress::downKey, 4, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "key " << c.code << " from " << c.start);
        auto ic = control(processingMode, c.start);
        ic->grabKeyboardFocus();
        HostGestureSpy spy(processor.parameter(processingMode));
        EXPECT_TRUE(key(*ic, c.code));
        // The second press comes without a release between, so it is consumed but must not step:
        // down from 1 ends at 2, not 3.
        EXPECT_TRUE(key(*ic, c.code)) << "a held key's repeat is swallowed";
        EXPECT_TRUE(releaseKeys(*ic));
        EXPECT_EQ(plainOf(processingMode), c.after);
        EXPECT_EQ(spy.pattern(), "[v]");
    }
}

TEST_F(IndexedControlTest, TheWheelWalksTheListLikeTheArrowKeysAndWraps)
{
    struct Case
    {
        float deltaY, start, after;
    };
    // "Processing Mode" drawn as a list with arrows, the indexed kind the window's wheel switch reaches.
    ControlTraits traits = controlTraits(processingMode);
    traits.controlKind = 13;
    settings->update([](ControlSettings& next) { next.wheelEnabled = true; });
    // One notch each; the wheel turned toward the user moves down the list.
    for (const Case& k : {Case{-0.25f, 1, 2}, Case{0.25f, 1, 0}, Case{-0.25f, 4, 0}, Case{0.25f, 0, 4}})
    {
        SCOPED_TRACE(testing::Message() << k.deltaY << " from " << k.start);
        processor.parameter(processingMode).setValueNotifyingHost(plainToNormalised(processingMode, k.start));
        // Built by hand because the traits were altered; settings, bounds and parent therefore
        // have to be supplied here too.
        auto ic = std::make_unique<IndexedProbe>(&processor.parameter(processingMode), traits);
        ic->useSettings(settings);
        ic->setBounds(
            juce::Rectangle<float>(traits.bounds.x, traits.bounds.y, traits.bounds.width, traits.bounds.height)
                .toNearestInt());
        parent.addAndMakeVisible(*ic);
        HostGestureSpy spy(processor.parameter(processingMode));
        wheel(*ic, k.deltaY, false, 10'000);
        EXPECT_EQ(plainOf(processingMode), k.after);
        EXPECT_TRUE(spy.isOneGestureWithValues()) << spy.pattern();
    }
}

TEST_F(IndexedControlTest, ATooltipNamesTheValueOverItAndTheParameterElsewhere)
{
    auto ic = control(processingMode, 1);
    // Tooltips are switched on before the pointer enters, so the hover that follows can produce
    // one.
    settings->update([](ControlSettings& next) { next.tooltipsEnabled = true; });
    ic->mouseEnter(mouseEvent(*ic, listMiddle, {}, 0, 1000));
    ic->mouseMove(mouseEvent(*ic, listMiddle, {}, 0, 1010));
    EXPECT_EQ(ic->getTooltip(), "Processing Mode: Left Only");
    processor.parameter(processingMode).setValueNotifyingHost(plainToNormalised(processingMode, 4));
    // The pointer has not moved since the value changed, so the tick alone must bring the tooltip
    // up to date.
    tick(*ic);
    EXPECT_EQ(ic->getTooltip(), "Processing Mode: Side Only");
    // Beside the value, on the arrow: the name, and outside the value area nothing shows.
    ic->mouseMove(mouseEvent(*ic, {5, 5}, {}, 0, 1020));
    EXPECT_EQ(ic->storedTooltip, "Processing Mode");
    // At x 5 the pointer is left of the value area, which starts at 17. The stored text falls back
    // to the name, yet getTooltip returns nothing there.
    EXPECT_EQ(ic->getTooltip(), "");
    ic->mouseMove(mouseEvent(*ic, listMiddle, {}, 0, 1030));
    ic->mouseExit(mouseEvent(*ic, {200, 5}, {}, 0, 1040));
    EXPECT_EQ(ic->storedTooltip, "Processing Mode");
    EXPECT_FALSE(ic->labelHovered());
}

TEST_F(IndexedControlTest, ArrowHoverFollowsThePointerAndStartsTheHighlight)
{
    auto ic = control(processingMode, 1);
    ControlAnimation& highlight = ic->painter().animation(KelIndexedControl::arrowAnimation);
    // Hover is 0 for none, 1 for the left arrow and 2 for the right. The value area runs from x 17
    // to 153, so the left arrow ends just before 29 (17 + 12) and the right one begins at 141 (153
    // - 12).
    struct Case
    {
        juce::Point<float> at;
        int hover;
    };
    // Each arrow's area spans the control's height and reaches 12 px into the value area.
    for (const Case& c : {Case{rightArrow, 2}, Case{{141, 63}, 2}, Case{{140.9f, 5}, 0}, Case{listMiddle, 0},
                          Case{leftArrow, 1}, Case{{28.9f, 2}, 1}, Case{{29, 2}, 0}})
    {
        SCOPED_TRACE(testing::Message() << c.at.x << "," << c.at.y);
        const int before = ic->indexedPainter().mArrowHover.load();
        // Cleared before each move, so that a set flag can only come from this move. Leaving an
        // arrow starts the highlight as well as entering one; moving within the same area does
        // not.
        highlight.active = false;
        ic->mouseMove(mouseEvent(*ic, c.at, {}, 0, 1000));
        EXPECT_EQ(ic->indexedPainter().mArrowHover.load(), c.hover);
        EXPECT_EQ(highlight.active.load(), before != c.hover);
    }
    // The last case left the hover at 0, so it is set again to give the exit something to clear.
    ic->mouseMove(mouseEvent(*ic, rightArrow, {}, 0, 1000));
    ic->mouseExit(mouseEvent(*ic, {300, 0}, {}, 0, 1010));
    EXPECT_EQ(ic->indexedPainter().mArrowHover.load(), 0);
}

TEST_F(IndexedControlTest, TheFocusRingAndTheListAnchorFollowTheValueArea)
{
    struct Case
    {
        unsigned index;
        float margin;
    };
    // Style 5 hugs the value; a close fit (less than 10 px of height to spare) gets 2; else the default 3.
    for (const Case& c : {Case{masterOnOff, 0}, Case{processingMode, 3}, Case{processingModeListen, 2},
                          Case{hqMode, 2}})
    {
        SCOPED_TRACE(c.index);
        auto ic = control(c.index, 0);
        const RectSpec& v = ic->traits().valueArea;
        // Processing Mode is 64 px high with a value area of 26, leaving 38 px to spare, so it
        // keeps the default of 3.
        EXPECT_EQ(ic->focusData->margin, c.margin);
        // The ring data holds the bare value area; the margin is kept beside it and not added to x
        // or width.
        EXPECT_EQ(ic->focusData->x, v.x);
        EXPECT_EQ(ic->focusData->width, v.width);
        EXPECT_EQ(ic->focusData->cornerRadius, parameterSpec(int(c.index)).cornerRadius);
        EXPECT_TRUE(ic->focusData->visible);
    }
    // The parameter itself is valid, so the exception comes from the table index 24 alone, and
    // already during construction.
    EXPECT_THROW(IndexedProbe(&processor.parameter(0), 24), std::out_of_range);
}

TEST(IndexedValueDrawings, ALanguageWithoutADrawingFallsBackToEnglishAndAMissingEntryIsEmpty)
{
    TemporaryPreferenceFolder noInstalledTranslations; // nothing may put "fr" back
    // A copy of the shared document, so erasing an entry here does not reach other users of the
    // singleton.
    nlohmann::json document = *KeDrawingJSON::getInstance()->document();
    nlohmann::json& stereo = document["param-string-translations"]["16"]["0"];
    // The fallback needs an English entry to fall back to; without this check a failure further
    // down would be hard to read.
    ASSERT_TRUE(stereo.contains("en"));
    stereo.erase("fr");
    KeDrawingData drawings(std::make_shared<KeDrawingJSON>(document));
    const auto english = KelIndexedControl::loadValueDrawing(drawings, processingMode, 0, 0, 0);
    ASSERT_FALSE(english.elements.empty());
    const auto french = KelIndexedControl::loadValueDrawing(drawings, processingMode, 0, 4, 0);
    ASSERT_EQ(french.elements.size(), english.elements.size());
    EXPECT_EQ(french.getBounds(), english.getBounds());
    // Each value has its own drawing.
    EXPECT_NE(KelIndexedControl::loadValueDrawing(drawings, processingMode, 1, 0, 0).getBounds(), english.getBounds());
    // A value beyond the list and a parameter with no value drawings both give an empty drawing
    // and no exception.
    EXPECT_TRUE(KelIndexedControl::loadValueDrawing(drawings, processingMode, 9, 0, 0).elements.empty());
    EXPECT_TRUE(KelIndexedControl::loadValueDrawing(drawings, bassGain, 0, 0, 0).elements.empty());
}

TEST_F(IndexedControlTest, AMomentaryChoiceHoldsOnlyWhilePressedOrHeld)
{
    // "Master On/Off" (default On) made momentary, as a table could make it.
    ControlTraits traits = controlTraits(masterOnOff);
    traits.momentary = true;
    // Each call puts the parameter back to On before building the control, since the Shift case
    // leaves it at Off. As the spy is made later, this write does not show in its pattern.
    auto momentary = [&] {
        processor.parameter(masterOnOff).setValueNotifyingHost(1.0f);
        auto c = std::make_unique<KelIndexedControl>(&processor.parameter(masterOnOff), traits);
        c->setBounds(495, 219, 52, 52);
        parent.addAndMakeVisible(*c);
        return c;
    };
    struct Case
    {
        const char* what;
        int releaseKeys;
        float afterRelease;
        const char* pattern;
    };
    // The press sends Off and a plain release sends the default On inside the same gesture, hence
    // two values. With Shift held at the release the second value is left out and Off remains.
    for (const Case& k : {Case{"a release returns to the default", 0, 1, "[vv]"},
                          Case{"Shift keeps the pressed value", juce::ModifierKeys::shiftModifier, 0, "[v]"}})
    {
        SCOPED_TRACE(k.what);
        auto c = momentary();
        EXPECT_EQ(c->options().entryMode, EntryMode::none);
        HostGestureSpy spy(processor.parameter(masterOnOff));
        // The control is 52 px wide, so x 40 lies in its right half; On steps up and wraps to Off.
        press(*c, {40, 26}, 10'000);
        EXPECT_EQ(plainOf(masterOnOff), 0);
        c->mouseUp(mouseEvent(*c, {40, 26}, juce::ModifierKeys(k.releaseKeys), 1, 10'300));
        EXPECT_EQ(plainOf(masterOnOff), k.afterRelease);
        EXPECT_EQ(spy.pattern(), k.pattern);
    }

    auto c = momentary();
    c->grabKeyboardFocus();
    HostGestureSpy spy(processor.parameter(masterOnOff));
    EXPECT_TRUE(key(*c, juce::KeyPress::returnKey));
    EXPECT_EQ(plainOf(masterOnOff), 0);
    // The key release plays the part of the mouse release: it restores the default before the
    // gesture ends.
    EXPECT_TRUE(releaseKeys(*c));
    EXPECT_EQ(plainOf(masterOnOff), 1);
    EXPECT_EQ(spy.pattern(), "[vv]") << "one keyboard gesture from press to release";
    c->setLocked(true);
    EXPECT_FALSE(c->painter().staging.locked) << "a momentary control never shows a lock";
}

