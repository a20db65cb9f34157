// The toolbar and side task buttons as the user clicks them: their signals
// reach the window's commands (undo, A/B, preset stepping, window size, the
// manual and the settings address, and the message when no browser opens
// one) with plain, Option- and Command-clicks.
#include "EditorFixture.h"
#include "RecordingDesktopActions.h"
#include "ShownMenuWindow.h"
#include "UnopenedAddressView.h"

#include <ParameterConversions.h>
#include <ParameterIndex.h>
#include <GuiStaticTables.h>
#include <ProductConstants.h>
#include <TaskButtonIds.h>

#include <chrono>

namespace
{
using namespace ParameterIndex;

class EditorTaskButtons : public EditorFixture
{
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        if (!IsSkipped())
            editor = openEditor();
    }

    // Looks in the main toolbar, then the banner, then the side buttons, so a test needs only the
    // id. An id found in none of them makes the last at() throw std::out_of_range.
    KelTextButton& button(KeTaskButtonId id)
    {
        if (editor->mainToolbar().buttons.count(id) != 0)
            return *editor->mainToolbar().buttons.at(id);
        if (editor->bannerToolbar().buttons.count(id) != 0)
            return *editor->bannerToolbar().buttons.at(id);
        return *editor->taskButtons().buttons.at(id);
    }

    // Plain, Option- and Command-clicks are three separate signals; only the plain one carries the
    // selected state the button would have after the click.
    void click(KeTaskButtonId id, unsigned selected = 0) { button(id).clicked.emit(selected, unsigned(id)); }
    void optionClick(KeTaskButtonId id) { button(id).optionClicked.emit(unsigned(id)); }
    void commandClick(KeTaskButtonId id) { button(id).commandClicked.emit(unsigned(id)); }

    void userChanges(unsigned index, float plain)
    {
        // Starts a new undo set, so that two calls in a row are two undo steps and not one merged
        // change.
        processor.mUndoManager.startNewSet = true;
        juce::KelAudioParameter& parameter = *processor.mParameters[index];
        // The value is set inside a begin and end of a pointer gesture, as a drag on the control
        // would do it.
        parameter.beginGesture(juce::KelAudioParameter::pointerGesture);
        // The parameter takes a normalised value, so the plain one, such as 3 dB, is converted
        // first.
        parameter.setValueNotifyingHost(plainToNormalised(int(index), plain));
        parameter.endGesture(juce::KelAudioParameter::pointerGesture);
    }

    // Presets whose only stored value is Bass Gain at its position in the list, in dB.
    void installPresets(int count)
    {
        KelPresetController& store = *processor.mPresetController;
        store.presets.clear();
        for (int i = 0; i < count; ++i)
        {
            PresetRecord preset;
            preset.name = "Preset " + juce::String(i);
            preset.uuid = "preset-" + juce::String(i);
            preset.values.resize(numParameters);
            // Preset 2 stores 2 dB, so reading Bass Gain after a load tells which preset was
            // applied.
            preset.values[bassGain] = plainToNormalised(bassGain, float(i));
            store.presets.push_back(preset);
        }
        // The new list starts without a current preset; a test that steps through it has to load
        // one first.
        store.hasCurrent = false;
    }

    // Reads the value the processor holds, so a check does not depend on what a control has drawn.
    float plainOf(unsigned index) const
    {
        return processor.mParameters[index]->convertValue(1, processor.mParameters[index]->mPlainValue.load());
    }

    // Declared before the editor and therefore destroyed after it, so the recorder is there for as
    // long as the editor is.
    RecordingDesktopActions desktop;
    std::unique_ptr<KelAudioProcessorEditor> editor;
};

TEST_F(EditorTaskButtons, UndoAndRedoButtonsStepTheHistory)
{
    // The gain goes to 2 and then to 5 dB in two undo sets; undo returns to 2, redo to 5.
    userChanges(bassGain, 2.0f);
    userChanges(bassGain, 5.0f);
    click(TaskButton::undo);
    EXPECT_FLOAT_EQ(plainOf(bassGain), 2.0f);
    EXPECT_EQ(button(TaskButton::redo).state(), 1) << "redo offered after an undo";
    click(TaskButton::redo);
    EXPECT_FLOAT_EQ(plainOf(bassGain), 5.0f);
    // With the only undone step redone, there is nothing left to redo and the button goes back to
    // state 0.
    EXPECT_EQ(button(TaskButton::redo).state(), 0);
}

