#pragma once
// The window's settings submenus as models: the language menu (language names
// in their own scripts), the sorted preferences menu and the MIDI Learn menu.
// Each builder reads only what it is given, so every opening rebuilds from the
// current state; command items carry menuItemId ids (MenuItemId.h), MIDI-map
// items carry -1 and their own action. The diagnostics item is built with the
// diagnostics popup.
//
// Threads: message thread (JUCE menus). The returned menus own their items;
// the MIDI-map actions hold copies of their keys and of the clear action.

#include "KelUserPrefs.h"

#include <MidiMapping.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <utility>
#include <vector>

using MidiMapKey = std::pair<MidiMessageType, int>;
// Removes the given keys from the MIDI map everywhere (the editor's midiClearMap).
using MidiClearAction = std::function<void(std::vector<MidiMapKey>)>;

// The name of a language in its own script ("Español", "日本語"); empty
// outside 0 to 12.
juce::String languageNativeName(int language);

// One item per offered language in menu order, ticked on languageInEffect.
juce::PopupMenu buildLanguageMenu(int languageInEffect);

// Whether the system has an appearance setting that "Auto" can follow, so the
// dark-mode entry offers Off, On and Auto rather than a single toggle.
bool hasSystemAppearanceSetting(juce::SystemStats::OperatingSystemType os);

// The preferences in natural order of their titles. gpuMode is the
// GPUAcceleration value the window was opened with; windowPercent is the
// window scale in effect, which Window Size ticks (a host may have refused
// the size UIScale asks for).
juce::PopupMenu buildPreferencesMenu(const KelUserPrefs& prefs, int gpuMode, juce::SystemStats::OperatingSystemType os,
                                     int windowPercent);

// "Clear All" (with mappings), "Mapped (n) " listing each mapping in key
// order, a separator and "MIDI Learn…" ticked while learning. Mappings to an
// index outside 0 to 23 are left out of the list (a damaged saved state).
juce::PopupMenu buildMidiLearnMenu(const MidiMap& map, bool learnOn, const MidiClearAction& clear);

// The list text of one mapping: "Pitch Bend", "CC #74", "Note Db4" + ": " + name.
juce::String midiMappingText(const MidiMapKey& key, const juce::String& parameterName);
