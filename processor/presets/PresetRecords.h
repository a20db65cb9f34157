#pragma once
// What the preset store holds after reading the preset files.

#include <MRVChecked.h>
#include <juce_core/juce_core.h>

#include <string>
#include <vector>

// File kinds, also carried by every section and preset read from the file.
inline constexpr int kFactoryPresetKind = 0;
inline constexpr int kUserPresetKind = 1;

// What the last reading of a preset file found. A file that is missing or
// empty, or holds no member for this product, is read (it lists nothing); a
// missing one says so, since a missing factory file is a fault (a missing
// user file is made by the first save).
enum class PresetFileProblem
{
    none,
    tooLarge,   // larger than the preset file limit; not read at all
    cannotOpen, // there, but not a regular file or not readable
    notJson,    // not JSON as the layout allows it (truncated, junk, comments, invalid UTF-8)
    wrongShape, // JSON, but a member the layout reads has the wrong type
};

struct PresetFileStatus
{
    PresetFileProblem problem = PresetFileProblem::none;
    // For an unreadable file, where it went wrong in the reader's own words
    // ("line 3, column 7", "section 2, preset 14: \"note\" is not a text"),
    // for the diagnostics report; empty for a readable file.
    std::string detail;
    // Preset values that are not numbers: left out of their presets, while
    // the file still reads and a rewrite keeps them as they are. How many, in
    // the presets listed, and where the first is ("section 1, preset 2, value 5").
    int valuesLeftOut = 0;
    std::string firstValueLeftOut;
    bool missing = false; // no file at the path

    bool readable() const { return problem == PresetFileProblem::none; }
};

struct PresetFile
{
    int kind = kFactoryPresetKind;
    juce::String path;
    PresetFileStatus status; // of the last reading
};

struct PresetSection
{
    juce::String title;
    bool expanded = false; // shown opened in the preset browser
    int firstPreset = 0;
    int presetCount = 0;
    int endPreset = 0; // firstPreset + presetCount
    int kind = kFactoryPresetKind;
};

struct PresetRecord
{
    int sectionIndex = 0;
    juce::String name;
    juce::String note;
    juce::String uuid;
    std::vector<MRVChecked<float>> values; // 24 normalised values; valid = stored by the preset
    int kind = kFactoryPresetKind;
};

// The lists one reading of the preset files produces.
struct PresetLists
{
    std::vector<PresetSection> sections;
    std::vector<PresetRecord> presets;
    std::vector<juce::String> favourites; // at most one per file, in file order
};
