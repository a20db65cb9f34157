// The menu models without a window: item ids and their decoding, the
// language, preferences and MIDI Learn menus, the context menu's entries for
// a given state, and the newest-wins hand-over of MIDI maps to a ring.

#include "MenuItemId.h"
#include "MenuRows.h"
#include "MidiMapKeys.h"
#include "NewestFunctionHandOver.h"
#include "ParameterMenu.h"
#include "SettingsMenus.h"
#include "TemporaryPreferenceFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using mrvtest::menuRows;
using mrvtest::submenuOf;
using Rows = std::vector<std::string>;

namespace
{
// The leading space matches the suffix menuRows() appends. That function adds the id, then " off",
// then " tick", so a disabled and ticked entry reads "#-1 off tick" and this suffix goes last in
// an expected row.
const std::string tick = " tick";

// The JUCE initialiser is a base-class member, so it is constructed before the members of derived
// fixtures and destroyed after them. Menus, preferences and strings built in a test therefore live
// entirely inside its lifetime.
class MenuModel : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI juce;
};

// ---- ids ----

TEST(MenuItemIdTest, EncodesAndDecodesEveryCommandAndArgumentOfTheMenus)
{
    // The expected ids all fit one pairing: with s = command + argument, the id is s(s+1)/2 +
    // argument. For {11, 1}, s is 12, giving 78 + 1 = 79; for {23, 9}, s is 32, giving 528 + 9 =
    // 537. Literal ids are listed because a round trip alone would also pass for a changed
    // numbering.
    struct Case
    {
        int command, argument, id;
    };
    // The ids the menus carry, as the window's menu callback receives them.
    for (const Case& c : {Case{1, 0, 1}, Case{2, 0, 3}, Case{8, 0, 36}, Case{11, 1, 79}, Case{23, 6, 441},
                          Case{23, 9, 537}, Case{24, 0, 300}, Case{25, 2, 380}, Case{28, 1, 436}, Case{29, 0, 435}})
    {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(menuItemId(c.command, c.argument), c.id);
        const auto decoded = decodeMenuItemId(c.id);
        ASSERT_TRUE(decoded.has_value());
        // The extra parentheses are needed: the preprocessor does not treat braces as grouping, so
        // the comma inside them would otherwise split the macro argument.
        EXPECT_EQ(*decoded, (MenuCommandChoice{c.command, c.argument}));
    }
    // The round trip over commands 1 to 29 with arguments 0 to 12 shows that no two of these pairs
    // share an id. Comparing the optional directly with a choice also fails when it is empty, so
    // no separate has_value() check is needed.
    for (int command = 1; command <= 29; ++command)
        for (int argument = 0; argument <= 12; ++argument)
            ASSERT_EQ(decodeMenuItemId(menuItemId(command, argument)), (MenuCommandChoice{command, argument}))
                << command << "," << argument;
}

TEST(MenuItemIdTest, DismissedHeadersAndForeignCommandsDecodeToNothing)
{
    // JUCE reports 0 for a menu closed without a choice, and -1 is the id that headers carry. The
    // last three are well-formed ids whose command lies just outside 1 to 29: menuItemId(0, 4),
    // for instance, is 14 by the pairing, a positive number that still must not decode.
    for (int result : {0, -1, -300, menuItemId(0, 4), menuItemId(30, 0), menuItemId(40, 3)})
        EXPECT_FALSE(decodeMenuItemId(result).has_value()) << result;
}

// ---- language menu ----

TEST_F(MenuModel, LanguageMenuListsTheOfferedLanguagesInTheirOwnScriptsWithTheTickOnTheOneInEffect)
{
    // Each id is command 23 with a language argument, and the arguments do not follow the row
    // order: English is 276 = (23, 0), Spanish 441 = (23, 6), Portuguese 354 = (23, 3). Reordering
    // rows must therefore leave the ids with their languages. The French literal is split in two
    // because a hex escape takes in every following hex digit, and the "a" of "ais" would be read
    // as part of it.
    const Rows expected{"English #276",
                        "Espa\xc3\xb1ol #441",
                        "Portugu\xc3\xaas #354",
                        "Fran\xc3\xa7" "ais #382",
                        "Italiano #411",
                        "\xd8\xa7\xd9\x84\xd8\xb9\xd9\x8e\xd8\xb1\xd9\x8e\xd8\xa8\xd9\x90\xd9\x8a\xd9\x8e\xd9\x91\xd8\xa9 #472",
                        "\xed\x95\x9c\xea\xb5\xad\xec\x96\xb4 #301",
                        "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e #327",
                        "\xe7\xae\x80\xe4\xbd\x93\xe4\xb8\xad\xe6\x96\x87 #504",
                        "\xe7\xb9\x81\xe9\xab\x94\xe4\xb8\xad\xe6\x96\x87 #537"};
    Rows withSpanish = expected;
    withSpanish[1] += tick;
    EXPECT_EQ(menuRows(buildLanguageMenu(KelLanguage::Spanish)), withSpanish);
    // A language the menu does not offer ticks nothing.
    EXPECT_EQ(menuRows(buildLanguageMenu(KelLanguage::Hebrew)), expected);
}

