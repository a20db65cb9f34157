#include "PresetFileFormat.h"

#include <BoundedRead.h>
#include <ParameterConversions.h>
#include <ParameterTable.h>
#include <ProductConstants.h>
#include <TemporaryFiles.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <stdexcept>

using nlohmann::json;

namespace
{
const char* const userSectionTemplateText = R"({"sections": [{
    "section": "User",
    "about": "User presets. Hooray!\n",
    "presets": []
}]})";

// "favorite" counts as absent when null, an empty array or an empty object.
bool isAbsentFavourite(const json& favourite)
{
    return favourite.is_null() || ((favourite.is_array() || favourite.is_object()) && favourite.empty());
}

juce::String toText(const json& value)
{
    const std::string& text = value.get_ref<const std::string&>(); // throws unless a string
    return juce::String::fromUTF8(text.data(), int(text.size()));
}

// An optional string member: missing gives the empty text; null gives it too
// when allowed; any other non-string type ends the reading of the file.
juce::String readText(const json& object, const char* key, bool nullAllowed)
{
    const auto it = object.find(key);
    if (it == object.end() || (nullAllowed && it->is_null()))
        return {};
    return toText(*it);
}

// One channel count of a "channels" pair: booleans as 0 and 1, numbers
// truncated toward zero and limited to the int range; other types end the reading.
int readChannelCount(const json& value)
{
    if (value.is_boolean())
        return value.get<bool>() ? 1 : 0;
    if (!value.is_number())
        return value.get<int>(); // throws the library's type error

    const double limited = std::clamp(std::trunc(value.get<double>()), double(std::numeric_limits<int>::min()),
                                      double(std::numeric_limits<int>::max()));
    return int(limited);
}

// The channel filter: a preset listing (input, output) pairs is kept only
// when one of them matches the main buses.
bool passesChannelFilter(const json& preset, BusChannels buses)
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
            throw std::invalid_argument("channels: a pair must be an array");
        const int inputs = readChannelCount(element[0]);
        const int outputs = readChannelCount(element[1]);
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

// One preset; nothing when the channel filter leaves it out.
std::optional<PresetRecord> readPreset(const json& element, int sectionIndex, int kind, BusChannels buses)
{
    if (!element.is_object())
        throw std::invalid_argument("preset: not an object");

    PresetRecord record;
    record.sectionIndex = sectionIndex;
    record.kind = kind;
    record.name = toText(element.at("name"));
    record.note = readText(element, "note", true);
    record.uuid = readText(element, "uuid", false);
    if (!passesChannelFilter(element, buses))
        return std::nullopt;

    record.values.resize(kPresetParameterCount);
    const auto values = element.find("values");
    if (values != element.end() && values->is_object())
    {
        for (int i = 0; i < kPresetParameterCount; ++i)
        {
            const auto entry = values->find(std::to_string(i));
            if (entry == values->end())
                continue;
            if (const auto normalised = normalisedValue(i, *entry))
                record.values[size_t(i)] = *normalised;
        }
    }
    return record;
}

void readSections(const json& sections, int kind, BusChannels buses, PresetLists& lists)
{
    if (sections.is_null())
        return;
    if (!sections.is_array())
        throw std::invalid_argument("sections: not an array");

    for (const json& section : sections)
    {
        if (section.is_null())
            continue;
        if (!section.is_object())
            throw std::invalid_argument("section: not an object");

        const auto title = section.find("section");
        const auto presets = section.find("presets");
        if (presets == section.end() || presets->is_null())
            continue;
        if (!presets->is_array())
            throw std::invalid_argument("presets: not an array");

        const size_t start = lists.presets.size();
        const int sectionIndex = int(lists.sections.size());
        try
        {
            for (const json& element : *presets)
                if (auto record = readPreset(element, sectionIndex, kind, buses))
                    lists.presets.push_back(std::move(*record));
        }
        catch (...)
        {
            lists.presets.resize(start);
            throw;
        }

        if (lists.presets.size() > start)
        {
            PresetSection record;
            if (title != section.end() && title->is_string())
                record.title = toText(*title);
            record.firstPreset = int(start);
            record.presetCount = int(lists.presets.size() - start);
            record.endPreset = record.firstPreset + record.presetCount;
            record.kind = kind;
            lists.sections.push_back(record);
        }
    }
}