TEST_F(EditorTaskButtons, EitherSlotButtonSwitchesAndTheOtherSlotsStateReturns)
{
    // The test compares with the slot active at the start and does not assume which one that is.
    const int start = processor.mParameterManager.getActiveSlot();
    userChanges(bassGain, 3.0f);
    click(TaskButton::compareA);
    EXPECT_NE(processor.mParameterManager.getActiveSlot(), start);
    // The first slot now holds 3 dB and the other -6 dB, so the gain alone shows which one is in
    // effect.
    userChanges(bassGain, -6.0f);
    click(TaskButton::compareA); // the same button switches back
    EXPECT_EQ(processor.mParameterManager.getActiveSlot(), start);
    EXPECT_FLOAT_EQ(plainOf(bassGain), 3.0f);
    // From the starting slot the B button leads to the other one, just as the A button did, so
    // both act as the same toggle.
    click(TaskButton::compareB);
    EXPECT_FLOAT_EQ(plainOf(bassGain), -6.0f);
    EXPECT_NE(processor.mParameterManager.getActiveSlot(), start);
}

TEST_F(EditorTaskButtons, CopyAndAControlsCopyActionPutTheStateInBothSlots)
{
    userChanges(bassGain, 4.0f);
    // Copying leaves the active slot unchanged; both slots now hold 4 dB.
    editor->controls()[bassGain]->abActionRequested.emit(KelControl::ABAction::copyToOther);
    const int slot = processor.mParameterManager.getActiveSlot();
    // Only the active slot moves to -2 dB, which makes the copy in the other one recognisable
    // after the switch.
    userChanges(bassGain, -2.0f);
    // The switch is asked for by a control that was not changed, yet Bass Gain returns to 4 dB:
    // the action concerns the whole slot.
    editor->controls()[lowCutFreq]->abActionRequested.emit(KelControl::ABAction::switchSlots);
    EXPECT_NE(processor.mParameterManager.getActiveSlot(), slot);
    EXPECT_FLOAT_EQ(plainOf(bassGain), 4.0f);
}

TEST_F(EditorTaskButtons, PresetStepsWrapAroundTheList)
{
    installPresets(3);
    KelPresetController& presets = *processor.mPresetController;
    // Stepping needs a current preset, so the first one is loaded before any click.
    presets.loadPreset(0, false, true);
    click(TaskButton::previousPreset);
    // One step back from index 0 wraps to the last of the three, index 2, whose gain is 2 dB.
    EXPECT_EQ(presets.currentIndex, 2u);
    EXPECT_FLOAT_EQ(plainOf(bassGain), 2.0f);
    click(TaskButton::nextPreset);
    // One step forward from index 2 wraps to 0.
    EXPECT_EQ(presets.currentIndex, 0u);
    click(TaskButton::nextPreset);
    EXPECT_EQ(presets.currentIndex, 1u);
    EXPECT_FLOAT_EQ(plainOf(bassGain), 1.0f);
    // Undo takes back just the last step, from preset 1 to preset 0, and the gain goes from 1 to 0
    // dB.
    click(TaskButton::undo);
    EXPECT_FLOAT_EQ(plainOf(bassGain), 0.0f) << "each step is one undo step";
}

TEST_F(EditorTaskButtons, PresetStepsDoNothingWithoutACurrentPreset)
{
    KelPresetController& presets = *processor.mPresetController;
    presets.hasCurrent = false;
    const unsigned index = presets.currentIndex;
    // The length of the undo history is compared too, since reloading the same preset would leave
    // the index unchanged but could add a step.
    const size_t steps = processor.mUndoManager.getHistory().size();
    click(TaskButton::previousPreset);
    click(TaskButton::nextPreset);
    EXPECT_EQ(presets.currentIndex, index);
    EXPECT_EQ(processor.mUndoManager.getHistory().size(), steps);
}

// One modifier click and the scale it must lead to; the text in click chooses the signal and also
// labels a failure.
struct ScaleClickCase
{
    const char* click;
    KeTaskButtonId id;
    int percent;
};

