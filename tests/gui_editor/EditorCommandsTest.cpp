// The window's menu commands as the menus deliver them: item ids through the
// one menu callback into the window's preferences, controls, display panel,
// parameters and locks.
#include "EditorFixture.h"
#include "MenuItemId.h"
#include "PresetUrlPaste.h"
#include "RecordingDesktopActions.h"

#include <ParameterConversions.h>
#include <ParameterIndex.h>
#include <ParameterTable.h>
#include <ProductConstants.h>
#include <TaskButtonIds.h>

#include <ControlAnimation.h>

#include <sstream>
#include <string>

namespace
{
using namespace ParameterIndex;

// Each test opens a window on the fixture's processor, then sends it item ids through the static
// callback, just as a closing menu would. Effects are read back from the stored preferences, the
// controls, the display panel, the plug-in state, or the recorder that stands in for the clipboard
// and the browser. The window is not put on the desktop unless a test does so itself, so mouse
// events and animation frames are fed in by hand where they matter.
class EditorCommands : public EditorFixture
{
protected:
    void SetUp() override
    {
        // GTEST_SKIP in the base only returns from the base's own SetUp, so control comes back
        // here even without a display. The skip has to be asked for before a window is built.
        EditorFixture::SetUp();
        if (!IsSkipped())
            editor = openEditor();
    }

    // Command and argument are packed into one item id. What the menu was opened on travels beside
    // the id in the PopupInfo, so a command that needs a parameter does nothing with the default
    // info.
    void choose(int command, int argument = 0, PopupInfo info = {})
    {
        KelAudioProcessorEditor::popupMenuCallback(menuItemId(command, argument), editor.get(), std::move(info));
    }

    static PopupInfo about(int parameter)
    {
        PopupInfo info;
        info.parameter = parameter;
        return info;
    }

    // The host's normalised value, not decibels or hertz; expectations convert plain values with
    // plainToNormalised before comparing.
    float value(unsigned index) const { return processor.mParameters[index]->getValue(); }

