#pragma once
// How the entries of a preset file's product member are read, shared by the
// reader of a file's text (PresetTextReader.h), the reader of a parsed
// document (what a change made on the whole document lists) and the presets a
// change makes in place, so that all read exactly alike: the favourite, each
// preset, and what a fault says.
// Stateless; any thread.

#include "PresetRecords.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <stdexcept>
#include <string>

struct BusChannels;

// An entry the layout does not allow; what() names it in English ("section 2,
// preset 14: \"note\" is not a text") and never quotes the file's text.
class PresetEntryError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Where an entry is, for what() and the values-left-out note: positions
// counted from 1 in the file's own arrays.
std::string sectionPlace(size_t section);
std::string presetPlace(size_t section, size_t preset);

// The product member's "favorite": nothing when it counts as absent (null, an
// empty array or object), its text when a string; throws otherwise.
std::optional<juce::String> readFavouriteEntry(const nlohmann::json& favourite);

// One element of a section's "presets" at place; nothing when the channel
// filter leaves it out. Values that are not numbers are left out of the
// record and added to the status's note. Throws PresetEntryError for an entry
// that ends the reading of the file.
std::optional<PresetRecord> readPresetEntry(const nlohmann::json& element, const std::string& place, int kind,
                                            BusChannels buses, PresetFileStatus& notes);

// Adds the values-left-out note of from to into.
void addValuesLeftOut(PresetFileStatus& into, const PresetFileStatus& from);

// Appends a section of kind holding records (moved out) to lists, after what
// lists holds.
void appendSection(PresetLists& lists, const juce::String& title, int kind, std::vector<PresetRecord>& records);
