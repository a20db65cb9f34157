/*
 * Builds the window's settings submenus from the values passed in, keeping nothing between calls.
 * Items that stand for a command go through commandItem, which packs a command number and an
 * argument into the item id. Entries that run their own action or cannot be chosen carry
 * ownActionItemId, and the parents of submenus carry 0. The preferences are collected in a vector
 * and sorted by text last, while the MIDI Learn menu keeps the order in which it is built.
 */
#include "SettingsMenus.h"

#include "MenuItemId.h"

#include <ParameterTable.h>
#include <ProductConstants.h>

#include <algorithm>
#include <array>

namespace
{
// Command numbers of the settings items.
enum : int
{
    advancedPaneCommand = 11,
    keyboardFocusCommand = 12,
    meteringCommand = 13,
    scrollingCommand = 14,
    tooltipsCommand = 15,
    granularityCommand = 16,
    hoverMarkersCommand = 17,
    // The five window sizes use one command each, 18 to 22, so a sixth step would run into
    // languageCommand at 23.
    firstWindowSizeCommand = 18,
    languageCommand = 23,
    darkModeCommand = 25,
    gpuCommand = 28,
    midiLearnCommand = 29,
};

// The position sets the command number: 80 is step 0 and command 18, 200 is step 4 and command 22.
// Reordering the steps changes what each command means.
constexpr std::array<int, 5> windowSizeSteps{80, 100, 120, 140, 200};

juce::PopupMenu::Item commandItem(const juce::String& text, int command, int argument, bool ticked)
{
    juce::PopupMenu::Item item(text);
    item.itemID = menuItemId(command, argument);
    item.isTicked = ticked;
    return item;
}

juce::String utf8(const std::string& text) { return juce::String::fromUTF8(text.c_str()); }

// Fits preferences with exactly the values 0 and 1; with another value neither item is ticked.
juce::PopupMenu choiceSubmenu(const KelUserPrefs::PrefBase& pref, int command, int value)
{
    juce::PopupMenu menu;
    for (int argument : {0, 1})
        menu.addItem(commandItem(utf8(pref.valueText(argument)), command, argument, value == argument));
    return menu;
}

juce::PopupMenu darkModeSubmenu(int value)
{
    juce::PopupMenu menu;
    // Indexed by the preference's value, so the order must stay 0 Off, 1 On, 2 Auto.
    const char* texts[] = {"Off", "On", "Auto"};
    for (int argument = 0; argument < 3; ++argument)
        menu.addItem(commandItem(texts[argument], darkModeCommand, argument, value == argument));
    return menu;
}

juce::PopupMenu gpuSubmenu(int value, int gpuMode)
{
    juce::PopupMenu menu;
    for (auto [argument, text] : {std::pair{1, "Enabled"}, std::pair{0, "Reduced"}})
    {
        juce::String label(text);
        const bool ticked = value == argument;
        // The note appears only on the ticked choice, and only while it differs from the mode the
        // window opened with. With value 0 and gpuMode 1 the menu shows "Enabled" and a ticked
        // "Reduced (Reopen to Update)".
        if (ticked && value != gpuMode)
            label << " (Reopen to Update)";
        menu.addItem(commandItem(label, gpuCommand, argument, ticked));
    }
    return menu;
}

juce::PopupMenu windowSizeSubmenu(const KelUserPrefs::UIScalePref& scale, int percentInEffect)
{
    juce::PopupMenu menu;
    bool anyTicked = false;
    for (size_t step = 0; step < windowSizeSteps.size(); ++step)
    {
        const bool ticked = percentInEffect == windowSizeSteps[step];
        anyTicked = anyTicked || ticked;
        menu.addItem(commandItem(utf8(scale.valueText(windowSizeSteps[step])), firstWindowSizeCommand + int(step), 0,
                                 ticked));
    }
    // A scale between the steps, such as 110, ticks none of them, so it gets a disabled, ticked
    // entry of its own below a separator and the menu still shows the size in effect.
    if (!anyTicked)
    {
        menu.addSeparator();
        juce::PopupMenu::Item custom(utf8(scale.valueText(percentInEffect)));
        custom.itemID = ownActionItemId;
        custom.isEnabled = false;
        custom.isTicked = true;
        menu.addItem(custom);
    }
    return menu;
}

juce::PopupMenu::Item submenuItem(const juce::String& text, juce::PopupMenu submenu)
{
    juce::PopupMenu::Item item(text);
    item.itemID = 0; // a submenu's own entry chooses nothing
    item.subMenu = std::make_unique<juce::PopupMenu>(std::move(submenu));
    return item;
}

// Top-level entries by text, natural order, case ignored; submenus keep theirs.
juce::PopupMenu sortedByText(std::vector<juce::PopupMenu::Item> items)
{
    // Natural order compares runs of digits as numbers, and the stable sort leaves equal texts in
    // the order they were added.
    std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) {
        return a.text.compareNatural(b.text, false) < 0;
    });
    juce::PopupMenu menu;
    for (auto& item : items)
        menu.addItem(std::move(item));
    return menu;
}
} // namespace

