// The window's menu commands: the one callback every popup menu ends in, the
// command table it runs, and the preference-changing operations behind it
// (language, theme, granularity, key entry, locks, reset of all parameters).
#include "KelAudioProcessorEditor.h"

#include "CallbackBoundary.h"
#include "DesktopActions.h"
#include "EditorInputRules.h"
#include "KelDiagnostic.h"
#include "MenuItemId.h"
#include "PresetReset.h"
#include "PresetUrlPaste.h"

#include <KelPopupMenu.h>
#include <ParameterTable.h>
#include <ProductConstants.h>

#include <algorithm>

namespace
{
bool isAvailableLanguage(int language)
{
    return std::find(availableLanguages.begin(), availableLanguages.end(), language) != availableLanguages.end();
}
} // namespace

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
    // Arguments outside a command's values (never made by the window's own
    // menus) do nothing rather than store a value the preferences would repair.
    const bool binary = argument == 0 || argument == 1;
    switch (command)
    {
    case 1: DesktopActions::current().copyToClipboard(getPresetUrl(*mProcessor)); break;
    case 2: applyPresetUrl(*mProcessor, DesktopActions::current().clipboardText()); break;
    case 3: resetAllToDefaults(); break;
    case 5: resetToLastPreset(*mPresetController); break;
    case 6: setModalState(presetDialog, true, {true, {{0, 0}}}); break;
    // The update dialog is about the store's last preset.
    case 7: setModalState(presetDialog, true, {true, {{0, 1}, {3, mPresetController->getLastPresetId()}}}); break;
    case 8: resetParametersToDefault(info); break;
    case 9: openManualAt(info); break;
    case 11:
        if (binary)
            mPrefs.alwaysOpenAdvPane.set(KelUserPrefs::AlwaysOpenAdvPane(argument));
        break;
    case 12:
        if (binary)
            setKeyEntryMode(argument);
        break;
    case 13: toggleMetering(); break;
    case 14: toggleScrolling(); break;
    case 15: toggleTooltips(); break;
    case 16:
        if (binary)
            setGranularity(argument);
        break;
    case 17: toggleHoverMarkers(); break;
    case 18: setWindowScale(80); break;
    case 19: setWindowScale(100); break;
    case 20: setWindowScale(120); break;
    case 21: setWindowScale(140); break;
    case 22: setWindowScale(200); break;
    case 23:
        if (isAvailableLanguage(argument))
            setLanguage(argument);
        break;
    case 24:
        if (info.displayElement.isValid())
            for (int32_t index : getDisplayElement(info.displayElement.get()).sketchControlParameters)
                toggleParameterLock(index);
        else if (info.parameter.isValid())
            toggleParameterLock(info.parameter.get());
        break;
    case 25:
        if (argument >= 0 && argument <= 2)
            setDarkMode(argument);
        break;
    case 27: DesktopActions::current().openInBrowser(juce::URL(productConstants.manualUrl)); break;
    case 28:
        if (binary)
            mPrefs.gpuAcceleration.set(KelUserPrefs::GPUAcceleration(argument));
        break;
    case 29: toggleMidiLearn(); break;
    default: break;
    }
}

void KelAudioProcessorEditor::resetParametersToDefault(const PopupInfo& info)
{
    std::vector<int32_t> indices;
    if (info.displayElement.isValid())
        indices = getDisplayElement(info.displayElement.get()).sketchControlParameters;
    else if (info.parameter.isValid())
        indices.push_back(info.parameter.get());
    // No gesture: the host takes the value at once and no undo step is made.
    for (int32_t index : indices)
    {
        juce::KelAudioParameter* parameter = mProcessor->mParameters.at(size_t(index));
        const float normalised = parameter->normalisedFromPlain(parameterSpec(index).defaultValue);
        parameter->setValue(normalised);
        parameter->sendValueChangedMessageToListeners(normalised);
    }
}

void KelAudioProcessorEditor::openManualAt(const PopupInfo& info)
{
    juce::String address = productConstants.manualUrl;
    if (info.displayElement.isValid())
    {
        // The element's manual anchor.
        const DisplayElementSpec element = getDisplayElement(info.displayElement.get());
        if (element.auxText == nullptr)
            return;
        address << "#" << element.auxText;
    }
    else if (info.parameter.isValid())
        address << "#" << parameterSpec(info.parameter.get()).compactName;
    else
        return;
    DesktopActions::current().openInBrowser(juce::URL(address));
}

void KelAudioProcessorEditor::toggleMetering()
{
    const bool on = mPrefs.metering.value != KelUserPrefs::Metering::enabled;
    mPrefs.metering.set(on ? KelUserPrefs::Metering::enabled : KelUserPrefs::Metering::disabled);
    mDisplayPanel->meteringEnabled.set(on);
}

void KelAudioProcessorEditor::toggleScrolling()
{
    const bool on = mPrefs.scrolling.value != KelUserPrefs::Scrolling::enabled;
    mPrefs.scrolling.set(on ? KelUserPrefs::Scrolling::enabled : KelUserPrefs::Scrolling::disabled);
    for (const auto& control : mControls)
        control->mWheelEnabled = on && takesWheel(control->traits());
}

void KelAudioProcessorEditor::toggleTooltips()
{
    const bool on = mPrefs.tooltips.value != KelUserPrefs::Tooltips::enabled;
    mPrefs.tooltips.set(on ? KelUserPrefs::Tooltips::enabled : KelUserPrefs::Tooltips::disabled);
    applyTooltipsEnabled(on);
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

void KelAudioProcessorEditor::toggleHoverMarkers()
{
    const bool on = mPrefs.hoverMarkers.value != KelUserPrefs::HoverMarkers::enabled;
    mPrefs.hoverMarkers.set(on ? KelUserPrefs::HoverMarkers::enabled : KelUserPrefs::HoverMarkers::disabled);
    restyleControls();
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