    // Members are destroyed in reverse order, so the window goes first, while this recorder and
    // the base's processor and JUCE runtime still exist. Keep the editor declared last.
    RecordingDesktopActions desktop;
    std::unique_ptr<KelAudioProcessorEditor> editor;
};

// The clean-up must not depend on the result: 0 and -1 choose no item, while the two ids do carry
// a command. The popup flag and both meters are set afresh on every pass, so a pass cannot succeed
// on what the one before left behind.
TEST_F(EditorCommands, EveryMenuCloseResetsTheMenuStateWhateverWasChosen)
{
    for (int result : {0, -1, menuItemId(13, 0), menuItemId(30, 0)})
    {
        SCOPED_TRACE(result);
        editor->setPopupMenuShowing(true);
        processor.audioLoadMeter()->enabled = true;
        processor.renderLoadMeter()->load = 0.5f;
        KelAudioProcessorEditor::popupMenuCallback(result, editor.get(), {});
        EXPECT_TRUE(editor->hitTest(10, 10)) << "the popup flag still refuses clicks";
        EXPECT_FALSE(processor.audioLoadMeter()->enabled.load());
        // A load of -1 is the reset value; the 0.5 set above would otherwise stay as an old
        // reading.
        EXPECT_EQ(processor.renderLoadMeter()->load.load(), -1.0f);
    }
}

// Results of zero or below decode to no command. The null window at the end covers a menu that
// outlives its editor: the callback has to return before touching it.
TEST_F(EditorCommands, ADismissedOrOwnActionResultChangesNoPreference)
{
    const auto metering = editor->preferences().metering.value;
    for (int result : {0, -1, -7})
        KelAudioProcessorEditor::popupMenuCallback(result, editor.get(), {});
    EXPECT_EQ(editor->preferences().metering.value, metering);
    KelAudioProcessorEditor::popupMenuCallback(menuItemId(13, 0), nullptr, {}); // window gone: nothing
}

// Expected values are the negation of what was read before the choice, so the test holds whatever
// the defaults are.
TEST_F(EditorCommands, BooleanPreferencesToggleAndReachTheWindow)
{
    KelUserPrefs& prefs = editor->preferences();

    const bool metering = prefs.metering.value == KelUserPrefs::Metering::enabled;
    choose(13);
    EXPECT_EQ(prefs.metering.value == KelUserPrefs::Metering::enabled, !metering);
    EXPECT_EQ(editor->displayPanel().meteringEnabled.get(), !metering);
    // A newly constructed KelUserPrefs reads the store, so equality here shows that the choice was
    // written and not just held in the window's own object.
    EXPECT_EQ(KelUserPrefs().metering.value, prefs.metering.value) << "stored at once";

    const bool tooltips = prefs.tooltips.value == KelUserPrefs::Tooltips::enabled;
    choose(15);
    // Tooltips have no single switch: each control, each toolbar and task button and the modal
    // viewer's dismiss button carries its own flag, and the command has to reach them all.
    for (const auto& control : editor->controls())
        EXPECT_EQ(control->tooltipsEnabled(), !tooltips);
    for (auto& [id, button] : editor->mainToolbar().buttons)
        EXPECT_EQ(button->tooltipsEnabled, !tooltips) << "main toolbar button " << id;
    for (auto& [id, button] : editor->bannerToolbar().buttons)
        EXPECT_EQ(button->tooltipsEnabled, !tooltips) << "banner toolbar button " << id;
    for (auto& [id, button] : editor->taskButtons().buttons)
        EXPECT_EQ(button->tooltipsEnabled, !tooltips) << "task button " << id;
    EXPECT_EQ(editor->modalViewer().dismissButton->tooltipsEnabled, !tooltips);

    const bool hover = prefs.hoverMarkers.value == KelUserPrefs::HoverMarkers::enabled;
    choose(17);
    EXPECT_EQ(prefs.hoverMarkers.value == KelUserPrefs::HoverMarkers::enabled, !hover);
    for (const auto& control : editor->controls())
        EXPECT_EQ(control->painter().staging.hoverMarkers, !hover) << control->parameterIndex();
}

// The preference alone does not decide: a control takes the wheel when scrolling is on and its
// kind is 0, 6 or 13.
TEST_F(EditorCommands, ScrollingTurnedOnEnablesTheWheelOnlyOnSlidersNumbersAndKind13)
{
    KelUserPrefs& prefs = editor->preferences();
    // The command toggles, so scrolling is first brought to off. The next choice is then sure to
    // turn it on, whatever the default.
    if (prefs.scrolling.value == KelUserPrefs::Scrolling::enabled)
        choose(14);
    for (const auto& control : editor->controls())
        EXPECT_FALSE(control->wheelEnabled());
    choose(14);
    ASSERT_EQ(prefs.scrolling.value, KelUserPrefs::Scrolling::enabled);
    for (const auto& control : editor->controls())
    {
        const int kind = parameterSpec(int(control->parameterIndex())).controlKind;
        EXPECT_EQ(control->wheelEnabled(), kind == 0 || kind == 6 || kind == 13)
            << "parameter " << control->parameterIndex();
    }
}

// Both commands take the wanted state as their argument rather than toggling, so choosing 1 and
// then 0 returns to the first state.
TEST_F(EditorCommands, GranularityAndKeyEntryReachEveryControlAndTheDisplay)
{
    choose(16, 1);
    EXPECT_EQ(editor->preferences().granularity.value, KelUserPrefs::Granularity::coarse);
    EXPECT_EQ(editor->displayPanel().granularity.get(), 1);
    for (const auto& control : editor->controls())
        EXPECT_EQ(control->granularity(), 1);
    choose(16, 0);
    for (const auto& control : editor->controls())
        EXPECT_EQ(control->granularity(), 0);

    choose(12, 1);
    EXPECT_EQ(editor->preferences().doubleClickKeyEntry.value, KelUserPrefs::DoubleClickKeyEntry::doubleClick);
    // With entry on a double-click, neither the window nor its children may take the keyboard on a
    // single click, which leaves the keys with the host.
    EXPECT_FALSE(editor->getWantsKeyboardFocus());
    EXPECT_FALSE(editor->displayPanel().getMouseClickGrabsKeyboardFocus());
    EXPECT_EQ(editor->displayPanel().doubleClickKeyEntry.get(), 1);
    for (const auto& control : editor->controls())
    {
        EXPECT_EQ(control->doubleClickKeyEntry(), 1);
        EXPECT_FALSE(control->getMouseClickGrabsKeyboardFocus());
    }
    choose(12, 0);
    EXPECT_TRUE(editor->getWantsKeyboardFocus());
    EXPECT_TRUE(editor->controls()[bassGain]->getMouseClickGrabsKeyboardFocus());
}

// Clearing the flags that grant focus does not take away focus already held, so the command must
// also give it up. That can be seen only with a real peer, hence the window on the desktop.
TEST_F(EditorCommands, DoubleClickKeyEntryTakesTheFocusOutOfTheWindow)
{
    editor->addToDesktop(0);
    editor->setVisible(true);
    KelControl& gain = *editor->controls()[bassGain];
    gain.grabKeyboardFocus();
    // Some displays grant no focus, for example with no window manager running. The test is then
    // skipped, since the expectations below would hold without proving anything.
    if (!gain.hasKeyboardFocus(false))
        GTEST_SKIP() << "the display gives no keyboard focus";
    choose(12, 1);
    EXPECT_FALSE(gain.hasKeyboardFocus(false));
    // Passing true also asks the children, so no other control may have picked up the focus
    // instead.
    EXPECT_FALSE(editor->hasKeyboardFocus(true));
}

// Literal ids are used on purpose: the other tests build theirs with menuItemId, so a change to
// the packing would go unnoticed there.
TEST_F(EditorCommands, ItemIdsDecodeToTheirCommandsAndArguments)
{
    // 441 is the Spanish language item, 300 the lock item.
    KelAudioProcessorEditor::popupMenuCallback(441, editor.get(), {});
    EXPECT_EQ(editor->preferences().language.value, KelLanguage::Spanish);
    EXPECT_EQ(editor->getLanguageInEffect(), KelLanguage::Spanish);
    EXPECT_EQ(editor->displayPanel().language.get(), KelLanguage::Spanish);

    for (const auto& control : editor->controls())
        EXPECT_EQ(control->painter().staging.language, KelLanguage::Spanish) << control->parameterIndex();

    // The id says only that a lock was chosen; which parameter it concerns comes from the
    // PopupInfo.
    KelAudioProcessorEditor::popupMenuCallback(300, editor.get(), about(bassGain));
    EXPECT_TRUE(KelAudioProcessorEditor::getParameterLockStates(processor.mPluginState)[bassGain]);
}

// Korean is accepted first, so a wrongly accepted value would show as a change from it. The
// refused values include enumerators that exist but are not offered, as well as the plain number
// 40.
TEST_F(EditorCommands, ALanguageOutsideTheOfferedOnesIsIgnored)
{
    choose(23, KelLanguage::Korean);
    ASSERT_EQ(editor->preferences().language.value, KelLanguage::Korean);
    for (int language : {int(KelLanguage::Asemic), int(KelLanguage::Hebrew), int(KelLanguage::None), 40})
        choose(23, language);
    EXPECT_EQ(editor->preferences().language.value, KelLanguage::Korean);
}

TEST_F(EditorCommands, DarkModeSwitchesTheWindowsThemeAndAutoFollowsThePlatform)
{
    // The look-and-feel is reached through a shared instance, so its theme is checked beside the
    // window's own state; the two must change together.
    KelLookAndFeel& lookAndFeel = KelLookAndFeelWrapper::getInstance()->mLookAndFeel;
    choose(25, 1);
    EXPECT_EQ(editor->preferences().darkMode.value, KelUserPrefs::DarkMode::on);
    EXPECT_TRUE(editor->effectiveDark());
    EXPECT_EQ(editor->displayPanel().darkMode.get(), 1);
    EXPECT_EQ(lookAndFeel.getTheme(), 1);
    for (const auto& control : editor->controls())
        EXPECT_EQ(control->painter().staging.theme, 1) << control->parameterIndex();

    choose(25, 0);
    EXPECT_FALSE(editor->effectiveDark());
    EXPECT_EQ(editor->displayPanel().darkMode.get(), 0);
    EXPECT_EQ(lookAndFeel.getTheme(), 0);

    // Argument 2 is automatic. The panel is never given 2: it gets the resolved answer, 1 on a
    // dark platform and 0 on a light one.
    choose(25, 2);
    const bool platformDark = juce::Desktop::getInstance().isDarkModeActive();
    EXPECT_EQ(editor->effectiveDark(), platformDark);
    EXPECT_EQ(editor->displayPanel().darkMode.get(), platformDark ? 1 : 0);
    // The platform's change notice re-applies the stored mode.
    choose(25, 1);
    // Setting the preference directly bypasses the menu command, so only the notice on the next
    // line can apply it. On a light platform the panel must go from 1 to 0; on a dark one it stays
    // at 1.
    editor->preferences().darkMode.set(KelUserPrefs::DarkMode::automatic);
    editor->darkModeSettingChanged();
    EXPECT_EQ(editor->displayPanel().darkMode.get(), platformDark ? 1 : 0);
}

// The same command locks and unlocks, so two choices on Bass Gain cancel out. The final count over
// all parameters also catches a lock set on the wrong index.
TEST_F(EditorCommands, LocksToggleOnlyOnLockableParameters)
{
    choose(24, 0, about(bassGain));
    EXPECT_TRUE(KelAudioProcessorEditor::getParameterLockStates(processor.mPluginState)[bassGain]);
    EXPECT_TRUE(editor->controls()[bassGain]->painter().staging.locked);
    choose(24, 0, about(bassGain));
    EXPECT_FALSE(KelAudioProcessorEditor::getParameterLockStates(processor.mPluginState)[bassGain]);

    choose(24, 0, about(masterOnOff));
    EXPECT_FALSE(KelAudioProcessorEditor::getParameterLockStates(processor.mPluginState)[masterOnOff]);
    choose(24); // no parameter: nothing
    const auto locks = KelAudioProcessorEditor::getParameterLockStates(processor.mPluginState);
    EXPECT_EQ(std::count(locks.begin(), locks.end(), true), 0);
}

TEST_F(EditorCommands, ResetToDefaultTellsTheHostAndRecordsNoUndoStep)
{
    juce::KelAudioParameter& gain = *processor.mParameters[bassGain];
    gain.setValueNotifyingHost(plainToNormalised(bassGain, 7.0f));
    // Counted after the value was changed, so that any step recorded by that change is already
    // included and only the reset can alter the number.
    const size_t steps = processor.mUndoManager.getHistory().size();
    choose(8, 0, about(bassGain));
    EXPECT_FLOAT_EQ(value(bassGain), plainToNormalised(bassGain, parameterSpec(bassGain).defaultValue));
    EXPECT_EQ(processor.mUndoManager.getHistory().size(), steps);
}

TEST_F(EditorCommands, ResetAllLoadsTheDefaultPresetAndClearsEveryLock)
{
    choose(24, 0, about(bassGain));
    choose(24, 0, about(lowCutFreq));
    processor.mParameters[bassGain]->setValueNotifyingHost(plainToNormalised(bassGain, 7.0f));
    // The preset loads while the locks still hold, and they are cleared afterwards. Clearing them
    // first would let the load overwrite Bass Gain, and the 7 expected at the end would be lost.
    choose(3);
    const auto locks = KelAudioProcessorEditor::getParameterLockStates(processor.mPluginState);
    EXPECT_EQ(std::count(locks.begin(), locks.end(), true), 0);
    for (const auto& control : editor->controls())
        EXPECT_FALSE(control->painter().staging.locked);
    // The load itself kept the locked parameter's value.
    EXPECT_FLOAT_EQ(value(bassGain), plainToNormalised(bassGain, 7.0f));
}

TEST_F(EditorCommands, ManualCommandsOpenTheManualAtTheParametersAnchor)
{
    const juce::String manual = productConstants.manualUrl;
    // A parameter adds its anchor to the manual's address, while command 27 opens the address
    // alone. Four choices follow but only three addresses are expected, because the last has
    // nothing to point at.
    choose(9, 0, about(lowCutFreq));
    choose(27);
    PopupInfo element;
    element.displayElement = 0;
    choose(9, 0, element);
    choose(9); // neither parameter nor element: nothing
    // Every display element's anchor is empty; the address keeps no bare "#".
    const std::vector<juce::String> expected{manual + "#LowCutFreq", manual, manual};
    EXPECT_EQ(desktop.opened, expected);
}

// A round trip: copy the address at 6, move the gain to -3, paste, and the gain must be back at 6.
// The recorder holds the clipboard between the two commands.
TEST_F(EditorCommands, PresetUrlCommandsGoThroughTheClipboard)
{
    processor.mParameters[bassGain]->setValueNotifyingHost(plainToNormalised(bassGain, 6.0f));
    choose(1);
    const juce::String url = desktop.clipboard;
    EXPECT_TRUE(url.startsWith(productConstants.pageUrl)) << url;

    processor.mParameters[bassGain]->setValueNotifyingHost(plainToNormalised(bassGain, -3.0f));
    // Taken after the move to -3, so the one extra step expected below belongs to the paste alone.
    const size_t steps = processor.mUndoManager.getHistory().size();
    choose(2);
    EXPECT_FLOAT_EQ(value(bassGain), plainToNormalised(bassGain, 6.0f));
    EXPECT_EQ(processor.mUndoManager.getHistory().size(), steps + 1) << "a paste is one undo step";
}

// Copying is called directly because item id 26 has no action in the callback. The clipboard is
// emptied in between, so any text found after the choice could only have come from that id.
TEST_F(EditorCommands, TheDiagnosticsItemCopiesTheFullReportAndItsIdRunsNothing)
{
    editor->copyDiagnosticsToClipboard();
    EXPECT_TRUE(desktop.clipboard.contains(getPresetUrl(processor))) << desktop.clipboard;
    desktop.clipboard = {};
    choose(26);
    EXPECT_TRUE(desktop.clipboard.isEmpty());
}

TEST_F(EditorCommands, ClearingMappingsRemovesThemFromTheSavedMapAndTheWindowsCopy)
{
    processor.setMidiMap({{{midiController, 74}, 5u}, {{midiController, 75}, 6u}, {{midiNote, 60}, 7u}});
    // Keys are a kind together with a number. Controller 74 and note 60 are removed, controller 75
    // stays, and note 61, which was never mapped, must be passed over without harm.
    editor->midiClearAction()({{midiController, 74}, {midiNote, 60}, {midiNote, 61}});
    const MidiMap expected{{{midiController, 75}, 6u}};
    EXPECT_EQ(processor.getMidiMap(), expected);
    // The window keeps its own copy of the map, which must follow the processor's or the two would
    // disagree about what is mapped.
    EXPECT_EQ(editor->midiMapCopy(), expected);
}

TEST_F(EditorCommands, MidiLearnWindowSizeAndStartUpPreferences)
{
    choose(29);
    EXPECT_TRUE(editor->isMidiLearnOn());
    choose(29);
    EXPECT_FALSE(editor->isMidiLearnOn());

    choose(20); // 120 %
    EXPECT_EQ(editor->preferences().uiScale.value, 120);
    // The width at 120 % depends on whether the advanced pane is open, so both cases have an
    // expected value.
    EXPECT_EQ(editor->getWidth(), editor->isAdvancedPaneOpen() ? 866 : 662);

    choose(11, 1);
    // Read through a new preferences object, because these two choices are checked in the store
    // and not in the open window.
    EXPECT_EQ(KelUserPrefs().alwaysOpenAdvPane.value, KelUserPrefs::AlwaysOpenAdvPane::openInNewInstances);
    choose(28, 0);
    EXPECT_EQ(KelUserPrefs().gpuAcceleration.value, KelUserPrefs::GPUAcceleration::reduced);
}

TEST_F(EditorCommands, AClosingMenuLeavesHoverMarksOnlyUnderThePointer)
{
    KelControl& gain = *editor->controls()[bassGain];
    KelControl& mix = *editor->controls()[masterMix];
    // Both controls are marked as hovered by handing them mouseEnter directly, with no exit to
    // follow. That is the state a control is left in when an open menu swallows the pointer's
    // departure.
    for (KelControl* control : {&gain, &mix})
    {
        control->setLanguage(0, 0, true);
        control->mouseEnter(juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {5.0f, 5.0f}, {}, 0.0f,
                                             0.0f, 0.0f, 0.0f, 0.0f, control, control, juce::Time(), {5.0f, 5.0f},
                                             juce::Time(), 0, false));
        ASSERT_TRUE(control->painter().staging.hovered);
    }
    // The menu about Bass Gain closes with the pointer over Master Mix.
    juce::Desktop::setMousePosition(mix.getScreenBounds().getCentre());
    // The pointer's move may not be reported at once, so the message loop runs until the position
    // reads back inside Master Mix. Choosing earlier would test the old position.
    ASSERT_TRUE(mrvtest::dispatchUntil(
        [&] { return mix.getScreenBounds().contains(juce::Desktop::getMousePosition()); }));
    // The info names Bass Gain while the pointer is over Master Mix, so the marks must follow the
    // pointer's place and not the menu's subject.
    choose(0, 0, about(bassGain));
    EXPECT_FALSE(gain.painter().staging.hovered) << "the pointer left it while the menu was open";
    EXPECT_TRUE(mix.painter().staging.hovered) << "the control under the pointer keeps its marks";
}

