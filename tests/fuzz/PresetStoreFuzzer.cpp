// Fuzzes the preset store on an arbitrary user presets file beside the real
// factory presets: loading, selecting and every editing operation. The store
// must never crash or throw out of an operation; an operation that fails must
// leave the user file byte for byte as it was; one that rewrites the file must
// keep every member of the root the store does not own; a file the store
// reports unreadable is never rewritten. A second store with a small size
// limit must report a file beyond it as too large, refuse to save into it,
// and never write a file beyond it.

#include "FuzzSupport.h"

#include <KelPresetController.h>
#include <ProductConstants.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

using nlohmann::json;

namespace
{
class Host final : public KelPresetHost
{
public:
    std::array<float, 24> values{};
    std::array<bool, 24> locks{};

    std::optional<float> getParameterValue(int index) const override { return values.at(size_t(index)); }
    void setParameterValueNotifyingHost(int index, float normalised) override
    {
        FUZZ_CHECK(index >= 0 && index < 24);
        values[size_t(index)] = normalised;
    }
    int getMainBusNumInputChannels() const override { return 2; }
    int getMainBusNumOutputChannels() const override { return 2; }
    juce::String getLastPresetRecorded() const override { return {}; }
    std::array<bool, 24> getParameterLockStates() const override { return locks; }
};

juce::MemoryBlock contentOf(const juce::File& file)
{
    juce::MemoryBlock data;
    file.loadFileAsData(data);
    return data;
}

std::optional<json> parsed(const juce::MemoryBlock& data)
{
    try
    {
        return parsePresetText(data.toString().toStdString());
    }
    catch (const json::exception&)
    {
        return std::nullopt;
    }
}

// One editing operation: a failure leaves the file alone; a rewrite keeps the
// root members other than the product member.
template <typename Operation>
void checkEdit(const juce::File& file, Operation&& operation)
{
    const juce::MemoryBlock before = contentOf(file);
    const bool succeeded = operation();
    const juce::MemoryBlock after = contentOf(file);
    if (!succeeded)
    {
        FUZZ_CHECK(after == before);
        return;
    }
    if (after == before)
        return;
    // What the store writes, it reads. A root that is not an object (the
    // parser stops at a NUL byte, so "6\0{...}" is the number 6) is written
    // back as it was parsed when the edit has nothing to change in it.
    const auto oldRoot = parsed(before), newRoot = parsed(after);
    FUZZ_CHECK(newRoot.has_value());
    if (!oldRoot || !oldRoot->is_object())
        return;
    FUZZ_CHECK(newRoot->is_object());
    for (const auto& [key, value] : oldRoot->items())
        if (key != kPluginCode)
            FUZZ_CHECK(newRoot->contains(key) && (*newRoot)[key] == value);
}

// Small enough for the fuzzer's inputs (-max_len 4096) to cross it.
constexpr size_t smallLimit = 2048;

void checkSmallLimit(const PresetPaths& paths, const uint8_t* data, size_t size)
{
    FUZZ_CHECK(paths.user.replaceWithData(data, size));
    Host host;
    KelPresetController store(&host, paths);
    store.maxFileBytes = smallLimit;
    store.init();
    const PresetFile* unreadable = store.unreadableUserFile();
    if (size > smallLimit)
        FUZZ_CHECK(unreadable != nullptr && unreadable->status.problem == PresetFileProblem::tooLarge);
    PresetValues values{};
    const juce::MemoryBlock before = contentOf(paths.user);
    const bool saved = store.saveNewPreset("A name long enough to matter", "and a note", "url", values).isNotEmpty();
    if (unreadable != nullptr || size > smallLimit)
        FUZZ_CHECK(!saved && contentOf(paths.user) == before);
    FUZZ_CHECK(size_t(paths.user.getSize()) <= std::max(size, smallLimit));
    if (saved)
        FUZZ_CHECK(size_t(paths.user.getSize()) <= smallLimit);
}

void checkSelection(const KelPresetController& store)
{
    if (store.presets.empty())
        return;
    FUZZ_CHECK(store.defaultIndex < store.presets.size());
    FUZZ_CHECK(store.currentIndex < store.presets.size());
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const FuzzTempFolder folder;
    const PresetPaths paths{folder.file("MrvUserPresets.json"), juce::File(MRV_FACTORY_PRESETS)};
    FUZZ_CHECK(paths.user.replaceWithData(data, size));

    Host host;
    KelPresetController store(&host, paths);
    store.init();
    checkSelection(store);
    // A file reported unreadable stays as it is through every operation below.
    const bool unreadable = store.unreadableUserFile() != nullptr;
    const juce::MemoryBlock original = contentOf(paths.user);

    // Every user preset, then the default, made current with its values applied.
    for (unsigned i = 0; i < store.presets.size() && store.presets[i].kind == kUserPresetKind; ++i)
        store.loadPreset(i, true, true);
    store.loadPreset(store.defaultIndex, true, true);
    checkSelection(store);

    PresetValues values{};
    const juce::String firstId = store.presets.empty() ? juce::String() : store.presets.front().uuid;
    checkEdit(paths.user, [&] { return store.editPreset(firstId, "Renamed", "A note"); });
    checkEdit(paths.user, [&] { return store.movePreset(0, 1); });
    checkEdit(paths.user, [&] { return store.setFavoritePreset(0); });
    checkEdit(paths.user, [&] { return store.updatePreset(firstId, "url", values); });
    checkEdit(paths.user, [&] { return store.saveNewPreset("Fuzz", "", "url", values).isNotEmpty(); });
    checkEdit(paths.user, [&] { return store.deletePreset(0); });
    checkSelection(store);
    if (unreadable)
        FUZZ_CHECK(contentOf(paths.user) == original);

    checkSmallLimit(paths, data, size);
    return 0;
}
