// The user preferences the window shows: one function per preference brings
// every part of the window that depends on it to the stored value. The window
// runs each once when it is built and again whenever the preference changes,
// so both paths give the same result. Message thread.
#include "KelAudioProcessorEditor.h"

#include "EditorInputRules.h"

void KelAudioProcessorEditor::applyPreferences()
{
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
    mDisplayPanel->language.set(inEffect);
    for (KelLayoutComponent* pane : {&mBasicBackground, &mAdvancedBackground})
    {
        pane->dataMover.write()->language = inEffect;
        pane->repaint();
    }
    mHUDControl->loadDrawings(inEffect);
    mPresetView->setLanguage(inEffect);
    restyleControls();
    mRenderer.repaintPaneBackgrounds();
}

void KelAudioProcessorEditor::applyDarkModePreference()
{
    const int32_t theme = effectiveDark() ? 1 : 0;
    mDisplayPanel->darkMode.set(theme);
    for (KelLayoutComponent* pane : {&mBasicBackground, &mAdvancedBackground})
    {
        pane->dataMover.write()->theme = theme;
        pane->repaint();
    }
    mLookAndFeel->mLookAndFeel.setTheme(theme);
    sendLookAndFeelChange();
    restyleControls();
    mRenderer.repaintPaneBackgrounds();
}

void KelAudioProcessorEditor::applyHoverMarkersPreference() { restyleControls(); }

void KelAudioProcessorEditor::restyleControls()
{
    const int32_t language = getLanguageInEffect();
    const int32_t theme = effectiveDark() ? 1 : 0;
    const bool hoverMarkers = mPrefs.hoverMarkers.value == KelUserPrefs::HoverMarkers::enabled;
    for (const auto& control : mControls)
        control->setLanguage(language, theme, hoverMarkers);
}

void KelAudioProcessorEditor::applyMeteringPreference()
{
    mDisplayPanel->meteringEnabled.set(mPrefs.metering.value == KelUserPrefs::Metering::enabled);
}

void KelAudioProcessorEditor::applyScrollingPreference()
{
    const bool on = mPrefs.scrolling.value == KelUserPrefs::Scrolling::enabled;
    mControlSettings->update([on](ControlSettings& settings) { settings.wheelEnabled = on; });
}

void KelAudioProcessorEditor::applyTooltipsPreference()
{
    const bool on = mPrefs.tooltips.value == KelUserPrefs::Tooltips::enabled;
    mControlSettings->update([on](ControlSettings& settings) { settings.tooltipsEnabled = on; });
    for (const auto& button : mHUDControl->buttons())
        button->tooltipsEnabled = on;
    for (auto& [id, button] : mTaskButtons->buttons)
        button->tooltipsEnabled = on;
    for (auto& [id, button] : mMainToolbar->buttons)
        button->tooltipsEnabled = on;
    for (auto& [id, button] : mBannerToolbar->buttons)
        button->tooltipsEnabled = on;
    mModalViewer->dismissButton->tooltipsEnabled = on;
}

void KelAudioProcessorEditor::applyGranularityPreference()
{
    const int32_t value = int32_t(mPrefs.granularity.value);
    mControlSettings->update([value](ControlSettings& settings) { settings.granularity = value; });
    mDisplayPanel->granularity.set(value);
}

void KelAudioProcessorEditor::applyKeyEntryPreference()
{
    const int32_t value = int32_t(mPrefs.doubleClickKeyEntry.value);
    const bool doubleClick = value == 1;
    // Under double-click entry nothing in the window keeps the keys.
    juce::Component* focused = juce::Component::getCurrentlyFocusedComponent();
    if (doubleClick && focused != nullptr && (focused == this || isParentOf(focused)))
        focused->giveAwayKeyboardFocus();
    setWantsKeyboardFocus(!doubleClick);
    mControlSettings->update([value](ControlSettings& settings) { settings.doubleClickKeyEntry = value; });
    const bool midiLearnArmed = mControlSettings->current()->midiLearnArmed;
    for (const auto& control : mControls)
        control->setMouseClickGrabsKeyboardFocus(
            controlTakesFocusOnClick(value, midiLearnArmed, control->parameterIndex()));
    mDisplayPanel->doubleClickKeyEntry.set(value);
    mDisplayPanel->setMouseClickGrabsKeyboardFocus(!doubleClick);
}
