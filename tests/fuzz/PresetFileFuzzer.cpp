// Fuzzes the preset file reader with arbitrary file content, and the user
// file writer with whatever of it parses: the reader must never crash and
// must hand back consistent lists and a status that agrees with them, and
// read exactly what the reader of the parsed document reads; the
// writer may refuse a file only with an exception, and what it writes must
// parse back to the same JSON; a change made in place on the text must agree
// with the same change made on the document. A second reading under a small size limit
// must refuse exactly the files beyond it, reading nothing of them.

#include "FuzzSupport.h"

#include <PresetFileChange.h>
#include <PresetFileFormat.h>
#include <PresetTextReader.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>

using nlohmann::json;

namespace
{
void checkLists(const PresetLists& lists)
{
    int expectedFirst = 0;
    for (const PresetSection& section : lists.sections)
    {
        // Sections tile the preset list in order, each with at least one preset.
        FUZZ_CHECK(section.presetCount > 0);
        FUZZ_CHECK(section.firstPreset >= expectedFirst);
        FUZZ_CHECK(section.endPreset == section.firstPreset + section.presetCount);
        FUZZ_CHECK(section.endPreset <= int(lists.presets.size()));
        expectedFirst = section.endPreset;
    }
    FUZZ_CHECK(expectedFirst == int(lists.presets.size()));
    FUZZ_CHECK(lists.favourites.size() <= 1);

    for (size_t i = 0; i < lists.presets.size(); ++i)
    {
        const PresetRecord& preset = lists.presets[i];
        FUZZ_CHECK(preset.sectionIndex >= 0 && preset.sectionIndex < int(lists.sections.size()));
        const PresetSection& section = lists.sections[size_t(preset.sectionIndex)];
        FUZZ_CHECK(int(i) >= section.firstPreset && int(i) < section.endPreset);
        FUZZ_CHECK(preset.values.size() == size_t(kPresetParameterCount));
        for (const MRVChecked<float>& value : preset.values)
            FUZZ_CHECK(!value.isValid() || std::isfinite(value.get()));
    }
}

// The user file writer on this root: put a preset in, serialise, parse back.
void checkWriter(json root)
{
    PresetValues values{};
    for (int i = 0; i < kPresetParameterCount; ++i)
        values[size_t(i)] = float(i);
    const json preset = makePresetObject("Fuzz", "", "", "0a0a0a0a-0000-4000-8000-000000000000", values);
    try
    {
        putPresetIntoUserRoot(root, preset, "0a0a0a0a-0000-4000-8000-000000000000");
    }
    catch (const std::exception&)
    {
        return; // a user file of the wrong shape is refused before anything is written
    }

    std::string text;
    try
    {
        text = serialisePresetRoot(root);
    }
    catch (const json::type_error&)
    {
        return; // invalid UTF-8 in a string
    }
    FUZZ_CHECK(parsePresetText(text) == root);
}

// Names of the presets read, in order.
std::vector<juce::String> namesOf(const PresetLists& lists)
{
    std::vector<juce::String> names;
    for (const PresetRecord& preset : lists.presets)
        names.push_back(preset.name);
    return names;
}

bool sameLists(const PresetLists& a, const PresetLists& b)
{
    const auto sameSection = [](const PresetSection& x, const PresetSection& y) {
        return x.title == y.title && x.firstPreset == y.firstPreset && x.presetCount == y.presetCount
               && x.endPreset == y.endPreset && x.kind == y.kind;
    };
    const auto samePreset = [](const PresetRecord& x, const PresetRecord& y) {
        if (x.sectionIndex != y.sectionIndex || x.name != y.name || x.note != y.note || x.uuid != y.uuid
            || x.kind != y.kind || x.values.size() != y.values.size())
            return false;
        for (size_t i = 0; i < x.values.size(); ++i)
            if (x.values[i].isValid() != y.values[i].isValid()
                || (x.values[i].isValid() && x.values[i].get() != y.values[i].get()))
                return false;
        return true;
    };
    return std::equal(a.sections.begin(), a.sections.end(), b.sections.begin(), b.sections.end(), sameSection)
           && std::equal(a.presets.begin(), a.presets.end(), b.presets.begin(), b.presets.end(), samePreset)
           && a.favourites == b.favourites;
}

// A change of the user file made in place on the text agrees with the change
// made on the parsed document: the same result (or nothing to do where the
// document writer writes anyway), the same document, and lists that are what
// the changed text reads.
void checkChangesInPlace(const std::string& text, const PresetLists& lists)
{
    const auto layout = scanPresetFileLayout(text);
    if (!layout)
        return;
    using Kind = PresetFileChange::Kind;
    const juce::String someId = lists.presets.empty() ? juce::String("absent") : lists.presets.back().uuid;
    const KnownPreset known = [&](const juce::String& id) { return id != someId; };
    for (const Kind kind :
         {Kind::save, Kind::replace, Kind::update, Kind::rename, Kind::remove, Kind::move, Kind::favourite})
        for (const juce::String& id : {someId, juce::String("absent")})
        {
            PresetFileChange change;
            change.kind = kind;
            change.identifier = kind == Kind::save ? juce::String("0a0a0a0a-0000-4000-8000-000000000000") : id;
            change.name = lists.presets.empty() ? juce::String("Fuzz") : lists.presets.front().name;
            change.note = "note";
            change.position = 1;
            std::string inPlace = text;
            PresetLists changed = lists;
            const auto result = changePresetText(inPlace, *layout, changed, change, known);
            FUZZ_CHECK(result.has_value());
            json root = parsePresetText(text);
            const PresetFileChangeResult onDocument = changePresetDocument(root, change, known);
            FUZZ_CHECK(onDocument == *result
                       || (*result == PresetFileChangeResult::unchanged && onDocument == PresetFileChangeResult::made));
            if (*result != PresetFileChangeResult::made)
            {
                FUZZ_CHECK(inPlace == text);
                continue;
            }
            FUZZ_CHECK(parsePresetText(inPlace) == root);
            PresetLists reread;
            FUZZ_CHECK(readPresetText(inPlace, kUserPresetKind, {2, 2}, reread).status.readable());
            FUZZ_CHECK(sameLists(reread, changed));
        }
}

// Small enough for the fuzzer's inputs (-max_len 4096) to cross it.
constexpr size_t smallLimit = 2048;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const FuzzTempFolder folder;
    const juce::File file = folder.file("MrvUserPresets.json");
    FUZZ_CHECK(file.replaceWithData(data, size));

