#pragma once
// The JSON payloads the plug-in state carries as attribute text: the 24
// parameter locks and the MIDI map. Free functions, so they can be checked
// (and fuzzed) without a processor. Readers never throw: malformed text gives
// what could be read before the fault.
//
// Entry points:
//   writeParameterLockStates / readParameterLockStates  ("ParameterLockStates")
//   writeMidiMap / readMidiMap                          ("MidiMap")

#include "MidiMapping.h"

#include <juce_core/juce_core.h>

#include <array>

inline constexpr int kNumLockedParameters = 24;
using ParameterLocks = std::array<bool, kNumLockedParameters>;

// A compact JSON object {"0":false,...,"23":false}, keys in byte order.
juce::String writeParameterLockStates(const ParameterLocks& locks);

// All unlocked for empty or unparsable text; otherwise the locks "0", "1", ...
// in index order up to the first member that is missing or not a boolean.
ParameterLocks readParameterLockStates(const juce::String& text);

// A compact JSON array of [[type, number], index] entries in the map's order.
juce::String writeMidiMap(const MidiMap& map);

// Empty for empty or unparsable text. Entries are read in order (array
// elements, object member values, or a lone scalar) until the first one that
// is not [[type, number], index] with numbers; an entry whose type is not 0,
// 1 or 2, whose number is not an integer, or whose index is not an integer in
// 0..23 is skipped, so nothing outside the parameter table ever reaches the
// audio thread. A later entry with the same key overwrites an earlier one.
MidiMap readMidiMap(const juce::String& text);