TEST(LanguageNamesTest, HiddenLanguagesHaveNamesAndIndicesOutsideTheTableHaveNone)
{
    // Neither of these two languages has a row in the language menu, yet the name lookup still
    // answers for them, so a name is no sign that a language is offered.
    EXPECT_EQ(languageNativeName(KelLanguage::Asemic), "Asemic");
    EXPECT_EQ(languageNativeName(KelLanguage::Hebrew).toStdString(),
              "\xd7\xa2\xd6\xb4\xd7\x91\xd7\xa8\xd6\xb4\xd7\x99\xd7\xaa");
    EXPECT_EQ(languageNativeName(KelLanguage::None), "None");
    // Indices on both sides of the table give an empty string, so a caller can pass an unchecked
    // number and test the result.
    EXPECT_TRUE(languageNativeName(13).isEmpty());
    EXPECT_TRUE(languageNativeName(-1).isEmpty());
}

// ---- preferences menu ----

class PreferencesMenu : public MenuModel
{
protected:
    // The tests change single values in memory after this and build the menu from them. Each table
    // thus differs from these settings only by what its test assigns.
    PreferencesMenu()
    {
        // The defaults of a fresh folder, written out so the tables below read on their own.
        prefs.alwaysOpenAdvPane.value = KelUserPrefs::AlwaysOpenAdvPane::closedInNewInstances;
        prefs.darkMode.value = KelUserPrefs::DarkMode::automatic;
        prefs.metering.value = KelUserPrefs::Metering::enabled;
        prefs.doubleClickKeyEntry.value = KelUserPrefs::DoubleClickKeyEntry::singleClick;
        prefs.scrolling.value = KelUserPrefs::Scrolling::disabled;
        prefs.tooltips.value = KelUserPrefs::Tooltips::enabled;
        prefs.uiScale.value = 100;
        prefs.hoverMarkers.value = KelUserPrefs::HoverMarkers::disabled;
        prefs.granularity.value = KelUserPrefs::Granularity::coarse;
        prefs.gpuAcceleration.value = KelUserPrefs::GPUAcceleration::enabled;
    }

    // Passes the stored scale as the scale in effect, so the two agree here. A test in which they
    // differ has to call buildPreferencesMenu() itself.
    juce::PopupMenu build(int gpuMode = 1, juce::SystemStats::OperatingSystemType os = juce::SystemStats::MacOS_13)
    {
        return buildPreferencesMenu(prefs, gpuMode, os, prefs.uiScale.value);
    }

    // Must stay declared before prefs: members are constructed in declaration order, so the folder
    // is in place before the preferences object is created and outlives it.
    TemporaryPreferenceFolder folder;
    KelUserPrefs prefs{"com.example.menus-test"};
};

