// The window with its menus open, for looking at them on a real X display:
// the context menu on the Bass Gain control, or the menu of an empty place
// with its "General" section (hover its Language entry for the language
// names). Run under xvfb with /work/shared/tools/xshot, XDG_DATA_HOME at the
// build's installed-fonts folder for the installed faces.
//
//   mrv_menus_showcase [--dark] [--general] [--seconds N]
//
// The preferences are read from a temporary folder, so the user's own stay
// untouched and the theme is the one asked for.
#include "BareXDisplay.h"
#include "KelAudioProcessorEditor.h"
#include "ParameterMenu.h"
#include "PassThroughDspHost.h"
#include "SettingsMenus.h"

#include <ParameterIndex.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    bool dark = false, general = false;
    int seconds = 20;
    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg(argv[i]);
        if (arg == "--dark")
            dark = true;
        else if (arg == "--general")
            general = true;
        else if (arg == "--seconds" && i + 1 < argc)
            seconds = juce::String(argv[++i]).getIntValue();
    }

    const auto config = juce::File::createTempFile("menus-showcase");
    config.createDirectory();
    ::setenv("XDG_CONFIG_HOME", config.getFullPathName().toRawUTF8(), 1);

    const BareXDisplay display;
    juce::ScopedJuceInitialiser_GUI juce;
    KelUserPrefs().darkMode.set(dark ? KelUserPrefs::DarkMode::on : KelUserPrefs::DarkMode::off);
    {
        KelAudioProcessor processor{PassThroughDspHost::make};
        KelAudioProcessorEditor editor(processor);
        editor.setName("Menus Showcase");
        editor.addToDesktop(juce::ComponentPeer::windowHasTitleBar);
        editor.setTopLeftPosition(40, 40);
        editor.setVisible(true);
        // A menu closes at once while no window of the process has had the
        // focus, and without a window manager none gets it unasked.
        editor.toFront(true);

        juce::Timer::callAfterDelay(1000, [&editor, general] {
            auto& root = editor.rootLayer();
            auto& gain = *editor.controls()[ParameterIndex::bassGain];
            const auto point = general ? juce::Point<int>{300, 370}
                                       : root.getLocalPoint(&gain, gain.getLocalBounds().getCentre());
            const MenuTarget target = findMenuTarget(editor.controls(), point, &root);
            GeneralSubmenus submenus;
            submenus.language = buildLanguageMenu(editor.getLanguageInEffect());
            submenus.preferences = buildPreferencesMenu(
                editor.preferences(), 1, juce::SystemStats::getOperatingSystemType(), editor.windowPercentInEffect());
            submenus.diagnostics.addItem(351, "(the diagnostics report)");
            submenus.midiLearn = buildMidiLearnMenu({{{midiController, 74}, 5}}, false, [](auto) {});
            buildParameterMenu(readParameterMenuState(editor, target), submenus)
                .showMenuAsync(windowMenuOptions(editor.menuAnchor(), point, true));
        });
        juce::Timer::callAfterDelay(seconds * 1000, [] { juce::MessageManager::getInstance()->stopDispatchLoop(); });
        juce::MessageManager::getInstance()->runDispatchLoop();
        juce::PopupMenu::dismissAllActiveMenus();
    }
    config.deleteRecursively();
    return 0;
}