// The favourite and the sections of a parsed file. A null root and a root
// without this product's member hold nothing; any other shape the layout does
// not allow throws.
void readRoot(const json& root, int kind, BusChannels buses, PresetLists& lists)
{
    if (root.is_null())
        return;
    if (!root.is_object())
        throw std::invalid_argument("the file is not a JSON object");
    const auto product = root.find(kPluginCode);
    if (product == root.end() || product->is_null())
        return;
    if (!product->is_object())
        throw std::invalid_argument(std::string("the member \"") + kPluginCode + "\" is not an object");

    const auto favourite = product->find("favorite");
    if (favourite != product->end() && !isAbsentFavourite(*favourite))
        lists.favourites.push_back(toText(*favourite));

    if (const auto sections = product->find("sections"); sections != product->end())
        readSections(*sections, kind, buses, lists);
}

// Copies a member keyed by the legacy product number to the product key; true when it did.
bool migrateLegacyKey(json& root)
{
    if (!root.is_object() || !root.contains(kLegacyProductKey) || root.contains(kPluginCode))
        return false;
    root[kPluginCode] = root[kLegacyProductKey];
    return true;
}

PresetFileStatus problemOf(PresetFileProblem problem, const char* detail)
{
    PresetFileStatus status;
    status.problem = problem;
    status.detail = detail != nullptr ? detail : "";
    constexpr size_t longest = 300; // a parser's message quotes the text it met
    if (status.detail.size() > longest)
        status.detail.resize(longest);
    return status;
}

// Runs read and turns what it throws into a status.
template <typename Read>
PresetFileStatus readingStatus(Read&& read)
{
    try
    {
        read();
        return {};
    }
    catch (const std::bad_alloc&)
    {
        return problemOf(PresetFileProblem::cannotOpen, "out of memory");
    }
    catch (const std::exception& e)
    {
        return problemOf(PresetFileProblem::wrongShape, e.what());
    }
    catch (...)
    {
        return problemOf(PresetFileProblem::wrongShape, nullptr);
    }
}
} // namespace

PresetFileText loadPresetFileText(const juce::File& file, size_t maxBytes)
{
    PresetFileText text;
    mrvfiles::BoundedFile read = mrvfiles::readFileUpTo(file.getFullPathName().toStdString(), maxBytes);
    switch (read.outcome)
    {
    case mrvfiles::BoundedFile::Outcome::read: text.bytes = std::move(read.bytes); break;
    case mrvfiles::BoundedFile::Outcome::missing: break;
    case mrvfiles::BoundedFile::Outcome::tooLarge: text.status.problem = PresetFileProblem::tooLarge; break;
    case mrvfiles::BoundedFile::Outcome::failed: text.status.problem = PresetFileProblem::cannotOpen; break;
    }
    return text;
}

json parsePresetText(const std::string& text)
{
    if (text.empty())
        return nullptr;
    return json::parse(text, nullptr, true, false);
}

PresetFileStatus readPresetFile(const juce::File& file, int kind, BusChannels buses, PresetLists& lists,
                                size_t maxBytes)
{
    const PresetFileText text = loadPresetFileText(file, maxBytes);
    if (!text.status.readable())
        return text.status;
    if (text.bytes.empty())
        return {};

    json root;
    try
    {
        root = parsePresetText(text.bytes);
    }
    catch (const std::bad_alloc&)
    {
        return problemOf(PresetFileProblem::cannotOpen, "out of memory");
    }
    catch (const std::exception& e)
    {
        // The parser's errors, a number beyond double precision among them.
        return problemOf(PresetFileProblem::notJson, e.what());
    }

    bool migrated = false;
    PresetFileStatus status = readingStatus([&] {
        migrated = migrateLegacyKey(root);
        readRoot(root, kind, buses, lists);
    });
    // Only a file that reads whole is rewritten with its migrated member.
    if (status.readable() && migrated)
        writePresetRoot(file, root, maxBytes);
    return status;
}

PresetFileStatus checkPresetRoot(const json& root)
{
    PresetLists scratch;
    return readingStatus([&] {
        // A legacy file is judged as the reader sees it: by its migrated copy.
        if (root.is_object() && root.contains(kLegacyProductKey) && !root.contains(kPluginCode))
        {
            json migrated = root;
            migrateLegacyKey(migrated);
            readRoot(migrated, kUserPresetKind, {}, scratch);
        }
        else
            readRoot(root, kUserPresetKind, {}, scratch);
    });
}