juce::String languageNativeName(int language)
{
    // The index is the language number, so entries must not be reordered. The French literal is
    // split because the "a" after \xa7 would otherwise be read as another hex digit.
    static const char* const names[] = {
        "English",
        "\xed\x95\x9c\xea\xb5\xad\xec\x96\xb4",                                         // Korean
        "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e",                                         // Japanese
        "Portugu\xc3\xaas",
        "Fran\xc3\xa7" "ais",
        "Italiano",
        "Espa\xc3\xb1ol",
        "\xd8\xa7\xd9\x84\xd8\xb9\xd9\x8e\xd8\xb1\xd9\x8e\xd8\xa8\xd9\x90\xd9\x8a\xd9\x8e\xd9\x91\xd8\xa9", // Arabic
        "\xe7\xae\x80\xe4\xbd\x93\xe4\xb8\xad\xe6\x96\x87",                             // Simplified Chinese
        "\xe7\xb9\x81\xe9\xab\x94\xe4\xb8\xad\xe6\x96\x87",                             // Traditional Chinese
        "Asemic",
        "\xd7\xa2\xd6\xb4\xd7\x91\xd7\xa8\xd6\xb4\xd7\x99\xd7\xaa",                     // Hebrew
        "None",
    };
    if (language < 0 || language >= int(std::size(names)))
        return {};
    return juce::String::fromUTF8(names[language]);
}

juce::PopupMenu buildLanguageMenu(int languageInEffect)
{
    juce::PopupMenu menu;
    // The language number itself is the item's argument, so the order of availableLanguages can
    // change without altering what an item selects.
    for (int language : availableLanguages)
        menu.addItem(commandItem(languageNativeName(language), languageCommand, language, language == languageInEffect));
    return menu;
}

bool hasSystemAppearanceSetting(juce::SystemStats::OperatingSystemType os)
{
    using OS = juce::SystemStats;
    const int family = os & ~0xff;
    const int version = os & 0xff;
    // A bare family value means the version is unknown, and counts as having the setting. Without
    // this line plain Windows would compare below Windows10 and lose "Auto".
    if (os == OS::Windows || os == OS::MacOSX)
        return true;
    if (family == OS::Windows)
        return os >= OS::Windows10;
    // The low byte holds the version: 14 and up pass the first test, 0 to 6 the second, and 7 to
    // 13 give false.
    if (family == OS::MacOSX)
        return os >= OS::MacOSX_10_14 || version < 7;
    // JUCE follows the desktop's colour scheme here, which "Auto" reads.
    return os == OS::Linux;
}