TEST_F(EditorTaskButtons, ModifierClicksOnTheWindowSizeButtonsGoToFixedScales)
{
    // Command goes to the end of the range in the button's direction, Option to 100 from either
    // button. The order matters: from the second case on, each starts at a scale other than the
    // one it expects, so a click that did nothing would fail.
    const ScaleClickCase cases[] = {
        {"command", TaskButton::zoomIn, 200},
        {"option", TaskButton::zoomIn, 100},
        {"command", TaskButton::zoomOut, 80},
        {"option", TaskButton::zoomOut, 100},
    };
    for (const ScaleClickCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.click << "-click on " << c.id);
        if (std::string(c.click) == "command")
            commandClick(c.id);
        else
            optionClick(c.id);
        EXPECT_EQ(editor->preferences().uiScale.value, c.percent);
        // The scale is kept both in the preferences and in the shared look and feel, and the two
        // must agree.
        EXPECT_EQ(KelLookAndFeelWrapper::getInstance()->mLookAndFeel.mScalePercent.load(), c.percent);
        const int base = editor->isAdvancedPaneOpen() ? 722 : 552;
        // The width is cut to a whole number, not rounded: 552 at 80 % is 441.6 and gives 441.
        EXPECT_EQ(editor->getWidth(), int(float(base) * float(c.percent) * 0.01f));
    }
}

TEST_F(EditorTaskButtons, WindowSizeButtonsStepThroughTheScales)
{
    // An Option-click sets a known start of 100, whatever scale the window opened at.
    optionClick(TaskButton::zoomIn);
    click(TaskButton::zoomIn);
    EXPECT_EQ(editor->preferences().uiScale.value, 120);
    click(TaskButton::zoomIn);
    EXPECT_EQ(editor->preferences().uiScale.value, 140);
    // Three steps down from 140 pass 120 and 100 and end at 80.
    click(TaskButton::zoomOut);
    click(TaskButton::zoomOut);
    click(TaskButton::zoomOut);
    EXPECT_EQ(editor->preferences().uiScale.value, 80);

    // Command-click jumps to 200, the top of the scales, where one more step up must change
    // nothing.
    commandClick(TaskButton::zoomIn);
    click(TaskButton::zoomIn); // the largest step asks for itself again
    EXPECT_EQ(editor->preferences().uiScale.value, 200);
}

TEST_F(EditorTaskButtons, AddressButtonsOpenOrCopyWithoutABrowser)
{
    click(TaskButton::manual);
    click(TaskButton::settingsUrl);
    optionClick(TaskButton::settingsUrl); // nothing
    editor->taskButtons().buttons.at(TaskButton::currentSettings)->clicked.emit(0, TaskButton::currentSettings);
    // Three addresses for four clicks: the Option-click on the settings button opens none.
    ASSERT_EQ(desktop.opened.size(), 3u);
    EXPECT_EQ(desktop.opened[0], juce::String(productConstants.manualUrl));
    EXPECT_TRUE(desktop.opened[1].startsWith(productConstants.pageUrl)) << desktop.opened[1];
    // The two settings buttons give the same address, as no parameter changed between the clicks.
    EXPECT_EQ(desktop.opened[2], desktop.opened[1]);
    // Opening an address leaves the clipboard alone; only the Command-click below fills it.
    EXPECT_TRUE(desktop.clipboard.isEmpty());
    commandClick(TaskButton::settingsUrl);
    EXPECT_EQ(desktop.clipboard, desktop.opened[1]);
}

