/*
 * Keeps the preset list read from a user and a factory file, tracks which preset is current, and
 * decides whether the parameters still match it. init sets up the files and loadPresets rereads
 * them; selections then pass through loadPreset, which moves currentIndex, optionally writes
 * values to the processor and signals listeners. Indices point into presets and lose their meaning
 * at a reload, so a selection is carried across by its id.
 */
#include "KelPresetController.h"

#include <ParameterConversions.h>
#include <ParameterTable.h>
#include <ProductConstants.h>

#include <algorithm>
#include <stdexcept>

KelPresetController::KelPresetController(KelPresetHost* host, PresetPaths p) : processor(host), paths(std::move(p))
{
}

void KelPresetController::init()
{
    // mFileMemories is paired with this list by position, so the user file must stay first and the
    // factory file second whenever init runs again.
    presetFiles.clear();
    presetFiles.push_back({kUserPresetKind, paths.user.getFullPathName(), {}});
    presetFiles.push_back({kFactoryPresetKind, paths.factory.getFullPathName(), {}});
    loadPresets();
}

juce::File KelPresetController::userFile() const
{
    return paths.user;
}

// The pointer refers into presetFiles and dangles once init rebuilds that list.
const PresetFile* KelPresetController::unreadableUserFile() const
{
    for (const PresetFile& file : presetFiles)
        if (file.kind == kUserPresetKind && !file.status.readable())
            return &file;
    return nullptr;
}

void KelPresetController::loadPresets()
{
    const std::vector<PresetSection> previous = sections;

    PresetLists lists;
    const BusChannels buses{processor->getMainBusNumInputChannels(), processor->getMainBusNumOutputChannels()};
    mFileMemories.resize(presetFiles.size());
    for (size_t i = 0; i < presetFiles.size(); ++i)
    {
        PresetFile& file = presetFiles[i];
        // A memory is created once per file and kept, so later reloads read through the same one.
        if (mFileMemories[i] == nullptr)
            mFileMemories[i] = std::make_shared<PresetFileMemory>();
        file.status = mFileMemories[i]->read(juce::File(file.path), file.kind, buses, lists, maxFileBytes, writeFaults);
        if (file.kind == kUserPresetKind)
            mUserBasis = mFileMemories[i]->latest();
    }

    // Sections keep their opened state across reloads by title.
    for (PresetSection& section : lists.sections)
    {
        const auto same = std::find_if(previous.begin(), previous.end(),
                                       [&](const PresetSection& old) { return old.title == section.title; });
        if (same != previous.end())
            section.expanded = same->expanded;
    }
    sections = std::move(lists.sections);
    presets = std::move(lists.presets);
    ++reloads;
    defaultIndex = chooseDefaultIndex(lists.favourites);
    // currentIndex referred to the old list. Left set, it could also make loadPreset below return
    // early when the new target has the same number.
    hasCurrent = false;

    const juce::String last = processor->getLastPresetRecorded();
    const MRVChecked<unsigned> recorded = last.isEmpty() ? MRVChecked<unsigned>() : findPresetIndex(last);
    const unsigned target = recorded.valid ? recorded.value : defaultIndex;

    if (!presets.empty())
    {
        // Only the selection moves; the parameters keep the values they have now.
        loadPreset(target, false, false);
        if (target < presets.size() && size_t(presets[target].sectionIndex) < sections.size())
            sections[size_t(presets[target].sectionIndex)].expanded = true;
        // The default preset was selected without applying its values, so the parameters may
        // differ from it and the flag has to be worked out.
        if (!recorded.valid)
            updateModified({}, {});
    }
    presetsReloaded.emit();
}

// A user favourite naming a user preset wins at once; otherwise the last
// favourite found (the factory file's own) is kept; without any, the first
// factory preset.
unsigned KelPresetController::chooseDefaultIndex(const std::vector<juce::String>& favourites) const
{
    // For example, favourites naming factory A, factory B, user C and user D choose C: A is
    // replaced by B, B by C, and the loop stops there.
    MRVChecked<unsigned> chosen;
    for (const juce::String& favourite : favourites)
    {
        const MRVChecked<unsigned> index = findPresetIndex(favourite);
        if (!index.valid)
            continue;
        chosen = index.value;
        if (presets[index.value].kind == kUserPresetKind)
            break;
    }
    if (chosen.valid)
        return chosen.value;

    const auto factory = std::find_if(presets.begin(), presets.end(),
                                      [](const PresetRecord& p) { return p.kind == kFactoryPresetKind; });
    // Index 0 is also returned for an empty list, so callers must check that presets holds
    // something.
    return factory == presets.end() ? 0u : unsigned(factory - presets.begin());
}

bool KelPresetController::loadPreset(unsigned index, bool recordUndo, bool applyPresetValues)
{
    if (index >= presets.size())
        return false;
    // Choosing the current preset again does nothing unless it was modified; then the load goes
    // ahead and can restore its values.
    if (hasCurrent && currentIndex == index && !modified)
        return false;

    // Taken before currentIndex is overwritten, because the undo bracket needs the id of the
    // preset being left.
    const bool hadCurrent = hasCurrent && currentIndex < presets.size();
    const juce::String previousId = hadCurrent ? presets[currentIndex].uuid : juce::String();
    currentIndex = index;
    hasCurrent = true;

    // A copy: listeners may reload the lists while this runs.
    const PresetRecord preset = presets[index];
    // A negative section index becomes a huge size_t and fails the bounds check below.
    const auto sectionIndex = size_t(preset.sectionIndex);
    if (sectionIndex < sections.size() && !sections[sectionIndex].expanded)
    {
        sections[sectionIndex].expanded = true;
        sectionOpened.emit(unsigned(sectionIndex));
    }

    // The first load after a reload is not bracketed, as there is no previous preset to name.
    const bool bracketed = recordUndo && hadCurrent;
    if (bracketed)
        beforePresetLoad.emit(previousId);

    if (applyPresetValues)
    {
        applyValues(preset);
        // Cleared after the values are applied, so the flag ends up false even if locked
        // parameters still differ from the preset.
        modified = false;
        modifiedChanged.emit(false);
    }

    presetNameChanged.emit(preset.name, true);
    currentPresetChanged.emit(preset.uuid);
    currentPresetIndexChanged.emit(index);

    if (bracketed)
        afterPresetLoad.emit(preset.uuid);
    return true;
}

