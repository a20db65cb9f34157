/*
 * Turns preset files into lists and JSON trees back into files. A reading loads the bytes up to a
 * limit, has readPresetText fill the lists, and may then write the file anew under its lock when
 * the reader reports the legacy member alone. readPresetRoot does the same job on an already
 * parsed tree through readRoot and readSections, whose thrown errors become a status. A write
 * takes a tree, such as one putPresetIntoUserRoot has changed, through serialisePresetRoot and the
 * size check of writePresetText to replaceFile.
 */
#include "PresetFileFormat.h"

#include "PresetEntries.h"
#include "PresetTextReader.h"

#include <BoundedRead.h>
#include <ExclusiveFileLock.h>
#include <ProductConstants.h>
#include <WriteTarget.h>

#include <algorithm>
#include <cmath>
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

juce::String toText(const json& value)
{
    const std::string& text = value.get_ref<const std::string&>(); // throws unless a string
    return juce::String::fromUTF8(text.data(), int(text.size()));
}

void readSections(const json& sections, int kind, BusChannels buses, PresetLists& lists, PresetFileStatus& notes)
{
    if (sections.is_null())
        return;
    if (!sections.is_array())
        throw PresetEntryError("\"sections\" is not an array");

    // Counted from 1 and raised before the null check, so a skipped section still counts and an
    // error names the place seen in the file.
    size_t sectionPosition = 0;
    for (const json& section : sections)
    {
        ++sectionPosition;
        if (section.is_null())
            continue;
        if (!section.is_object())
            throw PresetEntryError(sectionPlace(sectionPosition) + " is not an object");

        const auto title = section.find("section");
        const auto presets = section.find("presets");
        if (presets == section.end() || presets->is_null())
            continue;
        if (!presets->is_array())
            throw PresetEntryError(sectionPlace(sectionPosition) + ": \"presets\" is not an array");

        const size_t start = lists.presets.size();
        // The section's index is taken before it is appended. That holds because nothing else is
        // appended in between, and a section is appended whenever one of its presets was kept.
        const int sectionIndex = int(lists.sections.size());
        // Collected apart and added to notes only once the section has been read to its end with a
        // preset kept.
        PresetFileStatus sectionNotes;
        try
        {
            size_t presetPosition = 0;
            for (const json& element : *presets)
            {
                const std::string place = presetPlace(sectionPosition, ++presetPosition);
                if (auto record = readPresetEntry(element, place, kind, buses, sectionNotes))
                {
                    record->sectionIndex = sectionIndex;
                    lists.presets.push_back(std::move(*record));
                }
            }
        }
        catch (...)
        {
            // Takes back this section's presets, so that none is left without a section entry that
            // covers it; sections read earlier stay.
            lists.presets.resize(start);
            throw;
        }

        if (lists.presets.size() > start)
        {
            PresetSection record;
            if (title != section.end() && title->is_string())
                record.title = toText(*title);
            // With 3 presets before and 5 now, firstPreset is 3, presetCount 2 and endPreset 5,
            // one past the last.
            record.firstPreset = int(start);
            record.presetCount = int(lists.presets.size() - start);
            record.endPreset = record.firstPreset + record.presetCount;
            record.kind = kind;
            lists.sections.push_back(record);
            addValuesLeftOut(notes, sectionNotes);
        }
    }
}

// The favourite and the sections of a parsed file. A null root and a root
// without this product's member hold nothing; any other shape the layout does
// not allow throws.
void readRoot(const json& root, int kind, BusChannels buses, PresetLists& lists, PresetFileStatus& notes)
{
    if (root.is_null())
        return;
    if (!root.is_object())
        throw PresetEntryError("the file is not a JSON object");
    const auto product = root.find(kPluginCode);
    if (product == root.end() || product->is_null())
        return;
    if (!product->is_object())
        throw PresetEntryError("the member \"" + kPluginCode + "\" is not an object");

    // Read before the sections, so a favourite is already in the lists if a section throws.
    if (const auto favourite = product->find("favorite"); favourite != product->end())
        if (const auto text = readFavouriteEntry(*favourite))
            lists.favourites.push_back(*text);

    if (const auto sections = product->find("sections"); sections != product->end())
        readSections(*sections, kind, buses, lists, notes);
}