TEST_F(PreferencesMenu, EntriesStandInNaturalOrderWithTheirIdsAndTicks)
{
    // Kept in a named variable because submenuOf() returns a pointer into the menu, which the loop
    // below goes on using after this statement.
    const auto menu = build();
    EXPECT_EQ(menuRows(menu), (Rows{"Advanced Pane >", "Control Granularity >", "Dark Mode >",
                                    "Enable Hover Markers #153", "Enable Metering #91" + tick,
                                    "Enable Scroll Input #105", "Enable Tooltips #120" + tick, "GPU Acceleration >",
                                    "Keyboard Focus >", "Window Size >"}));
    // Ids in these tables follow the same pairing. Most submenus share one command and vary the
    // argument, such as Dark Mode with 325 = (25, 0), 352 = (25, 1) and 380 = (25, 2). Window Size
    // instead has a command per step with argument 0, from 171 = (18, 0) to 253 = (22, 0).
    struct Sub
    {
        const char* title;
        Rows rows;
    };
    for (const Sub& sub :
         {Sub{"Advanced Pane", {"Closed in New Instances #66" + tick, "Open in New Instances #79"}},
          Sub{"Control Granularity", {"Standard #136", "Coarse #154" + tick}},
          Sub{"Keyboard Focus", {"Single-Click #78" + tick, "Double-Click #92"}},
          Sub{"Dark Mode", {"Off #325", "On #352", "Auto #380" + tick}},
          Sub{"GPU Acceleration", {"Enabled #436" + tick, "Reduced #406"}},
          Sub{"Window Size",
              {"Small (0.8x) #171", "Standard (1.0x) #190" + tick, "Large (1.2x) #210", "Extra Large (1.4x) #231",
               "XXL (2.0x) #253"}}})
    {
        SCOPED_TRACE(sub.title);
        const auto* submenu = submenuOf(menu, sub.title);
        // Stops the test here when the title is not found, since the next line dereferences the
        // pointer.
        ASSERT_NE(submenu, nullptr);
        EXPECT_EQ(menuRows(*submenu), sub.rows);
    }
}

TEST_F(PreferencesMenu, AdvancedPaneTicksOpenForAnyNonZeroValue)
{
    // 7 is a value without a row of its own. The tick must come from a comparison with zero, not
    // from matching the value of the "Open" row, or neither entry would be ticked.
    prefs.alwaysOpenAdvPane.value = KelUserPrefs::AlwaysOpenAdvPane(7);
    const auto menu = build();
    EXPECT_EQ(menuRows(*submenuOf(menu, "Advanced Pane")),
              (Rows{"Closed in New Instances #66", "Open in New Instances #79" + tick}));
}

TEST_F(PreferencesMenu, ACustomWindowSizeTicksNoStepAndShowsItsOwnDisabledEntry)
{
    // 110 falls between the steps 100 and 120. The extra entry has id -1, which decodes to no
    // command, and is disabled, so it only displays the scale; the five steps stay selectable.
    prefs.uiScale.value = 110;
    const auto menu = build();
    EXPECT_EQ(menuRows(*submenuOf(menu, "Window Size")),
              (Rows{"Small (0.8x) #171", "Standard (1.0x) #190", "Large (1.2x) #210", "Extra Large (1.4x) #231",
                    "XXL (2.0x) #253", "---", "Custom (1.1x) #-1 off" + tick}));
}

// A host that refused the size asked for (or gave one of its own): the tick
// shows the scale in effect, whatever UIScale holds.
TEST_F(PreferencesMenu, WindowSizeTicksTheScaleInEffect)
{
    const std::string steps[] = {"Small (0.8x) #171", "Standard (1.0x) #190", "Large (1.2x) #210",
                                 "Extra Large (1.4x) #231", "XXL (2.0x) #253"};
    // The stored value stays at 100 for both menus below, so a tick on "Standard" would reveal
    // that the preference was read in place of the last argument.
    prefs.uiScale.value = 100;
    Rows rows(std::begin(steps), std::end(steps));
    rows[2] += tick;
    // The menu is a temporary that lives until the end of this full expression, so the submenu
    // pointer is still valid while menuRows() reads it. Storing that pointer for a later statement
    // would leave it dangling.
    EXPECT_EQ(menuRows(*submenuOf(buildPreferencesMenu(prefs, 1, juce::SystemStats::MacOS_13, 120), "Window Size")),
              rows);
    rows.assign(std::begin(steps), std::end(steps));
    // 127 percent is shown with one decimal: 1.27 becomes 1.3. The entry matches no step even
    // though its text is rounded.
    rows.insert(rows.end(), {"---", "Custom (1.3x) #-1 off" + tick});
    EXPECT_EQ(menuRows(*submenuOf(buildPreferencesMenu(prefs, 1, juce::SystemStats::MacOS_13, 127), "Window Size")),
              rows);
}

