// The window's menu commands: the one callback every popup menu ends in, which
// hands the command to the table (MenuCommands.h), and the window's
// preference-changing operations (language, theme, granularity, key entry,
// locks, reset of all parameters).
#include "KelAudioProcessorEditor.h"

#include "CallbackBoundary.h"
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
        editor->mWindow.bannerToolbar().resetMenuButtons();
        if (info.component != nullptr)
            info.component->resetHover();
        // While the menu held the pointer no control heard it leave: one the
        // pointer is not over now drops its hover marks.
        const juce::Point<int> pointer = juce::Desktop::getMousePosition();
        for (const auto& control : editor->mWindow.controls())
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

void KelAudioProcessorEditor::setLanguage(int language)
{
    mPrefs.language.set(KelLanguage::Language(language));
    applyLanguagePreference();
}

void KelAudioProcessorEditor::setDarkMode(int mode)
{
    mPrefs.darkMode.set(KelUserPrefs::DarkMode(mode));
    applyDarkModePreference();
}

void KelAudioProcessorEditor::setGranularity(int value)
{
    mPrefs.granularity.set(KelUserPrefs::Granularity(value));
    applyGranularityPreference();
}

void KelAudioProcessorEditor::setKeyEntryMode(int value)
{
    mPrefs.doubleClickKeyEntry.set(KelUserPrefs::DoubleClickKeyEntry(value));
    applyKeyEntryPreference();
}

void KelAudioProcessorEditor::toggleParameterLock(int index)
{
    const KelControl& control = *mWindow.controls().at(size_t(index));
    if (index == 0 || control.traits().momentary)
        return;
    std::array<bool, numParameters> locks = getParameterLockStates(mAccess.pluginState());
    locks.at(size_t(index)) = !locks.at(size_t(index));
    mAccess.pluginState().setParameterLockStates(locks);
    setParameterLockStates(getParameterLockStates(mAccess.pluginState()));
}

void KelAudioProcessorEditor::resetAllToDefaults()
{
    mPresetController->loadPreset(mPresetController->defaultIndex, true, true);
    mAccess.pluginState().setParameterLockStates({});
    setParameterLockStates(getParameterLockStates(mAccess.pluginState()));
}
