// Showing the window's menus: the context menu about a parameter, the banner
// toolbar's menus below their buttons, and the MIDI-map removal their items run.
#include "KelAudioProcessorEditor.h"

#include "DesktopActions.h"
#include "DiagnosticInfo.h"
#include "KelDiagnostic.h"
#include "MidiMapKeys.h"
#include "ParameterMenu.h"
#include "PresetUrlPaste.h"
#include "SettingsMenus.h"

#include <GuiStaticTables.h>
#include <ProductConstants.h>

void KelAudioProcessorEditor::showMenuAt(juce::Point<int> position, juce::PopupMenu& menu)
{
    // Set before the menu is shown because showMenuAsync returns at once; popupMenuCallback clears
    // it again when the menu ends.
    setPopupMenuShowing(true);
    // forComponent passes a null editor if the window is deleted while the menu is open, which
    // popupMenuCallback checks first. The empty PopupInfo means there is no component whose hover
    // needs resetting.
    menu.showMenuAsync(windowMenuOptions(mWindow.menuAnchor(), position, false),
                       juce::ModalCallbackFunction::forComponent(&popupMenuCallback, this, PopupInfo{}));
}

void KelAudioProcessorEditor::showParameterMenu(juce::Point<int> position, juce::Component* eventComponent,
                                                juce::Rectangle<int> anchor)
{
    const MenuTarget target = findMenuTarget(mWindow.controls(), position, eventComponent);
    const ParameterMenuState state = readParameterMenuState(*this, target);
    GeneralSubmenus general;
    // The general submenus are built only for a click that hit no parameter. For a parameter they
    // go to buildParameterMenu in their default state.
    if (!target.parameter.isValid())
    {
        // With a single language there is nothing to choose, so the submenu keeps its default
        // state.
        if (availableLanguages.size() > 1)
            general.language = buildLanguageMenu(getLanguageInEffect());
        general.preferences =
            buildPreferencesMenu(mPrefs, mGPUMode, juce::SystemStats::getOperatingSystemType(), mWindowPercent);
        general.diagnostics = buildDiagnosticsMenu();
        general.midiLearn = buildMidiLearnMenu(mMidiMap, mMidiLearnOn, midiClearAction());
    }
    juce::PopupMenu menu = buildParameterMenu(state, general);

    PopupInfo info;
    // The cast gives null when the event came from another kind of component, and
    // popupMenuCallback tests for that before it resets the hover.
    info.component = dynamic_cast<KelComponent*>(eventComponent);
    info.parameter = target.parameter;
    setPopupMenuShowing(true);
    menu.showMenuAsync(windowMenuOptions(mWindow.menuAnchor(), position, true, anchor),
                       juce::ModalCallbackFunction::forComponent(&popupMenuCallback, this, info));
}

void KelAudioProcessorEditor::showBannerMenu(KeTaskButtonId id)
{
    juce::PopupMenu menu;
    if (id == TaskButton::preferences)
        menu = buildPreferencesMenu(mPrefs, mGPUMode, juce::SystemStats::getOperatingSystemType(), mWindowPercent);
    else if (id == TaskButton::diagnostics)
        menu = buildDiagnosticsMenu();
    else if (id == TaskButton::language)
        menu = buildLanguageMenu(getLanguageInEffect());
    else if (id == TaskButton::midiLearn)
        menu = buildMidiLearnMenu(mMidiMap, mMidiLearnOn, midiClearAction());
    // The float bounds are truncated towards zero, so a button at x 12.7 gives the menu x 12.
    const juce::Rectangle<float> r = taskButtonBounds(taskButtonSpec(id));
    showMenuAt({int(r.getX()), int(r.getY())}, menu);
}

juce::PopupMenu KelAudioProcessorEditor::buildDiagnosticsMenu()
{
    const DiagnosticFacts facts = collectDiagnosticInfo(diagnosticSources(true), true);
    // The item may be clicked after the window closed; it then copies nothing.
    auto copy = [window = juce::Component::SafePointer<KelAudioProcessorEditor>(this)] {
        if (window != nullptr)
            window->copyDiagnosticsToClipboard();
    };
    return KelDiagnostic::getPopupMenu(facts, mAudioLoad, mRenderLoad, mLookAndFeel->mLookAndFeel, copy);
}

void KelAudioProcessorEditor::copyDiagnosticsToClipboard()
{
    // The facts are collected again at the click, so the copied text describes the window as it is
    // then and not as it was when the menu opened.
    const DiagnosticFacts facts = collectDiagnosticInfo(diagnosticSources(false), false);
    DesktopActions::current().copyToClipboard(KelDiagnostic::clipboardText(facts, mAudioLoad, mRenderLoad));
}

DiagnosticSources KelAudioProcessorEditor::diagnosticSources(bool forPopup) const
{
    // Null stands for a host set-up that has not arrived yet. Otherwise the pointer refers to the
    // window's own mLastHostSetUp, so it is good only as long as that member is.
    const AudioParamsForUI* setUp = mLastHostSetUp.isValid() ? &mLastHostSetUp.get() : nullptr;
    return makeDiagnosticSources(mAccess, setUp, mHostScaleFactor, mPrefs, forPopup);
}

MidiClearAction KelAudioProcessorEditor::midiClearAction()
{
    // The menu may outlive the window; its items then do nothing.
    return [window = juce::Component::SafePointer<KelAudioProcessorEditor>(this)](std::vector<MidiMapKey> keys) {
        if (window != nullptr)
            window->midiClearMap(std::move(keys));
    };
}

void KelAudioProcessorEditor::midiClearMap(std::vector<MidiMapKey> keys)
{
    // The removal starts from the plugin state's map, not from the window's copy, so a mapping the
    // window has not picked up yet is not lost. The result then goes to both, which keeps the
    // menus built from mMidiMap in step with the processor.
    mMidiMap = withoutMidiKeys(mAccess.pluginState().getMidiMap(), keys);
    mAccess.setMidiMap(mMidiMap);
}