juce::PopupMenu buildPreferencesMenu(const KelUserPrefs& prefs, int gpuMode, juce::SystemStats::OperatingSystemType os,
                                     int windowPercent)
{
    std::vector<juce::PopupMenu::Item> items;
    items.push_back(submenuItem(utf8(prefs.alwaysOpenAdvPane.title()),
                                choiceSubmenu(prefs.alwaysOpenAdvPane, advancedPaneCommand,
                                              prefs.alwaysOpenAdvPane.value == KelUserPrefs::AlwaysOpenAdvPane{0} ? 0 : 1)));
    items.push_back(submenuItem(utf8(prefs.granularity.title()),
                                choiceSubmenu(prefs.granularity, granularityCommand, int(prefs.granularity.value))));
    items.push_back(submenuItem(utf8(prefs.doubleClickKeyEntry.title()),
                                choiceSubmenu(prefs.doubleClickKeyEntry, keyboardFocusCommand,
                                              int(prefs.doubleClickKeyEntry.value))));

    const int darkMode = int(prefs.darkMode.value);
    // The toggle's argument is the value to change to, not the present one: darkMode 0 gives an
    // unticked item with argument 1, and 1 a ticked item with argument 0. A stored 2 (Auto) also
    // shows unticked and leads to On.
    if (hasSystemAppearanceSetting(os))
        items.push_back(submenuItem(utf8(prefs.darkMode.title()), darkModeSubmenu(darkMode)));
    else
        // Choosing the toggle switches between Off and On.
        items.push_back(commandItem("Enable " + utf8(prefs.darkMode.title()), darkModeCommand, darkMode == 1 ? 0 : 1,
                                    darkMode == 1));

    // These four toggles pass argument 0 whatever their state, so the id does not say which value
    // comes next; only the tick shows the current one.
    items.push_back(commandItem(utf8(prefs.metering.title()), meteringCommand, 0, int(prefs.metering.value) != 0));
    items.push_back(commandItem(utf8(prefs.scrolling.title()), scrollingCommand, 0, int(prefs.scrolling.value) != 0));
    items.push_back(commandItem(utf8(prefs.tooltips.title()), tooltipsCommand, 0, int(prefs.tooltips.value) != 0));
    items.push_back(commandItem(utf8(prefs.hoverMarkers.title()), hoverMarkersCommand, 0,
                                int(prefs.hoverMarkers.value) != 0));
    items.push_back(submenuItem(utf8(prefs.gpuAcceleration.title()), gpuSubmenu(int(prefs.gpuAcceleration.value), gpuMode)));
    items.push_back(submenuItem(utf8(prefs.uiScale.title()), windowSizeSubmenu(prefs.uiScale, windowPercent)));
    // Sorting uses the finished texts, so the dark-mode toggle is placed by its "Enable " prefix
    // and not by the bare title.
    return sortedByText(std::move(items));
}

juce::String midiMappingText(const MidiMapKey& key, const juce::String& parameterName)
{
    juce::String prefix;
    switch (key.first)
    {
    case midiPitchBend:
        prefix = "Pitch Bend";
        break;
    case midiController:
        prefix = "CC #" + juce::String(key.second);
        break;
    case midiNote:
        // The arguments ask for flats, an octave number and middle C as C4, so note 61 reads "Note
        // Db4".
        prefix = "Note " + juce::MidiMessage::getMidiNoteName(key.second, false, true, 4);
        break;
    default:
        break;
    }
    return prefix + ": " + parameterName;
}

juce::PopupMenu buildMidiLearnMenu(const MidiMap& map, bool learnOn, const MidiClearAction& clear)
{
    juce::PopupMenu list;
    std::vector<MidiMapKey> listed;
    for (const auto& [key, parameter] : map)
    {
        if (parameter >= unsigned(numParameters))
            continue;
        listed.push_back(key);
        juce::PopupMenu::Item item(midiMappingText(key, juce::String::fromUTF8(parameterTable[parameter].name)));
        item.itemID = ownActionItemId;
        item.isTicked = true;
        // The init capture copies the key out of the loop's structured binding, so the action
        // stays valid after the map changes or goes away.
        item.action = [clear, key = key] { clear({key}); };
        list.addItem(std::move(item));
    }

    juce::PopupMenu menu;
    // Tests the map and not the filtered list, and collects every key. A map holding only
    // out-of-range parameters shows "Mapped (0) " but still offers "Clear All", which removes
    // those entries too.
    if (!map.empty())
    {
        std::vector<MidiMapKey> all;
        for (const auto& entry : map)
            all.push_back(entry.first);
        juce::PopupMenu::Item clearAll("Clear All");
        clearAll.itemID = ownActionItemId;
        clearAll.action = [clear, all = std::move(all)] { clear(all); };
        menu.addItem(std::move(clearAll));
    }
    // Enabled even when empty, which addSubMenu would grey out.
    menu.addItem(submenuItem("Mapped (" + juce::String(int(listed.size())) + ") ", std::move(list)));
    menu.addSeparator();
    menu.addItem(commandItem(juce::String::fromUTF8("MIDI Learn\xe2\x80\xa6"), midiLearnCommand, 0, learnOn));
    return menu;
}
