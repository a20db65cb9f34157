// The store's operations that change the user presets file. Each parses the
// whole file, edits it, writes it back through a temporary file and reloads;
// any fault before the write leaves the file, the lists and the selection as
// they were and is reported by the result. A file the reader cannot read
// whole is never rewritten, whatever the edit.

#include "KelPresetController.h"

#include <ProductConstants.h>

#include <algorithm>

using nlohmann::json;

namespace
{
bool hasUuid(const json& preset, const std::string& uuid)
{
    if (!preset.is_object())
        return false;
    const auto id = preset.find("uuid");
    return id != preset.end() && *id == uuid;
}

// Every "presets" array of the product member's sections, when the root has them.
template <typename Visit>
void forEachPresetArray(json& root, Visit&& visit)
{
    if (!root.is_object() || !root.contains(kPluginCode))
        return;
    json& product = root[kPluginCode];
    if (!product.is_object() || !product.contains("sections"))
        return;
    for (json& section : product["sections"])
        if (section.is_object() && section.contains("presets") && section["presets"].is_array())
            visit(section["presets"]);
}
} // namespace

template <typename Edit>
bool KelPresetController::editUserFile(bool createMissing, Edit&& edit)
{
    const juce::File file = userFile();
    if (!createMissing && !file.existsAsFile())
        return true;
    try
    {
        const PresetFileText text = loadPresetFileText(file, maxFileBytes);
        if (!text.status.readable())
            return false;
        json root = parsePresetText(text.bytes);
        if (!checkPresetRoot(root).readable())
            return false;
        edit(root);
        if (!writePresetRoot(file, root, maxFileBytes, writeText))
            return false;
    }
    catch (const std::exception&)
    {
        return false;
    }
    loadPresets();
    return true;
}

juce::String KelPresetController::saveNewPreset(const juce::String& name, const juce::String& note,
                                                const juce::String& url, const PresetValues& values)
{
    const juce::String identifier = createPresetIdentifier();
    return writeUserPreset(name, note, url, identifier, values) ? identifier : juce::String();
}

bool KelPresetController::replacePreset(const juce::String& identifier, const juce::String& name,
                                        const juce::String& note, const juce::String& url,
                                        const PresetValues& values)
{
    return writeUserPreset(name, note, url, identifier, values);
}

bool KelPresetController::updatePreset(const juce::String& identifier, const juce::String& url,
                                       const PresetValues& values)
{
    const MRVChecked<unsigned> index = findPresetIndex(identifier);
    if (!index.valid || presets[index.value].kind != kUserPresetKind)
        return true;
    const PresetRecord preset = presets[index.value];
    return writePresetToUserFile(preset.name, preset.note, url, identifier, values, identifier);
}

bool KelPresetController::writeUserPreset(const juce::String& name, const juce::String& note,
                                          const juce::String& url, const juce::String& identifier,
                                          const PresetValues& values)
{
    return writePresetToUserFile(name, note, url, identifier, values, {});
}

bool KelPresetController::writePresetToUserFile(const juce::String& name, const juce::String& note,
                                                const juce::String& url, const juce::String& identifier,
                                                const PresetValues& values, const juce::String& matchUuid)
{
    const json preset = makePresetObject(name, note, url, identifier, values);
    const bool written = editUserFile(true, [&](json& root) { putPresetIntoUserRoot(root, preset, matchUuid.toStdString()); });
    if (!written)
        return false;

    if (const MRVChecked<unsigned> index = findPresetIndex(identifier); index.valid)
        loadPreset(index.value, true, true);
    modifiedChanged.emit(false);
    return true;
}

bool KelPresetController::editPreset(const juce::String& identifier, const juce::String& name,
                                     const juce::String& note)
{
    const MRVChecked<unsigned> index = findPresetIndex(identifier);
    if (!index.valid)
        return false;
    if (getPresetName(identifier).value == name && presets[index.value].note == note)
        return true;

    const std::string uuid = identifier.toStdString();
    bool found = false;
    const juce::File file = userFile();
    try
    {
        const PresetFileText text = loadPresetFileText(file, maxFileBytes);
        if (!text.status.readable())
            return false;
        json root = json::parse(text.bytes, nullptr, true, false); // a missing or empty file does not parse
        if (!checkPresetRoot(root).readable())
            return false;
        for (json& preset : root[kPluginCode]["sections"][0]["presets"])
        {
            if (hasUuid(preset, uuid))
            {
                preset["name"] = name.toStdString();
                preset["note"] = note.toStdString();
                found = true;
                break;
            }
        }
        if (!found)
            return true;
        if (!writePresetRoot(file, root, maxFileBytes, writeText))
            return false;
    }
    catch (const std::exception&)
    {
        return false;
    }

    if (identifier == getLastPresetId())
        presetNameChanged.emit(name, false);
    loadPresets();
    return true;
}

bool KelPresetController::deletePreset(unsigned index)
{
    if (index >= presets.size())
        return true;
    const std::string uuid = presets[index].uuid.toStdString();

    return editUserFile(false, [&](json& root) {
        forEachPresetArray(root, [&](json& list) {
            list.erase(std::remove_if(list.begin(), list.end(), [&](const json& p) { return hasUuid(p, uuid); }),
                       list.end());
        });
    });
}

bool KelPresetController::movePreset(unsigned index, unsigned position)
{
    if (index >= presets.size())
        return true;
    const std::string uuid = presets[index].uuid.toStdString();

    return editUserFile(false, [&](json& root) {
        forEachPresetArray(root, [&](json& list) {
            const auto it = std::find_if(list.begin(), list.end(), [&](const json& p) { return hasUuid(p, uuid); });
            if (it == list.end())
                return;
            json preset = std::move(*it);
            list.erase(it);
            const auto at = std::min<size_t>(position, list.size());
            list.insert(list.begin() + std::ptrdiff_t(at), std::move(preset));
        });
    });
}

bool KelPresetController::setFavoritePreset(unsigned index)
{
    if (index >= presets.size() || index == defaultIndex)
        return true;
    const std::string uuid = presets[index].uuid.toStdString();

    // The reload chooses defaultIndex afresh from the favourites of both files,
    // so it changes only once the file holds the new favourite.
    const bool written = editUserFile(true, [&](json& root) { root[kPluginCode]["favorite"] = uuid; });
    if (written)
        defaultPresetChanged.emit();
    return written;
}