// Stored values go to the unlocked parameters, each clamped to the image of
// its range, so a value out of range in a file never leaves it.
void KelPresetController::applyValues(const PresetRecord& preset)
{
    const std::array<bool, 24> locks = processor->getParameterLockStates();
    const int count = std::min(int(preset.values.size()), numParameters);
    for (int i = 0; i < count; ++i)
    {
        const MRVChecked<float>& stored = preset.values[size_t(i)];
        if (locks[size_t(i)] || !stored.valid || !processor->getParameterValue(i))
            continue;

        const ParameterSpec& spec = parameterSpec(i);
        // A conversion may run downwards, so the two ends are sorted; std::clamp requires low <=
        // high.
        const float a = convertToNormalised(i, spec.minValue), b = convertToNormalised(i, spec.maxValue);
        processor->setParameterValueNotifyingHost(i, std::clamp(stored.value, std::min(a, b), std::max(a, b)));
    }
}

// Unlike the other callers of loadPreset here, this one both records undo and applies the values.
bool KelPresetController::loadPresetById(const std::string& identifier)
{
    const unsigned index = findPresetIndex(juce::String::fromUTF8(identifier.data(), int(identifier.size()))).get();
    return loadPreset(index, true, true);
}

void KelPresetController::setCurrentPresetState(const juce::String& identifier, bool modifiedFlag)
{
    const MRVChecked<unsigned> index = findPresetIndex(identifier);
    if (!index.valid)
        return;

    loadPreset(index.value, false, false);
    // Copied before the signals go out, since a listener may reload the lists and invalidate the
    // index.
    const juce::String name = presets[index.value].name;
    // Set after loadPreset, which returns early for a current, unmodified preset and otherwise
    // leaves the flag alone when no values are applied. The signals below therefore go out in
    // either case.
    modified = modifiedFlag;
    modifiedChanged.emit(modifiedFlag);
    presetNameChanged.emit(name, false);
    currentPresetChanged.emit(identifier);
}

MRVChecked<unsigned> KelPresetController::findPresetIndex(const juce::String& identifier) const
{
    // The match is exact, and the first of several equal ids wins.
    const auto it = std::find_if(presets.begin(), presets.end(),
                                 [&](const PresetRecord& p) { return p.uuid == identifier; });
    return it == presets.end() ? MRVChecked<unsigned>() : MRVChecked<unsigned>(unsigned(it - presets.begin()));
}

MRVChecked<juce::String> KelPresetController::getPresetName(const juce::String& identifier) const
{
    const MRVChecked<unsigned> index = findPresetIndex(identifier);
    if (!index.valid || presets[index.value].name.isEmpty())
        return juce::String("None");
    return presets[index.value].name;
}

MRVChecked<juce::String> KelPresetController::getPresetNote(const juce::String& identifier) const
{
    return presets[findPresetIndex(identifier).get()].note;
}

juce::String KelPresetController::getLastPresetName() const
{
    const MRVChecked<unsigned> index = findPresetIndex(processor->getLastPresetRecorded());
    return index.valid ? presets[index.value].name : juce::String();
}

juce::String KelPresetController::getLastPresetId() const
{
    // The recorded id is returned even if no loaded preset has it, whereas getLastPresetName gives
    // an empty string then.
    const juce::String last = processor->getLastPresetRecorded();
    return last.isNotEmpty() ? last : juce::String(kProductUUID);
}

bool KelPresetController::isParameterModified(unsigned index, float value) const
{
    // Parameter 0 never counts as a modification, nor does a parameter without a valid stored
    // value.
    if (index == 0 || !hasCurrent || currentIndex >= presets.size())
        return false;

    const PresetRecord& current = presets[currentIndex];
    if (index >= current.values.size() || index >= unsigned(numParameters) || !current.values[index].valid)
        return false;
    // Compared in plain units, so two normalised values that convert to the same plain value count
    // as equal.
    return normalisedToPlain(int(index), value) != normalisedToPlain(int(index), current.values[index].value);
}

void KelPresetController::updateModified(MRVChecked<int> changedIndex, MRVChecked<float> changedValue)
{
    // The changed parameter is judged by the value passed in, not by what the processor reports.
    // The sign check keeps a negative index from wrapping to a large unsigned one.
    bool result = changedIndex.valid && changedValue.valid && changedIndex.value >= 0
                  && isParameterModified(unsigned(changedIndex.value), changedValue.value);

    // Stops at the first difference. With both arguments invalid, every parameter is read from the
    // processor.
    for (int i = 0; i < numParameters && !result; ++i)
    {
        if (changedIndex.valid && changedIndex.value == i)
            continue;
        if (const auto value = processor->getParameterValue(i))
            result = isParameterModified(unsigned(i), *value);
    }

    // Listeners hear only transitions, so a run of changes to an already modified preset emits
    // nothing.
    const bool changed = result != modified;
    modified = result;
    if (changed)
        modifiedChanged.emit(result);
}
