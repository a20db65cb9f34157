#pragma once
// The preset file layout shared by the user and the factory presets files:
// reading a file into the store's lists and writing the user file back.

#include "PresetRecords.h"

#include <juce_core/juce_core.h>
#include <nlohmann/json.hpp>

#include <array>
#include <optional>
#include <string>

inline constexpr int kPresetParameterCount = 24;
using PresetValues = std::array<float, kPresetParameterCount>;

// Channel counts of the processor's main buses, for the presets' channel filter.
struct BusChannels
{
    int inputs = 0;
    int outputs = 0;
};

// Appends the file's favourite, sections and presets to lists. A missing or
// empty file adds nothing. A file keyed only by the legacy product number gets
// the product key beside it, rewritten to disk; its presets are read from the
// migrated copy even when the rewrite fails. Any fault ends the reading of the
// file silently: completed sections stay, the section in progress is dropped.
void readPresetFile(const juce::File& file, int kind, BusChannels buses, PresetLists& lists);

// The file's whole content as raw bytes: empty when the file is missing,
// nothing when it exists but cannot be read (so that no writer replaces it).
std::optional<std::string> loadPresetFileText(const juce::File& file);

// Parses preset file text (exceptions enabled, no comments); empty text gives null.
nlohmann::json parsePresetText(const std::string& text);

// The text written for root: 4-space indent, members in key order, UTF-8
// unescaped, "\r\n" line ends. Throws the library's type error for invalid UTF-8.
std::string serialisePresetRoot(const nlohmann::json& root);

// Replaces the file's content with the serialised root through a temporary
// file beside it (created with its folder when missing). False when the text
// could not be written completely; the old file then stays as it was.
bool writePresetRoot(const juce::File& file, const nlohmann::json& root);

// The "sections" array a user file gets when it has none.
nlohmann::json userSectionTemplate();

// {"name", "note", "url", "uuid", "values": "0".."23"} with each value widened to double.
nlohmann::json makePresetObject(const juce::String& name, const juce::String& note, const juce::String& url,
                                const juce::String& uuid, const PresetValues& values);

// Puts preset into the user file's root. The entry replaced is the first one,
// in any section, whose "uuid" equals matchUuid (when it is not empty);
// otherwise the first one in the first section whose "name" equals the
// preset's name; otherwise the preset is appended to the first section. The
// product member's "sections" are created from the template when missing.
// Throws the library's errors for members of the wrong type.
void putPresetIntoUserRoot(nlohmann::json& root, const nlohmann::json& preset, const std::string& matchUuid);

// A new random version-4 UUID in lower-case dashed form.
juce::String createPresetIdentifier();
