#pragma once
// Removing mappings from a MIDI map by key, for the MIDI Learn menu's items.
// Pure; any thread.

#include "SettingsMenus.h"

#include <MidiMapping.h>

#include <vector>

// map without the given keys; absent keys are ignored.
inline MidiMap withoutMidiKeys(MidiMap map, const std::vector<MidiMapKey>& keys)
{
    for (const auto& key : keys)
        map.erase(key);
    return map;
}