std::string presetFileProblemText(const PresetFileStatus& status)
{
    switch (status.problem)
    {
    case PresetFileProblem::none: return {};
    case PresetFileProblem::tooLarge: return "larger than " + mrvfiles::sizeLimitText(kMaxPresetFileBytes);
    case PresetFileProblem::cannotOpen: return "could not be opened";
    case PresetFileProblem::notJson: return "not valid JSON";
    case PresetFileProblem::wrongShape: return "an entry has the wrong type";
    }
    return {};
}

std::string serialisePresetRoot(const json& root)
{
    const std::string text = root.dump(4, ' ', false, json::error_handler_t::strict);
    std::string crlf;
    crlf.reserve(text.size() + text.size() / 8);
    for (const char c : text)
    {
        if (c == '\n')
            crlf += '\r';
        crlf += c;
    }
    return crlf;
}

bool writePresetRoot(const juce::File& file, const json& root, size_t maxBytes)
{
    const std::string text = serialisePresetRoot(root);
    if (text.size() > maxBytes || !file.getParentDirectory().createDirectory())
        return false;

    const juce::File temporary(mrvfiles::temporaryFileFor(file.getFullPathName().toStdString()).string());
    bool written = false;
    {
        juce::FileOutputStream out(temporary);
        written = out.openedOk() && out.write(text.data(), text.size());
        out.flush();
        written = written && !out.getStatus().failed();
    }
    // rename(2) replaces the old file in one step, so no reader or kill ever finds it missing.
    if (!written || std::rename(temporary.getFullPathName().toRawUTF8(), file.getFullPathName().toRawUTF8()) != 0)
    {
        temporary.deleteFile();
        return false;
    }
    mrvfiles::removeStaleTemporaryFiles(file.getFullPathName().toStdString());
    return true;
}

json userSectionTemplate()
{
    return json::parse(userSectionTemplateText)["sections"];
}

json makePresetObject(const juce::String& name, const juce::String& note, const juce::String& url,
                      const juce::String& uuid, const PresetValues& values)
{
    json preset = json::object();
    preset["name"] = name.toStdString();
    preset["note"] = note.toStdString();
    preset["url"] = url.toStdString();
    preset["uuid"] = uuid.toStdString();
    json& stored = preset["values"] = json::object();
    for (int i = 0; i < kPresetParameterCount; ++i)
        stored[std::to_string(i)] = double(values[size_t(i)]);
    return preset;
}

namespace
{
// The first preset object, in any section of the user file, carrying uuid.
json* findPresetByUuid(json& sections, const std::string& uuid)
{
    if (uuid.empty() || !sections.is_array())
        return nullptr;
    for (json& section : sections)
    {
        if (!section.is_object())
            continue;
        const auto presets = section.find("presets");
        if (presets == section.end() || !presets->is_array())
            continue;
        for (json& preset : *presets)
        {
            const auto id = preset.is_object() ? preset.find("uuid") : preset.end();
            if (preset.is_object() && id != preset.end() && *id == uuid)
                return &preset;
        }
    }
    return nullptr;
}
} // namespace

void putPresetIntoUserRoot(json& root, const json& preset, const std::string& matchUuid)
{
    const bool hasSections = root.is_object() && root.contains(kPluginCode) && root[kPluginCode].is_object()
                             && root[kPluginCode].contains("sections");
    if (!hasSections)
        root[kPluginCode]["sections"] = userSectionTemplate();

    json& sections = root[kPluginCode]["sections"];
    if (json* existing = findPresetByUuid(sections, matchUuid))
    {
        *existing = preset;
        return;
    }

    json& target = sections[0]["presets"];
    if (target.is_null())
        target = json::array();
    for (json& element : target)
    {
        if (!element.is_object())
            throw std::domain_error("presets: an element is not an object");
        const auto name = element.find("name");
        if (name != element.end() && *name == preset.at("name"))
        {
            element = preset;
            return;
        }
    }
    target.push_back(preset);
}

juce::String createPresetIdentifier()
{
    return juce::Uuid().toDashedString();
}
