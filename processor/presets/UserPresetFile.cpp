#include "UserPresetFile.h"

#include "PresetTextReader.h"

#include <ExclusiveFileLock.h>
#include <WriteTarget.h>

#include <algorithm>

namespace
{
using Result = PresetFileChangeResult;
using Change = UserPresetFileChange;

Change unreadable(const juce::File& file, const PresetFileStatus& status)
{
    return {Result::unreadable,
            mrvfiles::WriteFailure{"the file cannot be read (" + presetFileProblemText(status) + ")",
                                   file.getFullPathName().toStdString()}};
}

std::shared_ptr<const PresetFileReading> readingOf(const std::string& text, BusChannels buses, PresetLists lists,
                                                   PresetFileStatus status)
{
    auto reading = std::make_shared<PresetFileReading>();
    reading->hash = PresetFileMemory::hashOf(text);
    reading->size = text.size();
    reading->buses = buses;
    reading->status = std::move(status);
    reading->lists = std::move(lists);
    return reading;
}

// The text read whole, as the store reads it (no legacy rewrite: the change
// itself writes the migrated file).
std::shared_ptr<const PresetFileReading> readText(const std::string& text, BusChannels buses)
{
    PresetLists lists;
    PresetFileStatus status = readPresetText(text, kUserPresetKind, buses, lists).status;
    return readingOf(text, buses, std::move(lists), std::move(status));
}

KnownPreset knownTo(const std::shared_ptr<const PresetFileReading>& basis, const PresetFileReading& now)
{
    return [&basis, &now](const juce::String& identifier) {
        // A list of this very text knows all; a preset without an identifier cannot be told.
        if (basis == nullptr || identifier.isEmpty() || (basis->hash == now.hash && basis->size == now.size))
            return true;
        const auto& presets = basis->lists.presets;
        return std::any_of(presets.begin(), presets.end(), [&](const PresetRecord& p) { return p.uuid == identifier; });
    };
}

// The change of file, the write target of the access's file.
Change makeChange(const UserPresetFileAccess& access, const juce::File& file, const PresetFileChange& change,
                  const std::shared_ptr<const PresetFileReading>& basis)
{
    PresetFileText current = loadPresetFileText(file, access.maxBytes);
    if (!current.status.readable())
        return unreadable(file, current.status);

    std::shared_ptr<const PresetFileReading> reading = access.memory->recall(current.bytes, access.buses);
    if (reading == nullptr)
        reading = readText(current.bytes, access.buses);
    if (!reading->status.readable())
        return unreadable(file, reading->status);
    const KnownPreset known = knownTo(basis, *reading);

    // In place where the file has the writer's plain shape; else on the document.
    // The text read becomes the one changed: a copy would be one more of the file's size.
    std::string text = std::move(current.bytes);
    std::optional<Result> result;
    PresetLists lists;
    if (reading->status.valuesLeftOut == 0)
        if (const std::optional<PresetFileLayout> layout = scanPresetFileLayout(text))
        {
            lists = reading->lists;
            result = changePresetText(text, *layout, lists, change, known);
        }
    PresetFileStatus status; // in place: the file read whole, with no value left out
    if (!result)
    {
        nlohmann::json root = parsePresetText(text);
        migrateLegacyKey(root);
        result = changePresetDocument(root, change, known);
        if (*result == Result::made)
        {
            text = serialisePresetRoot(root);
            lists = {};
            status = readPresetRoot(root, kUserPresetKind, access.buses, lists);
        }
    }
    if (*result != Result::made)
        return {*result, {}};

    if (auto failure = writePresetText(file, text, access.maxBytes, access.writeFaults))
        return {Result::notWritten, std::move(failure)};
    access.memory->remember(readingOf(text, access.buses, std::move(lists), std::move(status)), file);
    return {Result::made, {}};
}
} // namespace

UserPresetFileChange changeUserPresetFile(const UserPresetFileAccess& access, const PresetFileChange& change,
                                          const std::shared_ptr<const PresetFileReading>& basis)
{
    // Only a save or a new favourite makes a file (and its folder and lock).
    using Kind = PresetFileChange::Kind;
    if (!access.file.exists() && change.kind != Kind::save && change.kind != Kind::favourite)
        return {change.kind == Kind::remove || change.kind == Kind::move ? Result::unchanged : Result::gone, {}};

    const mrvfiles::WriteTarget target = mrvfiles::writeTargetOf(access.file.getFullPathName().toStdString());
    if (target.failure)
        return {Result::notWritten, target.failure};
    const mrvfiles::ExclusiveFileLock lock(target.file, access.lockWait);
    if (!lock.holds())
        return lock.failed() ? Change{Result::notWritten, lock.failure()} : Change{Result::busy, {}};
    const juce::File file(juce::String::fromUTF8(target.file.c_str()));
    // A member the writer cannot handle, text it cannot set, no memory:
    // nothing was written.
    try
    {
        return makeChange(access, file, change, basis);
    }
    catch (const std::bad_alloc&)
    {
        return {Result::notWritten, mrvfiles::WriteFailure{"not enough memory", target.file}};
    }
    catch (const std::exception&)
    {
        return {Result::notWritten, mrvfiles::WriteFailure{"an entry of the file cannot be changed", target.file}};
    }
}