TEST_F(EditorCommands, MidiLearnPulsesItsButtonAndKeepsHqFromTakingTheFocus)
{
    ControlAnimation& pulse = editor->bannerToolbar().buttons.at(TaskButton::midiLearn)->painter().pulse();
    KelControl& lowCutFrequency = *editor->controls()[lowCutFreq];
    // Kept from before learning starts, to show both that the cursor changes and that exactly this
    // one comes back.
    const juce::MouseCursor numberCursor = lowCutFrequency.getMouseCursor();

    choose(29);
    EXPECT_TRUE(pulse.active.load()) << "the MIDI Learn button pulses while learning";
    EXPECT_EQ(pulse.progress.load(), 0.0f);
    EXPECT_FALSE(pulse.finishNow.load());
    for (const auto& control : editor->controls())
    {
        EXPECT_TRUE(control->midiLearnArmed());
        // While learning, a click on any control but the HQ one still takes the focus; once
        // learning is off, HQ does so again.
        EXPECT_EQ(control->getMouseClickGrabsKeyboardFocus(), control->parameterIndex() != hqMode)
            << "parameter " << control->parameterIndex();
    }
    EXPECT_EQ(lowCutFrequency.getMouseCursor(), lowCutFrequency.getParentComponent()->getMouseCursor())
        << "a number control shows its parent's cursor while learning";
    EXPECT_NE(lowCutFrequency.getMouseCursor(), numberCursor);

    choose(29);
    // Switching off only asks for the end; the pulse stays active until the next advance, which is
    // run by hand below.
    EXPECT_TRUE(pulse.finishNow.load()) << "the pulse ends at the painter's next frame";
    pulse.advance();
    EXPECT_FALSE(pulse.active.load());
    for (const auto& control : editor->controls())
        EXPECT_TRUE(control->getMouseClickGrabsKeyboardFocus()) << "parameter " << control->parameterIndex();
    EXPECT_EQ(lowCutFrequency.getMouseCursor(), numberCursor) << "and its resize cursor again after";

    // With keyboard entry on a double-click no click takes the focus, learning or not.
    choose(12, 1);
    // Learning sets click focus per control, so switching it on must not hand back what the
    // double-click preference took away.
    choose(29);
    for (const auto& control : editor->controls())
        EXPECT_FALSE(control->getMouseClickGrabsKeyboardFocus()) << "parameter " << control->parameterIndex();
    choose(29);
}

