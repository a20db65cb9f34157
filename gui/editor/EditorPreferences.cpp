// The user preferences the window shows: one function per preference brings
// every part of the window that depends on it to the stored value. The window
// runs each once when it is built and again whenever the preference changes,
// so both paths give the same result. Message thread.
#include "KelAudioProcessorEditor.h"

#include "EditorInputRules.h"

void KelAudioProcessorEditor::applyPreferences()
{
    // The language, theme and hover steps all end in restyleControls, which reads the three values
    // afresh, so their order among themselves does not affect the controls.
    applyLanguagePreference();
    applyDarkModePreference();
    applyHoverMarkersPreference();
    applyMeteringPreference();
    applyScrollingPreference();
    applyTooltipsPreference();
    applyGranularityPreference();
    applyKeyEntryPreference();
}

void KelAudioProcessorEditor::applyLanguagePreference()
{
    const int32_t inEffect = getLanguageInEffect();
    mWindow.displayPanel().language.set(inEffect);
    for (KelLayoutComponent* pane : {&mWindow.basicBackground(), &mWindow.advancedBackground()})
    {
        pane->dataMover.write()->language = inEffect;
        pane->repaint();
    }
    mWindow.hudControl().loadDrawings(inEffect);
    mWindow.presetView().setLanguage(inEffect);
    restyleControls();
    // The renderer reuses its own image of the panes while size and scale stay the same, so
    // repainting the pane components alone would leave the old language in the window.
    mRenderer.repaintPaneBackgrounds();
}

void KelAudioProcessorEditor::applyDarkModePreference()
{
    const int32_t theme = effectiveDark() ? 1 : 0;
    mWindow.displayPanel().darkMode.set(theme);
    for (KelLayoutComponent* pane : {&mWindow.basicBackground(), &mWindow.advancedBackground()})
    {
        pane->dataMover.write()->theme = theme;
        pane->repaint();
    }
    mLookAndFeel->mLookAndFeel.setTheme(theme);
    // Tells this component and its children that the look has changed. It has to follow setTheme,
    // or they would pick up the colours of the old theme.
    sendLookAndFeelChange();
    restyleControls();
    mRenderer.repaintPaneBackgrounds();
}

void KelAudioProcessorEditor::applyHoverMarkersPreference() { restyleControls(); }

void KelAudioProcessorEditor::restyleControls()
{
    // setLanguage takes language, theme and hover markers together, so a change to one of them
    // must pass the current values of the other two as well.
    const int32_t language = getLanguageInEffect();
    const int32_t theme = effectiveDark() ? 1 : 0;
    const bool hoverMarkers = mPrefs.hoverMarkers.value == KelUserPrefs::HoverMarkers::enabled;
    for (const auto& control : mWindow.controls())
        control->setLanguage(language, theme, hoverMarkers);
}

void KelAudioProcessorEditor::applyMeteringPreference()
{
    mWindow.displayPanel().meteringEnabled.set(mPrefs.metering.value == KelUserPrefs::Metering::enabled);
}

void KelAudioProcessorEditor::applyScrollingPreference()
{
    const bool on = mPrefs.scrolling.value == KelUserPrefs::Scrolling::enabled;
    // The update changes this one field and leaves the other control settings as they are.
    mWindow.controlSettings().update([on](ControlSettings& settings) { settings.wheelEnabled = on; });
}

void KelAudioProcessorEditor::applyTooltipsPreference()
{
    const bool on = mPrefs.tooltips.value == KelUserPrefs::Tooltips::enabled;
    mWindow.controlSettings().update([on](ControlSettings& settings) { settings.tooltipsEnabled = on; });
    // The buttons do not read the control settings but carry a flag of their own, so each group is
    // set separately. A new group of buttons needs its own loop here.
    for (const auto& button : mWindow.hudControl().buttons())
        button->tooltipsEnabled = on;
    for (auto& [id, button] : mWindow.taskButtons().buttons)
        button->tooltipsEnabled = on;
    for (auto& [id, button] : mWindow.mainToolbar().buttons)
        button->tooltipsEnabled = on;
    for (auto& [id, button] : mWindow.bannerToolbar().buttons)
        button->tooltipsEnabled = on;
    mWindow.modalViewer().dismissButton->tooltipsEnabled = on;
}

void KelAudioProcessorEditor::applyGranularityPreference()
{
    const int32_t value = int32_t(mPrefs.granularity.value);
    mWindow.controlSettings().update([value](ControlSettings& settings) { settings.granularity = value; });
    // The display keeps its own copy of the value, which must match the one the controls were just
    // given.
    mWindow.displayPanel().granularity.set(value);
}

void KelAudioProcessorEditor::applyKeyEntryPreference()
{
    const int32_t value = int32_t(mPrefs.doubleClickKeyEntry.value);
    const bool doubleClick = value == 1;
    // Under double-click entry nothing in the window keeps the keys.
    juce::Component* focused = juce::Component::getCurrentlyFocusedComponent();
    // isParentOf covers children at any depth. Focus held outside this window is left where it is.
    if (doubleClick && focused != nullptr && (focused == this || isParentOf(focused)))
        focused->giveAwayKeyboardFocus();
    setWantsKeyboardFocus(!doubleClick);
    mWindow.controlSettings().update([value](ControlSettings& settings) { settings.doubleClickKeyEntry = value; });
    // The click rule depends on MIDI learn as well as on the preference: while learn is armed,
    // parameter 19 takes no focus and the others still do. The result is stored in each control,
    // so it has to be worked out again when learn is switched.
    const bool midiLearnArmed = mWindow.controlSettings().current()->midiLearnArmed;
    for (const auto& control : mWindow.controls())
        control->setMouseClickGrabsKeyboardFocus(
            controlTakesFocusOnClick(value, midiLearnArmed, control->parameterIndex()));
    mWindow.displayPanel().doubleClickKeyEntry.set(value);
    // The display has no parameter index to test, so its click focus follows the preference alone.
    mWindow.displayPanel().setMouseClickGrabsKeyboardFocus(!doubleClick);
}