TEST_F(PreferencesMenu, TheTickedGpuChoiceAsksForAReopenOnlyWhenItDiffersFromTheWindowsMode)
{
    struct Case
    {
        KelUserPrefs::GPUAcceleration stored;
        int windowMode;
        Rows rows;
    };
    using G = KelUserPrefs::GPUAcceleration;
    // Window mode 1 corresponds to enabled and 0 to reduced. The suffix goes on the stored, ticked
    // choice, never on the one the window is using, and the id stays the same with or without it.
    for (const Case& c : {Case{G::reduced, 1, {"Enabled #436", "Reduced (Reopen to Update) #406" + tick}},
                          Case{G::enabled, 0, {"Enabled (Reopen to Update) #436" + tick, "Reduced #406"}},
                          Case{G::reduced, 0, {"Enabled #436", "Reduced #406" + tick}}})
    {
        prefs.gpuAcceleration.value = c.stored;
        const auto menu = build(c.windowMode);
        EXPECT_EQ(menuRows(*submenuOf(menu, "GPU Acceleration")), c.rows) << c.windowMode;
    }
}

TEST_F(PreferencesMenu, DarkModeIsASubmenuWhereTheSystemHasAnAppearanceSettingAndAToggleElsewhere)
{
    using OS = juce::SystemStats;
    // The bare family values and MacOSX | 3, which JUCE gives no name, count as having the
    // setting. In JUCE's numbering they lie below MacOSX_10_7, so a plain "at least 10.14"
    // comparison would answer wrongly for them.
    for (auto os : {OS::MacOSX, OS::Windows, OS::MacOSX_10_14, OS::MacOS_13, OS::Windows10, OS::Windows11,
                    OS::OperatingSystemType(OS::MacOSX | 3), OS::Linux})
        EXPECT_TRUE(hasSystemAppearanceSetting(os)) << std::hex << int(os);
    for (auto os : {OS::MacOSX_10_7, OS::MacOSX_10_13, OS::Windows7, OS::Windows8_1, OS::Android, OS::iOS, OS::UnknownOS})
        EXPECT_FALSE(hasSystemAppearanceSetting(os)) << std::hex << int(os);

    // The toggle stands third and switches between Off and On.
    struct Case
    {
        KelUserPrefs::DarkMode stored;
        std::string row;
    };
    using D = KelUserPrefs::DarkMode;
    // The toggle carries the id of the state it switches to, not of the present one: when on, it
    // is ticked and sends 325 = (25, 0), Off; when off, it sends 352 = (25, 1), On. A stored
    // automatic value looks and acts like off here.
    for (const Case& c : {Case{D::on, "Enable Dark Mode #325" + tick}, Case{D::off, "Enable Dark Mode #352"},
                          Case{D::automatic, "Enable Dark Mode #352"}})
    {
        prefs.darkMode.value = c.stored;
        const auto rows = menuRows(build(1, OS::Windows7));
        // Guards the index below; the entry count is the same ten as with the submenu.
        ASSERT_EQ(rows.size(), 10u);
        EXPECT_EQ(rows[2], c.row);
    }
}

// ---- MIDI Learn menu ----

struct ClearSpy
{
    // One inner vector per invocation, so a test can tell a single call with many keys from many
    // calls with one key.
    std::vector<std::vector<MidiMapKey>> calls;
    MidiClearAction action()
    {
        // The returned function holds a pointer to this spy, so the spy has to outlive every menu
        // built with it. The tests declare it before the menu for that reason.
        return [this](std::vector<MidiMapKey> keys) { calls.push_back(std::move(keys)); };
    }
};

TEST_F(MenuModel, MidiLearnMenuWithoutMappingsHasNoClearAll)
{
    ClearSpy spy;
    const auto menu = buildMidiLearnMenu({}, false, spy.action());
    // The entry's text itself ends in a space, and menuRows() adds " >", hence the two spaces.
    // Lookups compare the whole text, so submenuOf() needs "Mapped (0) " with that space.
    EXPECT_EQ(menuRows(menu), (Rows{"Mapped (0)  >", "---", "MIDI Learn\xe2\x80\xa6 #435"}));
    EXPECT_TRUE(menuRows(*submenuOf(menu, "Mapped (0) ")).empty());
    EXPECT_EQ(menuRows(buildMidiLearnMenu({}, true, spy.action())).back(), "MIDI Learn\xe2\x80\xa6 #435" + tick);
}