// The painter's frames are run by hand here: the window is not on the desktop.
TEST_F(EditorCommands, TheMidiLearnPulseEndsFullyOpaqueAndRestartsWhenSwitchedOnAgain)
{
    KelTextButton& button = *editor->bannerToolbar().buttons.at(TaskButton::midiLearn);
    ControlAnimation& pulse = button.painter().pulse();
    // One painter frame: the pulse moves on first, then the button is refreshed, so the opacity
    // read below belongs to the new position.
    const auto frame = [&] {
        pulse.advance();
        button.refresh(false);
    };
    const auto shownOpacity = [&] { return button.painter().data.read()->pulseOpacity; };

    choose(29);
    for (int i = 0; i < 20; ++i)
        frame();
    ASSERT_LT(shownOpacity(), 0.9f) << "a third into the pulse the button is dim";
    choose(29);
    // A single frame must be enough to end the pulse, even from the dim middle of it, and must
    // leave no dimmed opacity behind.
    frame();
    EXPECT_FALSE(pulse.active.load());
    EXPECT_EQ(shownOpacity(), 1.0f) << "the pulse ends with the button fully opaque";
    choose(25, 1); // a theme change builds the button again
    frame();
    EXPECT_EQ(shownOpacity(), 1.0f);

    // Off and on again within one frame: the end asked for is dropped and the pulse runs on.
    choose(29);
    for (int i = 0; i < 20; ++i)
        frame();
    // Off and on with no advance in between, so the request to finish is still waiting when
    // learning starts again.
    choose(29);
    choose(29);
    button.refresh(false);
    // Had the request survived, the first of these frames would have stopped the pulse, as it did
    // earlier; the second shows that it keeps running.
    frame();
    frame();
    EXPECT_TRUE(pulse.active.load()) << "learning again, the button pulses";
    EXPECT_LT(shownOpacity(), 1.0f);
    choose(29);
}