// Where no browser opens an address, the window says so in front of its
// controls and shows the address, selected for copying and with a button
// that copies it; closing the message goes back to the view before it, and
// a second such address takes the first one's place.
TEST_F(EditorTaskButtons, WithoutABrowserTheWindowShowsTheAddressToCopy)
{
    // Gives a readable text in place of an address when the message is not in front, so a failed
    // comparison explains itself and no null view is followed.
    const auto shownAddress = [&]() -> juce::String {
        auto* view = dynamic_cast<UnopenedAddressView*>(editor->modalViewer().content.get());
        if (editor->modalState() != KelAudioProcessorEditor::unopenedAddress || view == nullptr)
            return "(no message shown)";
        return view->address;
    };

    click(TaskButton::manual);
    ASSERT_EQ(desktop.unopened.size(), 1u);
    EXPECT_EQ(editor->modalState(), KelAudioProcessorEditor::noModal) << "nothing is said before the desktop fails";
    // Runs the failure callback recorded with the address; until then the window shows no message.
    desktop.unopened[0]();
    EXPECT_EQ(shownAddress(), juce::String(productConstants.manualUrl));
    EXPECT_TRUE(editor->modalViewer().showing.load());
    EXPECT_TRUE(editor->modalViewer().dismissable);
    auto& shown = dynamic_cast<UnopenedAddressView&>(*editor->modalViewer().content);
    // Button 0 copies the address and button 1 closes the message.
    shown.buttons->buttons[0]->clicked.emit(0, 0);
    EXPECT_EQ(desktop.clipboard, juce::String(productConstants.manualUrl));
    shown.buttons->buttons[1]->clicked.emit(0, 1);
    EXPECT_EQ(editor->modalState(), KelAudioProcessorEditor::noModal);
    EXPECT_FALSE(editor->modalViewer().showing.load());

    // Over the preset browser: the settings address, then the manual in its place; Dismiss goes back to the browser.
    click(TaskButton::presets, 1);
    ASSERT_EQ(editor->modalState(), KelAudioProcessorEditor::presetBrowser);
    click(TaskButton::settingsUrl);
    desktop.unopened.back()();
    EXPECT_EQ(shownAddress(), desktop.opened.back());
    EXPECT_TRUE(desktop.opened.back().startsWith(productConstants.pageUrl));
    // The second address is asked for while the message for the first is still shown.
    click(TaskButton::manual);
    desktop.unopened.back()();
    EXPECT_EQ(shownAddress(), juce::String(productConstants.manualUrl));
    editor->modalViewer().dismissSignal.emit();
    // A single Dismiss reaches the browser, so the replaced message left no entry behind in the
    // history.
    EXPECT_EQ(editor->modalState(), KelAudioProcessorEditor::presetBrowser);
    EXPECT_TRUE(editor->presetView().isVisible());

    // The desktop may answer after the window has closed: nothing is shown, nothing breaks.
    click(TaskButton::manual);
    // The recorder still holds the callback after the editor is gone, so running it must not reach
    // the destroyed window.
    editor.reset();
    desktop.unopened.back()();
}

// "Copy" in the no-browser message says it copied: it reads "Copied" for a
// moment after each click, then "Copy" again; a click in that moment starts
// it again, and a message closed in it leaves nothing behind to run.
TEST_F(EditorTaskButtons, WithoutABrowserCopySaysItCopiedForAMoment)
{
    using Clock = std::chrono::steady_clock;
    // Looks the view up again at each call, because the viewer's content changes when the message
    // closes.
    const auto shown = [&] { return dynamic_cast<UnopenedAddressView*>(editor->modalViewer().content.get()); };
    click(TaskButton::manual);
    desktop.unopened.at(0)();
    ASSERT_NE(shown(), nullptr);
    // This reference is good only while the message exists; nothing may use it after the message
    // is released near the end of the test.
    KelTextButton& copy = *shown()->buttons->buttons[0];
    const auto text = [&] { return copy.stateData(0)->textBlock->runs.at(0).text; };
    ASSERT_EQ(text(), "Copy");

    // The time is taken before the click, so the measured span can't come out shorter than the one
    // the timer runs for.
    Clock::time_point clicked = Clock::now();
    copy.clicked.emit(0, 0);
    EXPECT_EQ(desktop.clipboard, juce::String(productConstants.manualUrl));
    EXPECT_EQ(text(), "Copied");
    // The wait keeps dispatching messages, since a JUCE timer fires through the message loop and
    // would stay silent during a plain sleep.
    mrvtest::dispatchUntil([&] { return Clock::now() - clicked > std::chrono::milliseconds(500); });
    EXPECT_EQ(text(), "Copied") << "gone before a reader could see it";
    clicked = Clock::now();
    copy.clicked.emit(0, 0); // again within the moment: the moment starts again
    ASSERT_TRUE(mrvtest::dispatchUntil([&] { return text() == "Copy"; })) << "it never read Copy again";
    // From the first click it would have ended 500 ms after the second; the
    // timer may fire a few milliseconds early.
    EXPECT_GE(Clock::now() - clicked, std::chrono::milliseconds(UnopenedAddressView::copiedMs - 100));

    // Closes the message while the button still reads "Copied", with its return to "Copy" still to
    // come.
    copy.clicked.emit(0, 0);
    shown()->buttons->buttons[1]->clicked.emit(0, 1);
    // The viewer lets go of a closed view only in its next update, so that update is run here to
    // destroy the message at once.
    editor->modalViewer().handleAsyncUpdate(); // the closed message goes
    EXPECT_EQ(shown(), nullptr);
    const Clock::time_point closed = Clock::now();
    // Keeps the loop running 200 ms past the moment the text would have changed back, so that a
    // timer left behind would fire within the test.
    mrvtest::dispatchUntil(
        [&] { return Clock::now() - closed > std::chrono::milliseconds(UnopenedAddressView::copiedMs + 200); });
}