PresetFileStatus problemOf(PresetFileProblem problem, std::string detail)
{
    PresetFileStatus status;
    status.problem = problem;
    status.detail = std::move(detail);
    return status;
}

// Runs read and turns what it throws into a status; read adds its notes to the status given.
template <typename Read>
PresetFileStatus readingStatus(Read&& read)
{
    // What read noted before it threw is dropped: the caller gets a fresh status with the problem.
    PresetFileStatus notes;
    try
    {
        read(notes);
        return notes;
    }
    catch (const std::bad_alloc&)
    {
        return problemOf(PresetFileProblem::cannotOpen, "out of memory");
    }
    catch (const PresetEntryError& e)
    {
        return problemOf(PresetFileProblem::wrongShape, e.what());
    }
    catch (...)
    {
        return problemOf(PresetFileProblem::wrongShape, "an entry could not be read");
    }
}
} // namespace

PresetFileText loadPresetFileText(const juce::File& file, size_t maxBytes)
{
    PresetFileText text;
    mrvfiles::BoundedFile read = mrvfiles::readFileUpTo(file.getFullPathName().toStdString(), maxBytes);
    // A missing file is not a problem, only marked as missing; bytes are filled in the read case
    // alone.
    switch (read.outcome)
    {
    case mrvfiles::BoundedFile::Outcome::read: text.bytes = std::move(read.bytes); break;
    case mrvfiles::BoundedFile::Outcome::missing: text.status.missing = true; break;
    case mrvfiles::BoundedFile::Outcome::tooLarge: text.status.problem = PresetFileProblem::tooLarge; break;
    case mrvfiles::BoundedFile::Outcome::failed: text.status.problem = PresetFileProblem::cannotOpen; break;
    }
    return text;
}

bool migrateLegacyKey(json& root)
{
    // Does nothing when the current member exists, so that one is not overwritten by the legacy
    // one. The legacy member stays beside its copy.
    if (!root.is_object() || !root.contains(kLegacyProductKey) || root.contains(kPluginCode))
        return false;
    root[kPluginCode] = root[kLegacyProductKey];
    return true;
}

json parsePresetText(const std::string& text)
{
    // json::parse throws on empty input, so an empty text is made the null document here. Other
    // invalid JSON throws, and comments count as invalid.
    if (text.empty())
        return nullptr;
    return json::parse(text, nullptr, true, false);
}

PresetFileStatus readPresetFile(const juce::File& file, int kind, BusChannels buses, PresetLists& lists,
                                size_t maxBytes, const mrvfiles::WriteFaults& faults)
{
    const PresetFileText text = loadPresetFileText(file, maxBytes);
    if (!text.status.readable() || text.status.missing)
        return text.status;
    return readPresetFileText(file, text.bytes, kind, buses, lists, maxBytes, faults);
}

PresetFileStatus readPresetFileText(const juce::File& file, const std::string& text, int kind, BusChannels buses,
                                    PresetLists& lists, size_t maxBytes, const mrvfiles::WriteFaults& faults)
{
    PresetTextReading reading;
    try
    {
        reading = readPresetText(text, kind, buses, lists);
    }
    catch (const std::bad_alloc&)
    {
        return problemOf(PresetFileProblem::cannotOpen, "out of memory");
    }
    // Only a file that reads whole is rewritten with its migrated member, and
    // only under the file's lock while it still holds this text, so the
    // rewrite never replaces what another writer wrote since. A reader does
    // not wait for the lock: a later reading migrates.
    if (reading.legacyOnly && reading.status.readable())
    {
        try
        {
            // The lock, the comparison and the write all go to target.file, so they concern one
            // and the same file.
            const mrvfiles::WriteTarget target = mrvfiles::writeTargetOf(file.getFullPathName().toStdString());
            if (target.failure)
                return reading.status;
            const juce::File written(juce::String::fromUTF8(target.file.c_str()));
            const mrvfiles::ExclusiveFileLock lock(target.file, std::chrono::milliseconds(0));
            // lock lives until the end of the try block and so covers the write as well. Bytes
            // that differ mean the file has changed since it was read, and it is left alone.
            if (lock.holds() && loadPresetFileText(written, maxBytes).bytes == text)
            {
                json root = parsePresetText(text);
                migrateLegacyKey(root);
                // A failure returned here is not passed on; the status of the reading stands
                // either way.
                writePresetRoot(written, root, maxBytes, faults);
            }
        }
        catch (const std::exception&)
        {
            // Its presets are read all the same, from the migrated copy.
        }
    }
    return reading.status;
}