TEST_F(MenuModel, MidiLearnMenuListsMappingsInKeyOrderAndEachItemClearsOnlyItsKey)
{
    // Deliberately not in the expected order. The rows come out as pitch bend, controllers, then
    // notes, with controllers ordered by number, so 7 stands before 74, which an ordering by text
    // would also have to get right for 10 and 7.
    const MidiMap map{{{midiNote, 61}, 4}, {{midiController, 74}, 5}, {{midiPitchBend, -1}, 0},
                      {{midiController, 7}, 22}};
    ClearSpy spy;
    const auto menu = buildMidiLearnMenu(map, false, spy.action());
    EXPECT_EQ(menuRows(menu), (Rows{"Clear All #-1", "Mapped (4)  >", "---", "MIDI Learn\xe2\x80\xa6 #435"}));
    const auto* list = submenuOf(menu, "Mapped (4) ");
    ASSERT_NE(list, nullptr);
    const Rows names{"Pitch Bend: Master On/Off #-1" + tick, "CC #7: Preprocess Input Gain #-1" + tick,
                     "CC #74: Bass Gain #-1" + tick, "Note Db4: Bass Freq #-1" + tick};
    EXPECT_EQ(menuRows(*list), names);

    const auto* cc74 = mrvtest::itemOf(*list, "CC #74: Bass Gain");
    ASSERT_NE(cc74, nullptr);
    // The clear entries work through their attached function, as their id of -1 cannot be decoded
    // to a command. Calling it directly stands for choosing the entry.
    cc74->action();
    mrvtest::itemOf(menu, "Clear All")->action();
    ASSERT_EQ(spy.calls.size(), 2u);
    EXPECT_EQ(spy.calls[0], (std::vector<MidiMapKey>{{midiController, 74}}));
    EXPECT_EQ(spy.calls[1], (std::vector<MidiMapKey>{{midiPitchBend, -1}, {midiController, 7}, {midiController, 74},
                                                     {midiNote, 61}}));
    // The map is const and both removals start from its full four entries: one key leaves three,
    // all keys leave none. A key that is not mapped changes nothing.
    EXPECT_EQ(withoutMidiKeys(map, spy.calls[0]).size(), 3u);
    EXPECT_TRUE(withoutMidiKeys(map, spy.calls[1]).empty());
    EXPECT_EQ(withoutMidiKeys(map, {{midiNote, 60}}), map);
}

TEST_F(MenuModel, MappingsToNoParameterAreLeftOutOfTheListButClearedByClearAll)
{
    // Only the middle mapping points to a parameter. 4000000000 does not fit a signed 32-bit int,
    // so a range check done after narrowing to int could see a negative number. The count in
    // "Mapped (1) " is that of the listed rows, while Clear All hands over all three keys, so
    // hidden mappings can still be removed.
    const MidiMap map{{{midiController, 1}, 24}, {{midiController, 2}, 3}, {{midiNote, 5}, 4000000000u}};
    ClearSpy spy;
    const auto menu = buildMidiLearnMenu(map, false, spy.action());
    const auto* list = submenuOf(menu, "Mapped (1) ");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(menuRows(*list).size(), 1u);
    mrvtest::itemOf(menu, "Clear All")->action();
    ASSERT_EQ(spy.calls.size(), 1u);
    EXPECT_EQ(spy.calls[0].size(), 3u);
}

TEST(MidiMappingTextTest, PrefixesByMessageType)
{
    // The octave is note / 12 - 1 in whole numbers: 60 gives 4 and 0 gives -1. Black keys are
    // spelled as flats. Pitch bend shows no number, and the last case has an empty prefix but
    // keeps the colon.
    EXPECT_EQ(midiMappingText({midiNote, 60}, "X"), "Note C4: X");
    EXPECT_EQ(midiMappingText({midiNote, 61}, "X"), "Note Db4: X");
    EXPECT_EQ(midiMappingText({midiNote, 0}, "X"), "Note C-1: X");
    EXPECT_EQ(midiMappingText({midiController, 0}, "X"), "CC #0: X");
    EXPECT_EQ(midiMappingText({midiPitchBend, -1}, "X"), "Pitch Bend: X");
    EXPECT_EQ(midiMappingText({midiOther, 3}, "X"), ": X");
}

// ---- parameter context menu ----

class ContextMenu : public MenuModel
{
protected:
    // Builds fresh submenus on each call. Their contents are placeholders, since menuRows() does
    // not descend into submenus and the tables see only the entry that opens each one.
    GeneralSubmenus general()
    {
        GeneralSubmenus menus;
        menus.language = buildLanguageMenu(0);
        menus.preferences.addItem(1, "a preference");
        menus.diagnostics.addItem(2, "the report");
        menus.midiLearn = buildMidiLearnMenu({}, false, [](std::vector<MidiMapKey>) {});
        return menus;
    }