// At the window's smallest width and at 100 %, the message shows every
// address the window opens whole: the box holds every line of it, inside the
// window and above the buttons, and nothing of the text is cut or hidden.
TEST_F(EditorTaskButtons, WithoutABrowserTheWholeAddressShows)
{
    editor->setWindowScale(100);
    // Moves parameters from index 1 up to the top of their range, to make the settings address
    // long enough to test the wrapping.
    for (int index = 1; index < numParameters; ++index)
        processor.mParameters[size_t(index)]->setValueNotifyingHost(1.0f);
    const struct
    {
        const char* what;
        KeTaskButtonId button;
    } addresses[] = {{"the manual", TaskButton::manual}, {"every setting changed", TaskButton::settingsUrl}};
    // Both addresses are shown at both window widths, since the pane changes the room the text
    // has.
    for (const bool advanced : {false, true})
        for (const auto& a : addresses)
        {
            SCOPED_TRACE(std::string(a.what) + (advanced ? ", advanced pane open" : ""));
            editor->taskButtons()
                .buttons.at(TaskButton::advancedControls)
                ->clicked.emit(advanced ? 1 : 0, TaskButton::advancedControls);
            ASSERT_EQ(editor->isAdvancedPaneOpen(), advanced);
            click(a.button);
            // The latest callback belongs to the address just clicked.
            desktop.unopened.back()();
            auto* view = dynamic_cast<UnopenedAddressView*>(editor->modalViewer().content.get());
            ASSERT_NE(view, nullptr);
            const juce::String& address = desktop.opened.back();
            ASSERT_EQ(view->address, address);
            const UnopenedAddressField& field = *view->field;
            const KelParagraph& text = field.text();
            ASSERT_NE(text.paragraph, nullptr);
            // The end of the last line is the end of the address: nothing was dropped.
            const auto end = text.paragraph->getGlyphPositionAtCoordinate(1e6f, text.height() - 1);
            // Compared with the text as the field shows it, not with the address itself, because
            // that is what was laid out.
            EXPECT_EQ(int(end.position), UnopenedAddressField::shownText(address).length());
            EXPECT_LE(text.longestLine(), field.textArea().getWidth());
            EXPECT_TRUE(field.box().contains(field.textArea())) << "text beyond its box";

            // Brings a part's area into the editor's coordinates, rounded outwards to whole
            // pixels, so parts with different parents can be compared and an overhang is not
            // rounded away.
            const auto inWindow = [&](juce::Component& part, juce::Rectangle<float> area) {
                return editor->getLocalArea(&part, area.getSmallestIntegerContainer());
            };
            const juce::Rectangle<int> box = inWindow(*view->field, field.box());
            EXPECT_TRUE(editor->getLocalBounds().contains(box)) << box.toString();
            EXPECT_TRUE(inWindow(*view, view->getLocalBounds().toFloat()).contains(box)) << box.toString();
            // The box has to end above the buttons and begin below the title, so neither covers a
            // line of the address.
            EXPECT_LE(box.getBottom(), inWindow(*view->buttons, view->buttons->getLocalBounds().toFloat()).getY());
            EXPECT_GE(box.getY(), inWindow(*view->title, view->title->getLocalBounds().toFloat()).getBottom());
            // Makes sure the long case really wraps; on a single line the checks above would prove
            // little.
            if (a.button == TaskButton::settingsUrl)
                EXPECT_GT(text.paragraph->lineNumber(), 1u) << "one line wide enough for every setting?";
            // Closes the message so that the next pass starts from the plain window.
            editor->closeModalState();
        }
}