PresetFileStatus readPresetRoot(const json& root, int kind, BusChannels buses, PresetLists& lists)
{
    return readingStatus([&](PresetFileStatus& notes) {
        // A legacy file is judged as the reader sees it: by its migrated copy.
        if (root.is_object() && root.contains(kLegacyProductKey) && !root.contains(kPluginCode))
        {
            // root is const, so the migration works on a copy, made only in this case.
            json migrated = root;
            migrateLegacyKey(migrated);
            readRoot(migrated, kind, buses, lists, notes);
        }
        else
            readRoot(root, kind, buses, lists, notes);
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
    // Line breaks inside strings are escaped by dump, so only those of the layout become CRLF.
    // PresetFileChange.cpp has this form built into its indent constants and lineBreak, so a
    // change of indent or line end must be made in both places. Invalid UTF-8 throws.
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

std::optional<mrvfiles::WriteFailure> writePresetRoot(const juce::File& file, const json& root, size_t maxBytes,
                                                      const mrvfiles::WriteFaults& faults)
{
    return writePresetText(file, serialisePresetRoot(root), maxBytes, faults);
}

std::optional<mrvfiles::WriteFailure> writePresetText(const juce::File& file, const std::string& text,
                                                      size_t maxBytes, const mrvfiles::WriteFaults& faults)
{
    const std::filesystem::path path = file.getFullPathName().toStdString();
    // Checked on the finished text, carriage returns included, and before the folder or file is
    // touched, so a refused write leaves the old file in place.
    if (text.size() > maxBytes)
        return mrvfiles::WriteFailure{"it would be larger than " + mrvfiles::sizeLimitText(maxBytes)
                                          + ", more than is read back",
                                      path};
    std::error_code ignored; // a folder that cannot be made is told by the write
    std::filesystem::create_directories(path.parent_path(), ignored);
    return mrvfiles::replaceFile(path, text, {0644, false, faults});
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
    preset["values"] = makePresetValues(values);
    return preset;
}

json makePresetValues(const PresetValues& values)
{
    // Keys are the indexes as text. The library sorts object keys as strings, so "10" comes before
    // "2" in the file and the order there says nothing about the parameter order.
    json stored = json::object();
    for (int i = 0; i < kPresetParameterCount; ++i)
        stored[std::to_string(i)] = double(values[size_t(i)]);
    return stored;
}

json* findPresetByUuid(json& sections, const std::string& uuid)
{
    // Sections and presets of the wrong shape are passed over, not refused. An empty identifier
    // finds nothing, even if a preset stores an empty one.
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

// Tries three places in turn: the preset with matchUuid in any section, then the first of the same
// name in the first section, then the end of that section. A hit is replaced whole, identifier
// included. preset must have a "name", or at throws when it is compared with a named element.
void putPresetIntoUserRoot(json& root, const json& preset, const std::string& matchUuid)
{
    const bool hasSections = root.is_object() && root.contains(kPluginCode) && root[kPluginCode].is_object()
                             && root[kPluginCode].contains("sections");
    // operator[] makes an object of a null root or product, while other non-object types make it
    // throw. A product object without "sections" keeps its other members.
    if (!hasSections)
        root[kPluginCode]["sections"] = userSectionTemplate();

    json& sections = root[kPluginCode]["sections"];
    if (json* existing = findPresetByUuid(sections, matchUuid))
    {
        *existing = preset;
        return;
    }

    // On a non-const array or object, operator[] adds what is missing as null, so an empty
    // "sections" array gains a first section here, and its null "presets" becomes an array below.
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

// juce::Uuid() makes a random identifier, so no file has to be searched for one that is free.
juce::String createPresetIdentifier()
{
    return juce::Uuid().toDashedString();
}