    static ParameterMenuState onParameter(int index, const char* name)
    {
        ParameterMenuState state;
        state.target.parameter = index;
        state.target.name = name;
        state.controlEnabled = true;
        // Mirrors the case tested below, where parameter 0 gets no lock entry.
        state.lockable = index != 0;
        state.presetName = "Warm";
        return state;
    }
};

TEST_F(ContextMenu, WithoutAParameterTheGeneralSectionClosesTheMenu)
{
    ParameterMenuState state;
    state.presetName = "Warm";
    EXPECT_EQ(menuRows(buildParameterMenu(state, general())),
              (Rows{"[Plugin Settings]", "Copy as URL to Clipboard #1", "Paste From Clipboard #3 off",
                    "Reset All to Defaults #6", "---", "[Presets]",
                    "Reset to \xe2\x80\x9c\xe2\x81\xa8Warm\xe2\x81\xa9\xe2\x80\x9d Preset #15 off",
                    "Update \xe2\x80\x9c\xe2\x81\xa8Warm\xe2\x81\xa9\xe2\x80\x9d Preset #28 off",
                    "Create New Preset #21", "---", "[General]", "Language >", "Preferences >", "Diagnostics >",
                    "MIDI Learn >", "---", "Read Plinthwave Manual #378"}));
    // The language submenu is optional: without it the entry disappears altogether instead of
    // being disabled, taking the 17 rows above to 16.
    auto withoutLanguage = general();
    withoutLanguage.language.reset();
    const auto rows = menuRows(buildParameterMenu(state, withoutLanguage));
    EXPECT_EQ(std::count(rows.begin(), rows.end(), "Language >"), 0);
    EXPECT_EQ(rows.size(), 16u);
}

TEST_F(ContextMenu, OnAParameterItsSectionLeadsAndNoGeneralSectionFollows)
{
    auto state = onParameter(5, "Bass Gain");
    state.locked = true;
    state.pasteAvailable = true;
    // The general submenus are passed in here too, so their absence from the rows follows from the
    // target parameter and not from missing input.
    EXPECT_EQ(
        menuRows(buildParameterMenu(state, general())),
        (Rows{"[Bass Gain]", "Show in Plugin Manual #45", "Reset to Factory Default Value #36",
              "Lock When Switching Presets #300" + tick, "---", "[Plugin Settings]", "Copy as URL to Clipboard #1",
              "Paste From Clipboard #3", "Reset All to Defaults #6", "---", "[Presets]",
              "Reset to \xe2\x80\x9c\xe2\x81\xa8Warm\xe2\x81\xa9\xe2\x80\x9d Preset #15 off",
              "Update \xe2\x80\x9c\xe2\x81\xa8Warm\xe2\x81\xa9\xe2\x80\x9d Preset #28 off", "Create New Preset #21"}));
}

TEST_F(ContextMenu, ParameterItemsFollowLockabilityAndTheControlsEnablement)
{
    auto master = onParameter(0, "Master On/Off");
    master.controlEnabled = false;
    const auto rows = menuRows(buildParameterMenu(master, general()));
    // The separator in fourth place shows that the lock entry is left out, not disabled. The
    // disabled control turns off only the reset; the manual entry stays available.
    EXPECT_EQ(Rows(rows.begin(), rows.begin() + 4),
              (Rows{"[Master On/Off]", "Show in Plugin Manual #45", "Reset to Factory Default Value #36 off", "---"}));
}

TEST_F(ContextMenu, PresetItemsFollowTheModifiedFlagAndTheFactoryMark)
{
    struct Case
    {
        bool modified, factory;
        bool resetEnabled, updateEnabled;
    };
    // Reset is enabled exactly when the preset is modified. Update additionally needs a preset
    // that is not a factory one, so the third case allows the reset but refuses the update.
    for (const Case& c : {Case{false, false, false, false}, Case{true, false, true, true},
                          Case{true, true, true, false}, Case{false, true, false, false}})
    {
        auto state = onParameter(5, "Bass Gain");
        state.presetModified = c.modified;
        state.factoryPreset = c.factory;
        const auto rows = menuRows(buildParameterMenu(state, general()));
        const std::string off = " off";
        // Index 11 counts the four parameter rows and a separator, the four plugin rows and a
        // separator, then the presets header. Adding a row to an earlier section shifts this index
        // and the next.
        EXPECT_EQ(rows[11], "Reset to \xe2\x80\x9c\xe2\x81\xa8Warm\xe2\x81\xa9\xe2\x80\x9d Preset #15"
                                + (c.resetEnabled ? "" : off));
        EXPECT_EQ(rows[12], "Update \xe2\x80\x9c\xe2\x81\xa8Warm\xe2\x81\xa9\xe2\x80\x9d Preset #28"
                                + (c.updateEnabled ? "" : off));
    }
}

