#pragma once
// Reads the text of a preset file into the store's lists as the layout allows
// (PresetFileFormat.h), straight from the parser's events: only one preset at
// a time is built as a JSON value, and nothing of what the store does not keep
// ("url", "about", other members) is built at all, so a large library costs
// little more than its lists. It reads exactly what reading the parsed
// document would (PresetEntries.h): the last of duplicate members counts,
// a fault keeps the sections completed before it, text that does not parse
// adds nothing. Stateless; any thread.

#include "PresetFileFormat.h"

#include <string>

struct PresetTextReading
{
    PresetFileStatus status;
    // The root has the legacy product key and not the product key: the lists
    // are those of its legacy member, and the file wants migrating.
    bool legacyOnly = false;
};

// Appends what text holds to lists; an empty text holds nothing.
PresetTextReading readPresetText(const std::string& text, int kind, BusChannels buses, PresetLists& lists);
