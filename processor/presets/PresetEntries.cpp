#include "PresetEntries.h"

#include "PresetFileFormat.h"

#include <ParameterConversions.h>
#include <ParameterTable.h>

#include <algorithm>
#include <cmath>
#include <limits>

using nlohmann::json;

namespace
{
juce::String textOf(const json& value)
{
    const std::string& text = value.get_ref<const std::string&>();
    return juce::String::fromUTF8(text.data(), int(text.size()));
}

// An optional string member: missing gives the empty text; null gives it too
// when allowed; any other non-string type ends the reading of the file.
juce::String readText(const json& object, const char* key, bool nullAllowed, const std::string& place)
{
    const auto it = object.find(key);
    if (it == object.end() || (nullAllowed && it->is_null()))
        return {};
    if (!it->is_string())
        throw PresetEntryError(place + ": \"" + key + "\" is not a text");
    return textOf(*it);
}

// One channel count of a "channels" pair: booleans as 0 and 1, numbers
// truncated toward zero and limited to the int range; other types end the reading.
int readChannelCount(const json& value, const std::string& place)
{
    if (value.is_boolean())
        return value.get<bool>() ? 1 : 0;
    if (!value.is_number())
        throw PresetEntryError(place + ": a \"channels\" pair holds something other than numbers");

    const double limited = std::clamp(std::trunc(value.get<double>()), double(std::numeric_limits<int>::min()),
                                      double(std::numeric_limits<int>::max()));
    return int(limited);
}

// The channel filter: a preset listing (input, output) pairs is kept only
// when one of them matches the main buses.
bool passesChannelFilter(const json& preset, BusChannels buses, const std::string& place)
{
    const auto it = preset.find("channels");
    if (it == preset.end() || it->is_null())
        return true;

    bool anyPair = false, matched = false;
    for (const json& element : *it)
    {
        if (element.size() != 2 || !(element.is_array() || element.is_object()))
            continue;
        if (element.is_object())
            throw PresetEntryError(place + ": a \"channels\" pair is not an array");
        const int inputs = readChannelCount(element[0], place);
        const int outputs = readChannelCount(element[1], place);
        anyPair = true;
        matched = matched || (inputs == buses.inputs && outputs == buses.outputs);
    }
    return !anyPair || matched;
}

// A stored plain value as a normalised value; only JSON numbers count (the
// parser rejects numbers that overflow a double). A value beyond single
// precision, or whose normalised image is not finite (a frequency of 0 Hz or
// below), is limited to the parameter's range first; a value that still has
// no finite image counts as absent. Values are otherwise not clamped here:
// applying the preset clamps them.
std::optional<float> normalisedValue(int index, const json& value)
{
    if (!value.is_number())
        return std::nullopt;

    constexpr double floatMax = std::numeric_limits<float>::max();
    const float x = float(std::clamp(value.get<double>(), -floatMax, floatMax));
    const float normalised = convertToNormalised(index, x);
    if (std::isfinite(normalised))
        return normalised;

    const ParameterSpec& spec = parameterSpec(index);
    const float limited = convertToNormalised(index, std::clamp(x, spec.minValue, spec.maxValue));
    return std::isfinite(limited) ? std::optional<float>(limited) : std::nullopt;
}

void noteLeftOut(PresetFileStatus& notes, const std::string& where)
{
    if (notes.valuesLeftOut++ == 0)
        notes.firstValueLeftOut = where;
}
} // namespace

std::string sectionPlace(size_t section) { return "section " + std::to_string(section); }

std::string presetPlace(size_t section, size_t preset)
{
    return sectionPlace(section) + ", preset " + std::to_string(preset);
}

std::optional<juce::String> readFavouriteEntry(const json& favourite)
{
    if (favourite.is_null() || ((favourite.is_array() || favourite.is_object()) && favourite.empty()))
        return std::nullopt;
    if (!favourite.is_string())
        throw PresetEntryError("\"favorite\" is not a text");
    return textOf(favourite);
}

std::optional<PresetRecord> readPresetEntry(const json& element, const std::string& place, int kind, BusChannels buses,
                                            PresetFileStatus& notes)
{
    if (!element.is_object())
        throw PresetEntryError(place + " is not an object");

    PresetRecord record;
    record.kind = kind;
    const auto name = element.find("name");
    if (name == element.end())
        throw PresetEntryError(place + " has no \"name\"");
    record.name = readText(element, "name", false, place);
    record.note = readText(element, "note", true, place);
    record.uuid = readText(element, "uuid", false, place);
    if (!passesChannelFilter(element, buses, place))
        return std::nullopt;

    record.values.resize(kPresetParameterCount);
    const auto values = element.find("values");
    if (values == element.end() || values->is_null())
        return record;
    if (!values->is_object())
    {
        noteLeftOut(notes, place + ", \"values\"");
        return record;
    }
    for (int i = 0; i < kPresetParameterCount; ++i)
    {
        const auto entry = values->find(std::to_string(i));
        if (entry == values->end())
            continue;
        if (const auto normalised = normalisedValue(i, *entry))
            record.values[size_t(i)] = *normalised;
        else if (!entry->is_number())
            noteLeftOut(notes, place + ", value " + std::to_string(i));
    }
    return record;
}

void addValuesLeftOut(PresetFileStatus& into, const PresetFileStatus& from)
{
    if (from.valuesLeftOut == 0)
        return;
    if (into.valuesLeftOut == 0)
        into.firstValueLeftOut = from.firstValueLeftOut;
    into.valuesLeftOut += from.valuesLeftOut;
}

void appendSection(PresetLists& lists, const juce::String& title, int kind, std::vector<PresetRecord>& records)
{
    PresetSection section;
    section.title = title;
    section.firstPreset = int(lists.presets.size());
    section.presetCount = int(records.size());
    section.endPreset = section.firstPreset + section.presetCount;
    section.kind = kind;
    for (PresetRecord& record : records)
    {
        record.sectionIndex = int(lists.sections.size());
        lists.presets.push_back(std::move(record));
    }
    lists.sections.push_back(section);
}