TEST_F(EditorTaskButtons, TheAdvancedControlsButtonOpensAndClosesThePane)
{
    auto& paneButton = *editor->taskButtons().buttons.at(TaskButton::advancedControls);
    // The signal's first argument is the wanted state: 1 opens the pane, 0 closes it.
    paneButton.clicked.emit(1, TaskButton::advancedControls);
    EXPECT_TRUE(editor->isAdvancedPaneOpen());
    paneButton.clicked.emit(0, TaskButton::advancedControls);
    EXPECT_FALSE(editor->isAdvancedPaneOpen());
}

TEST_F(EditorTaskButtons, ThePluginOptionsMenuOpensBelowItsButton)
{
    // The fixture's editor makes way for one opened as a real window, because the test compares
    // positions on the screen.
    editor.reset();
    auto window = openEditor(true);
    ASSERT_TRUE(waitForFirstFrame(*window));
    // Low on the screen, where a menu at a point would open upwards.
    const juce::Rectangle<int> area = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    // Starts the window 340 above the middle of the screen, so a button whose bottom lies further
    // down than that in the window ends up in the lower half; the assertion on the corner confirms
    // it.
    window->setTopLeftPosition(40, area.getCentreY() - 340);
    const juce::Rectangle<float> layout = taskButtonBounds(taskButtonSpec(TaskButton::pluginOptions));
    // The button's bounds are in the root layer's coordinates and are turned into screen
    // coordinates, to compare them with the menu's own window.
    const juce::Point<int> corner =
        window->rootLayer().localPointToGlobal(juce::Point<int>(int(layout.getX()), int(layout.getBottom())));
    ASSERT_GT(corner.y, area.getCentreY());

    window->taskButtons().buttons.at(TaskButton::pluginOptions)->clicked.emit(0, TaskButton::pluginOptions);
    const juce::Component* menu = nullptr;
    // The condition also stores the menu it finds, so the pointer is set once the wait succeeds.
    ASSERT_TRUE(mrvtest::dispatchUntil([&] { return (menu = mrvtest::shownMenuWindow(*window)) != nullptr; }));
    const juce::Rectangle<int> shown = menu->getScreenBounds();
    EXPECT_NEAR(shown.getY(), corner.y, 2) << "the menu's top meets the button's bottom";
    EXPECT_NEAR(shown.getX(), corner.x, 2);
    juce::PopupMenu::dismissAllActiveMenus();
    // Waits until the menu's window is gone before the editor it belongs to is destroyed.
    mrvtest::dispatchUntil([&] { return mrvtest::shownMenuWindow(*window) == nullptr; });
}

TEST_F(EditorTaskButtons, OptionClickOnThePresetNameReloadsTheLastPreset)
{
    installPresets(2);
    KelPresetController& presets = *processor.mPresetController;
    presets.loadPreset(1, false, true);
    // The last preset is recorded by its uuid, here that of the preset at index 1.
    processor.mPluginState.setLastPresetRecorded("preset-1");
    userChanges(bassGain, 9.0f);
    editor->timerCallback(); // the tick marks the preset modified
    optionClick(TaskButton::presets);
    // The reload brings back the preset's stored 1 dB in place of the 9 dB set by the user.
    EXPECT_FLOAT_EQ(plainOf(bassGain), 1.0f);
    EXPECT_EQ(presets.currentIndex, 1u);

    // No preset in the list has this uuid, so the click must leave the user's 8 dB untouched.
    processor.mPluginState.setLastPresetRecorded("preset-gone");
    userChanges(bassGain, 8.0f);
    optionClick(TaskButton::presets); // names no preset: nothing
    EXPECT_FLOAT_EQ(plainOf(bassGain), 8.0f);
}

} // namespace
