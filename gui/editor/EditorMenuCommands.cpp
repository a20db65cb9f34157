// The window's menu commands: the one callback every popup menu ends in, which
// hands the command to the table (MenuCommands.h), and the window's
// preference-changing operations (language, theme, granularity, key entry,
// tooltips, locks, reset of all parameters).
#include "KelAudioProcessorEditor.h"

#include "CallbackBoundary.h"
#include "EditorInputRules.h"
#include "KelDiagnostic.h"
#include "MenuItemId.h"

#include <KelPopupMenu.h>
#include <ParameterTable.h>

void KelAudioProcessorEditor::popupMenuCallback(int result, KelAudioProcessorEditor* editor, PopupInfo info)
{
    if (editor == nullptr)
        return;
    runAtCallbackBoundary([&] {
        // Building the diagnostics item started the meters; every menu stops them.
        KelDiagnostic::switchMetersOff(editor->mAudioLoad.get(), editor->mRenderLoad.get());
        editor->setPopupMenuShowing(false);
        editor->mBannerToolbar->resetMenuButtons();
        if (info.component != nullptr)
            info.component->resetHover();
        // While the menu held the pointer no control heard it leave: one the
        // pointer is not over now drops its hover marks.
        const juce::Point<int> pointer = juce::Desktop::getMousePosition();
        for (const auto& control : editor->mControls)
            if (!control->getScreenBounds().contains(pointer))
                control->resetHover();
        KelPopupMenu::regainWindowFocus(*editor);
        if (const auto choice = decodeMenuItemId(result))
            editor->runMenuCommand(choice->command, choice->argument, info);
    });
}

void KelAudioProcessorEditor::runMenuCommand(int command, int argument, const PopupInfo& info)
{
    mMenuCommands.run(command, argument, info);
}

void KelAudioProcessorEditor::applyTooltipsEnabled(bool on)
{
    for (const auto& control : mControls)
        control->mTooltipsEnabled = on;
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

void KelAudioProcessorEditor::restyleControls()
{
    const int32_t language = getLanguageInEffect();
    const int32_t theme = effectiveDark() ? 1 : 0;
    const bool hoverMarkers = mPrefs.hoverMarkers.value == KelUserPrefs::HoverMarkers::enabled;
    for (const auto& control : mControls)
        control->setLanguage(language, theme, hoverMarkers);
}

void KelAudioProcessorEditor::setLanguage(int language)
{
    mPrefs.language.set(KelLanguage::Language(language));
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

void KelAudioProcessorEditor::setDarkMode(int mode)
{
    mPrefs.darkMode.set(KelUserPrefs::DarkMode(mode));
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

void KelAudioProcessorEditor::setGranularity(int value)
{
    mPrefs.granularity.set(KelUserPrefs::Granularity(value));
    for (const auto& control : mControls)
        control->mCoarse = value == 1 ? 1 : 0;
    mDisplayPanel->granularity.set(value);
}

void KelAudioProcessorEditor::setKeyEntryMode(int value)
{
    mPrefs.doubleClickKeyEntry.set(KelUserPrefs::DoubleClickKeyEntry(value));
    const bool doubleClick = value == 1;
    juce::Component* focused = juce::Component::getCurrentlyFocusedComponent();
    if (doubleClick && focused != nullptr && (focused == this || isParentOf(focused)))
        focused->giveAwayKeyboardFocus();
    setWantsKeyboardFocus(!doubleClick);
    for (const auto& control : mControls)
    {
        control->mDoubleClickKeyEntry = value;
        control->setMouseClickGrabsKeyboardFocus(
            controlTakesFocusOnClick(value, control->mMidiLearnArmed, control->parameterIndex()));
    }
    mDisplayPanel->doubleClickKeyEntry.set(value);
    mDisplayPanel->setMouseClickGrabsKeyboardFocus(!doubleClick);
}

void KelAudioProcessorEditor::toggleParameterLock(int index)
{
    const KelControl& control = *mControls.at(size_t(index));
    if (index == 0 || control.traits().momentary)
        return;
    std::array<bool, numParameters> locks = getParameterLockStates(mProcessor->mPluginState);
    locks.at(size_t(index)) = !locks.at(size_t(index));
    mProcessor->mPluginState.setParameterLockStates(locks);
    setParameterLockStates(getParameterLockStates(mProcessor->mPluginState));
}

void KelAudioProcessorEditor::resetAllToDefaults()
{
    mPresetController->loadPreset(mPresetController->defaultIndex, true, true);
    mProcessor->mPluginState.setParameterLockStates({});
    setParameterLockStates(getParameterLockStates(mProcessor->mPluginState));
}

bool KelAudioProcessorEditor::setWindowScale(float percent)
{
    const int rounded = roundWindowPercent(percent);
    if (!applyWindowScale(mAdvancedPaneOpen, windowScaleForPercent(rounded)))
        return false;
    mPrefs.uiScale.set(rounded);
    mLookAndFeel->mLookAndFeel.mScalePercent = rounded;
    return true;
}

void KelAudioProcessorEditor::applyFixedWindowScale(float scale, int percent)
{
    if (!applyWindowScale(mAdvancedPaneOpen, scale))
        return;
    mPrefs.uiScale.set(percent);
    mLookAndFeel->mLookAndFeel.mScalePercent = percent;
}