// At 120 % the neighbours are 1.4x and 1.0x. Changing the theme builds the buttons again, and
// their tooltips must still come from the current size.
TEST_F(EditorCommands, ZoomTooltipsNameTheNeighbouringSizesAfterAThemeChange)
{
    KelTextButton& larger = *editor->bannerToolbar().buttons.at(TaskButton::zoomIn);
    KelTextButton& smaller = *editor->bannerToolbar().buttons.at(TaskButton::zoomOut);
    choose(20); // 120 %
    ASSERT_EQ(larger.storedTooltip, "Zoom: 1.4x");
    for (int theme : {1, 0})
    {
        choose(25, theme);
        EXPECT_EQ(larger.storedTooltip, "Zoom: 1.4x") << "theme " << theme;
        EXPECT_EQ(smaller.storedTooltip, "Zoom: 1.0x") << "theme " << theme;
    }
}

TEST_F(EditorCommands, AWindowOpenedWithDoubleClickKeyEntryTakesNoFocusOnAClick)
{
    // SetUp has already opened a window under the old preference. It is closed before the store
    // changes, so only the window opened afterwards is judged, and it must apply the preference
    // while being built.
    editor.reset();
    KelUserPrefs().doubleClickKeyEntry.set(KelUserPrefs::DoubleClickKeyEntry::doubleClick);
    editor = openEditor();
    for (const auto& control : editor->controls())
        EXPECT_FALSE(control->getMouseClickGrabsKeyboardFocus()) << "parameter " << control->parameterIndex();
    EXPECT_FALSE(editor->getWantsKeyboardFocus());
}