// A name from a preset file stays inside its quotes: a right-to-left
// override ends with the name, and a line break shows as a space.
TEST_F(ContextMenu, APresetNameKeepsToItsOwnDirectionRun)
{
    auto state = onParameter(5, "Bass Gain");
    // fromUTF8() is needed because the plain char pointer constructor of juce::String expects
    // ASCII. The literal is split so that "abc", all hex digits, is not swallowed by the escape
    // before it.
    state.presetName = juce::String::fromUTF8("\xe2\x80\xae"
                                              "abc\ndef");
    const auto rows = menuRows(buildParameterMenu(state, general()));
    EXPECT_EQ(rows[11], "Reset to \xe2\x80\x9c\xe2\x81\xa8\xe2\x80\xae"
                        "abc def\xe2\x81\xa9\xe2\x80\x9d Preset #15 off");
}

TEST(PresetUrlTextTest, OnlyTextsCarryingTheProductSlugArePastable)
{
    // The slug counts anywhere in the text, with or without a URL around it, but has to match with
    // its hyphen.
    EXPECT_TRUE(isPresetUrlText("https://example.com/p/plinth-wv?v=1"));
    EXPECT_TRUE(isPresetUrlText("plinth-wv"));
    EXPECT_FALSE(isPresetUrlText(""));
    EXPECT_FALSE(isPresetUrlText("plinth wv"));
    EXPECT_FALSE(isPresetUrlText("https://example.com/p/other?v=1"));
}

// ---- MIDI-map hand-over ----

TEST(NewestFunctionHandOverTest, ARefusedPushWaitsAndTheNewestWinsOnRetry)
{
    FunctionRing<std::vector<int>> ring(false, 2); // room for one waiting function
    NewestFunctionHandOver<std::vector<int>> handOver;
    // Copies the number into the returned function, which may run long after this call. The
    // pointer it receives is the one given to drain(), so the numbers appear in the order the
    // functions ran.
    auto record = [](int value) { return [value](std::vector<int>* seen) { seen->push_back(value); }; };

    EXPECT_TRUE(handOver.send(ring, record(1)));
    EXPECT_FALSE(handOver.send(ring, record(2))); // full
    EXPECT_FALSE(handOver.send(ring, record(3))); // replaces 2
    EXPECT_FALSE(handOver.retry(ring));           // still full: keeps waiting
    EXPECT_TRUE(handOver.isWaiting());

    std::vector<int> seen;
    ring.drain(&seen);
    // The drain above ran function 1 and freed the slot, so the waiting function 3 now goes in.
    // Function 2 was replaced and never runs.
    EXPECT_TRUE(handOver.retry(ring));
    EXPECT_FALSE(handOver.isWaiting());
    // True means that nothing is left waiting, not that something was pushed. Function 3 still
    // fills the ring at this point, so a second push would have been refused and returned false.
    EXPECT_TRUE(handOver.retry(ring)); // nothing left: pushes nothing
    ring.drain(&seen);
    EXPECT_EQ(seen, (std::vector<int>{1, 3}));
}

TEST(NewestFunctionHandOverTest, AnAcceptedSendDropsAnOlderWaitingFunction)
{
    FunctionRing<std::vector<int>> ring(false, 2);
    NewestFunctionHandOver<std::vector<int>> handOver;
    auto record = [](int value) { return [value](std::vector<int>* seen) { seen->push_back(value); }; };
    handOver.send(ring, record(1));
    handOver.send(ring, record(2)); // waits
    std::vector<int> seen;
    ring.drain(&seen);
    // The ring has room again, so 3 goes straight in and 2, still waiting, must be dropped. If it
    // were kept, a later retry would run 2 after 3 and let the older function have the last word.
    EXPECT_TRUE(handOver.send(ring, record(3)));
    // With 3 occupying the only slot, an attempt to push 2 would return false, so this also shows
    // that nothing was waiting.
    EXPECT_TRUE(handOver.retry(ring));
    ring.drain(&seen);
    EXPECT_EQ(seen, (std::vector<int>{1, 3}));
}
} // namespace