    PresetLists stereo;
    PresetFileStatus status;
    for (const BusChannels buses : {BusChannels{2, 2}, BusChannels{1, 1}})
    {
        PresetLists lists;
        status = readPresetFile(file, kUserPresetKind, buses, lists);
        checkLists(lists);
        FUZZ_CHECK(status.problem != PresetFileProblem::tooLarge && status.problem != PresetFileProblem::cannotOpen);
        if (buses.inputs == 2)
            stereo = lists;
    }

    // The input again: a legacy file was rewritten with its migrated member.
    FUZZ_CHECK(file.replaceWithData(data, size));
    PresetLists limited;
    const PresetFileStatus limitedStatus = readPresetFile(file, kUserPresetKind, {2, 2}, limited, smallLimit);
    if (size > smallLimit)
    {
        FUZZ_CHECK(limitedStatus.problem == PresetFileProblem::tooLarge);
        FUZZ_CHECK(limited.presets.empty() && limited.sections.empty() && limited.favourites.empty());
    }
    else
    {
        FUZZ_CHECK(limitedStatus.problem == status.problem);
        FUZZ_CHECK(namesOf(limited) == namesOf(stereo));
    }

    const std::string text(reinterpret_cast<const char*>(data), size);
    json root;
    try
    {
        root = parsePresetText(text);
    }
    catch (const json::exception&)
    {
        FUZZ_CHECK(status.problem == PresetFileProblem::notJson);
        return 0;
    }
    // The writers refuse exactly the files the reader cannot read whole, and
    // the reader of the parsed document reads what the reader of the text read.
    PresetLists fromRoot;
    const PresetFileStatus rootStatus = readPresetRoot(root, kUserPresetKind, {2, 2}, fromRoot);
    FUZZ_CHECK(rootStatus.problem == status.problem && rootStatus.detail == status.detail);
    FUZZ_CHECK(rootStatus.valuesLeftOut == status.valuesLeftOut
               && rootStatus.firstValueLeftOut == status.firstValueLeftOut);
    FUZZ_CHECK(sameLists(fromRoot, stereo));
    if (status.readable())
        checkChangesInPlace(text, stereo);
    checkWriter(std::move(root));
    return 0;
}