// What the user preferences set in a window, as one text to compare.
std::string preferenceState(KelAudioProcessorEditor& editor)
{
    KelSketchPublic& panel = editor.displayPanel();
    // The comparison below sees only what is written here, so a new window setting driven by a
    // preference needs its own entry in this text.
    std::ostringstream text;
    text << "window keys " << editor.getWantsKeyboardFocus() << ", panel: metering " << panel.meteringEnabled.get()
         << " language " << panel.language.get() << " dark " << panel.darkMode.get() << " granularity "
         << panel.granularity.get() << " key entry " << panel.doubleClickKeyEntry.get() << " click focus "
         << panel.getMouseClickGrabsKeyboardFocus() << "\n";
    for (const auto& control : editor.controls())
    {
        const KelControlPainter::Data& look = control->painter().staging;
        text << "control " << control->parameterIndex() << ": tooltips " << control->tooltipsEnabled() << " wheel "
             << control->wheelEnabled() << " granularity " << control->granularity() << " key entry "
             << control->doubleClickKeyEntry() << " click focus " << control->getMouseClickGrabsKeyboardFocus()
             << " language " << look.language << " theme " << look.theme << " hover " << look.hoverMarkers << "\n";
    }
    // The two toolbars are cast to their common base because the braced list needs a single
    // pointer type.
    for (juce::KelToolbar* toolbar : {static_cast<juce::KelToolbar*>(&editor.mainToolbar()),
                                      static_cast<juce::KelToolbar*>(&editor.bannerToolbar())})
        for (auto& [id, button] : toolbar->buttons)
            text << "toolbar button " << id << " tooltips " << button->tooltipsEnabled << "\n";
    for (auto& [id, button] : editor.taskButtons().buttons)
        text << "task button " << id << " tooltips " << button->tooltipsEnabled << "\n";
    text << "dismiss tooltips " << editor.modalViewer().dismissButton->tooltipsEnabled << "\n";
    return text.str();
}

