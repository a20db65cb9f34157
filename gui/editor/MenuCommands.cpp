/*
 * Carries out a chosen menu item by switching on its command number. The argument is the new value
 * where a command takes one, and it is range-checked before it reaches a preference or a setter.
 * PopupInfo says what the menu was opened on; a valid display element is preferred to a parameter.
 * The four toggles store the turned-over preference first and call the editor's apply method
 * second, because that method is handed no value.
 */
#include "MenuCommands.h"

#include "DesktopActions.h"
#include "KelAudioProcessorEditor.h"
#include "PresetReset.h"
#include "PresetUrlPaste.h"

#include <ParameterTable.h>
#include <ProductConstants.h>

#include <algorithm>

namespace
{
bool isAvailableLanguage(int language)
{
    return std::find(availableLanguages.begin(), availableLanguages.end(), language) != availableLanguages.end();
}

// A switch preference turned over: on goes off, anything else goes on.
template <typename Preference, typename Value>
void flip(Preference& preference, Value on, Value off)
{
    preference.set(preference.value != on ? on : off);
}
} // namespace

void MenuCommands::run(int command, int argument, const PopupInfo& info)
{
    // Shared by the commands with two-valued settings. Commands 11 and 28 cast the argument
    // straight to an enum, and the cast itself would let a 2 through.
    const bool binary = argument == 0 || argument == 1;
    switch (command)
    {
    case 1: DesktopActions::current().copyToClipboard(getPresetUrl(mEditor.processor())); break;
    case 2: applyPresetUrl(mEditor.processor(), DesktopActions::current().clipboardText()); break;
    case 3: mEditor.resetAllToDefaults(); break;
    case 5: resetToLastPreset(mEditor.presetController()); break;
    case 6: mEditor.setModalState(KelAudioProcessorEditor::presetDialog, true, {true, {{0, 0}}}); break;
    // The update dialog is about the store's last preset.
    case 7:
        // The same dialog state as command 6, but the first entry holds 1 instead of 0 and a
        // second entry carries the preset's id.
        mEditor.setModalState(KelAudioProcessorEditor::presetDialog, true,
                              {true, {{0, 1}, {3, mEditor.presetController().getLastPresetId()}}});
        break;
    case 8: resetParametersToDefault(info); break;
    case 9: openManualAt(info); break;
    case 11:
        if (binary)
            mEditor.preferences().alwaysOpenAdvPane.set(KelUserPrefs::AlwaysOpenAdvPane(argument));
        break;
    case 12:
        if (binary)
            mEditor.setKeyEntryMode(argument);
        break;
    case 13: toggleMetering(); break;
    case 14: toggleScrolling(); break;
    case 15: toggleTooltips(); break;
    case 16:
        if (binary)
            mEditor.setGranularity(argument);
        break;
    case 17: toggleHoverMarkers(); break;
    // Commands 18 to 22 stand for one fixed scale each, so the argument plays no part in them.
    case 18: mEditor.setWindowScale(80); break;
    case 19: mEditor.setWindowScale(100); break;
    case 20: mEditor.setWindowScale(120); break;
    case 21: mEditor.setWindowScale(140); break;
    case 22: mEditor.setWindowScale(200); break;
    case 23:
        // The membership test languageInEffect makes on its result; here a language outside the
        // list leaves the current one as it was.
        if (isAvailableLanguage(argument))
            mEditor.setLanguage(argument);
        break;
    case 24:
        // One call for each parameter the element controls. Without a valid element the single
        // parameter is used, and without either nothing is toggled.
        if (info.displayElement.isValid())
            for (int32_t index : getDisplayElement(info.displayElement.get()).sketchControlParameters)
                mEditor.toggleParameterLock(index);
        else if (info.parameter.isValid())
            mEditor.toggleParameterLock(info.parameter.get());
        break;
    case 25:
        // This setting has three values, 0 to 2, so the two-valued test above does not fit.
        if (argument >= 0 && argument <= 2)
            mEditor.setDarkMode(argument);
        break;
    case 27: mEditor.openWebAddress(productConstants.manualUrl); break;
    case 28:
        if (binary)
            mEditor.preferences().gpuAcceleration.set(KelUserPrefs::GPUAcceleration(argument));
        break;
    case 29: mEditor.toggleMidiLearn(); break;
    default: break;
    }
}

void MenuCommands::resetParametersToDefault(const PopupInfo& info)
{
    // Collected first so that one loop serves both kinds of target; with neither, the list stays
    // empty and nothing is reset.
    std::vector<int32_t> indices;
    if (info.displayElement.isValid())
        indices = getDisplayElement(info.displayElement.get()).sketchControlParameters;
    else if (info.parameter.isValid())
        indices.push_back(info.parameter.get());
    // No gesture: the host takes the value at once and no undo step is made.
    for (int32_t index : indices)
    {
        juce::KelAudioParameter* parameter = mEditor.processor().parameters().at(size_t(index));
        // The table holds the default in plain units, while the two calls below take the
        // normalised value. In JUCE, setValue does not notify listeners by itself, so they are
        // told separately.
        const float normalised = parameter->normalisedFromPlain(parameterSpec(index).defaultValue);
        parameter->setValue(normalised);
        parameter->sendValueChangedMessageToListeners(normalised);
    }
}

void MenuCommands::openManualAt(const PopupInfo& info)
{
    juce::String address = productConstants.manualUrl;
    if (info.displayElement.isValid())
    {
        // The element's manual anchor.
        const DisplayElementSpec element = getDisplayElement(info.displayElement.get());
        // An element without anchor text opens nothing, not even the manual's first page.
        if (element.auxText == nullptr)
            return;
        // The address is the manual's own with a fragment: the element's auxText here, the
        // parameter's compact name in the next branch.
        address << "#" << element.auxText;
    }
    else if (info.parameter.isValid())
        address << "#" << parameterSpec(info.parameter.get()).compactName;
    else
        return;
    mEditor.openWebAddress(address);
}

void MenuCommands::toggleMetering()
{
    flip(mEditor.preferences().metering, KelUserPrefs::Metering::enabled, KelUserPrefs::Metering::disabled);
    mEditor.applyMeteringPreference();
}

void MenuCommands::toggleScrolling()
{
    flip(mEditor.preferences().scrolling, KelUserPrefs::Scrolling::enabled, KelUserPrefs::Scrolling::disabled);
    mEditor.applyScrollingPreference();
}

void MenuCommands::toggleTooltips()
{
    flip(mEditor.preferences().tooltips, KelUserPrefs::Tooltips::enabled, KelUserPrefs::Tooltips::disabled);
    mEditor.applyTooltipsPreference();
}

void MenuCommands::toggleHoverMarkers()
{
    flip(mEditor.preferences().hoverMarkers, KelUserPrefs::HoverMarkers::enabled, KelUserPrefs::HoverMarkers::disabled);
    mEditor.applyHoverMarkersPreference();
}
