#pragma once
// The preset file layout shared by the user and the factory presets files:
// reading a file into the store's lists and writing the user file back.

#include "PresetRecords.h"

#include <ReplaceFile.h>
#include <WriteFailure.h>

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

// Preset files are read only up to this size; a larger one counts as
// unreadable. The product's own writer spends about 1.3 KB on a preset, so
// this holds some 50,000 presets.
inline constexpr size_t kMaxPresetFileBytes = size_t(64) << 20;

// Appends the file's favourite, sections and presets to lists. A missing or
// empty file adds nothing and is no fault. A file keyed only by the legacy
// product number gets the product key beside it, rewritten to disk when the
// result reads whole (faults: the tests' seam of that write, ReplaceFile.h);
// its presets are read from the migrated copy even when the rewrite fails. Any fault ends the reading of the file: completed
// sections stay, the section in progress is dropped, and the status says
// where. Values that are not numbers are left out of their presets; the
// status counts them.
PresetFileStatus readPresetFile(const juce::File& file, int kind, BusChannels buses, PresetLists& lists,
                                size_t maxBytes = kMaxPresetFileBytes, const mrvfiles::WriteFaults& faults = {});

// The same for the file's text, already read within the limit.
PresetFileStatus readPresetFileText(const juce::File& file, const std::string& text, int kind, BusChannels buses,
                                    PresetLists& lists, size_t maxBytes = kMaxPresetFileBytes,
                                    const mrvfiles::WriteFaults& faults = {});

// Reads a parsed file's root as readPresetFile reads its text (a root keyed
// only by the legacy number by its migrated copy), into lists: what a change
// made on the parsed document lists, without parsing the text written.
PresetFileStatus readPresetRoot(const nlohmann::json& root, int kind, BusChannels buses, PresetLists& lists);

// The file's whole content as raw bytes: empty when the file is missing; a
// problem and no bytes when it is larger than maxBytes or cannot be read (so
// that no writer replaces it).
struct PresetFileText
{
    std::string bytes;
    PresetFileStatus status;
};
PresetFileText loadPresetFileText(const juce::File& file, size_t maxBytes = kMaxPresetFileBytes);

// Parses preset file text (exceptions enabled, no comments); empty text gives null.
nlohmann::json parsePresetText(const std::string& text);

// Copies a member keyed by the legacy product number to the product key when
// the root has no product key; true when it did.
bool migrateLegacyKey(nlohmann::json& root);

// Why a file could not be read, in English for the diagnostics report
// ("not valid JSON", "larger than 64 MB"); empty for a readable file.
std::string presetFileProblemText(const PresetFileStatus& status);

// The text written for root: 4-space indent, members in key order, UTF-8
// unescaped, "\r\n" line ends. Throws the library's type error for invalid UTF-8.
std::string serialisePresetRoot(const nlohmann::json& root);

// Replaces the content of file, a write target (WriteTarget.h), with text
// (ReplaceFile.h: through a temporary file beside it, keeping its mode; a new
// file gets its folder when missing). Nothing when done, else why not: the
// text is larger than maxBytes (a file the reader would refuse is never
// written), the file is read-only, or the write failed; the old file then
// stays as it was. The caller holds the file's lock (ExclusiveFileLock.h): it
// is one of several writers. faults: the tests' seam (ReplaceFile.h).
std::optional<mrvfiles::WriteFailure> writePresetText(const juce::File& file, const std::string& text,
                                                      size_t maxBytes = kMaxPresetFileBytes,
                                                      const mrvfiles::WriteFaults& faults = {});

// writePresetText with the serialised root.
std::optional<mrvfiles::WriteFailure> writePresetRoot(const juce::File& file, const nlohmann::json& root,
                                                      size_t maxBytes = kMaxPresetFileBytes,
                                                      const mrvfiles::WriteFaults& faults = {});

// The "sections" array a user file gets when it has none.
nlohmann::json userSectionTemplate();

// {"name", "note", "url", "uuid", "values": "0".."23"} with each value widened to double.
nlohmann::json makePresetObject(const juce::String& name, const juce::String& note, const juce::String& url,
                                const juce::String& uuid, const PresetValues& values);

// A preset's "values" member: {"0".."23"} with each value widened to double.
nlohmann::json makePresetValues(const PresetValues& values);

// The first preset object, in any section of a user file's "sections", carrying uuid; null when none does.
nlohmann::json* findPresetByUuid(nlohmann::json& sections, const std::string& uuid);

// Puts preset into the user file's root. The entry replaced is the first one,
// in any section, whose "uuid" equals matchUuid (when it is not empty);
// otherwise the first one in the first section whose "name" equals the
// preset's name; otherwise the preset is appended to the first section. The
// product member's "sections" are created from the template when missing.
// Throws the library's errors for members of the wrong type.
void putPresetIntoUserRoot(nlohmann::json& root, const nlohmann::json& preset, const std::string& matchUuid);

// A new random version-4 UUID in lower-case dashed form.
juce::String createPresetIdentifier();