// Applying a choice to an open window and applying it while opening one must end in the same
// state. Each case compares the two through preferenceState.
TEST_F(EditorCommands, AWindowOpenedWithAStoredPreferenceShowsWhatChoosingItGave)
{
    struct Case
    {
        const char* name;
        int command;
        int argument;
    };
    const Case cases[] = {
        {"metering", 13, 0},
        {"scrolling", 14, 0},
        {"tooltips", 15, 0},
        {"hover markers", 17, 0},
        {"coarse steps", 16, 1},
        {"double-click key entry", 12, 1},
        {"language", 23, KelLanguage::Spanish},
        {"dark mode", 25, 1},
    };
    // Preferences are not put back between cases: each starts from a window opened with all the
    // earlier choices, so later cases also check them in combination.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string before = preferenceState(*editor);
        choose(c.command, c.argument);
        const std::string chosen = preferenceState(*editor);
        EXPECT_NE(chosen, before) << "the choice changes the window";
        // The old window is destroyed before the new one is built; a plain assignment would build
        // the new one first and have both alive for a moment.
        editor.reset();
        editor = openEditor();
        EXPECT_EQ(preferenceState(*editor), chosen);
    }
}

TEST_F(EditorCommands, TheLanguageTagComesFromTheProcessor)
{
    struct Case
    {
        const char* tag;
        int preference;
        int inEffect;
    };
    // With no language chosen, the tag decides: ja-JP gives 2. Hebrew is not an offered language,
    // so "he" falls back to 0. The last row keeps ja-JP but chooses 6, and 6 wins.
    const Case cases[] = {
        {"ja-JP", KelLanguage::None, 2},
        {"zh-TW", KelLanguage::None, 8},
        {"he", KelLanguage::None, 0},
        {"fr", KelLanguage::None, 4},
        {"ja-JP", 6, 6}, // a chosen language wins over the tag
    };
    for (const Case& c : cases)
    {
        processor.setHostLanguageTag(c.tag);
        // Set without a menu command or a new window, so the language in effect has to be worked
        // out from the tag and preference at the time of the call.
        editor->preferences().language.set(KelLanguage::Language(c.preference));
        EXPECT_EQ(editor->getLanguageInEffect(), c.inEffect) << c.tag << " " << c.preference;
    }
}

TEST_F(EditorCommands, ResetToTheLastPresetWithAnUnknownIdentifierDoesNothing)
{
    processor.mPluginState.setLastPresetRecorded("no-such-preset");
    processor.mParameters[bassGain]->setValueNotifyingHost(plainToNormalised(bassGain, 4.0f));
    // The history is counted just before the command, so a failed lookup that still recorded an
    // empty undo step would be noticed.
    const size_t steps = processor.mUndoManager.getHistory().size();
    choose(5);
    EXPECT_FLOAT_EQ(value(bassGain), plainToNormalised(bassGain, 4.0f));
    EXPECT_EQ(processor.mUndoManager.getHistory().size(), steps);
}
} // namespace
