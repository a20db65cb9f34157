#include "KelPresetDialogs.h"

#include "PresetDefaultRule.h"

#include <stdexcept>

namespace
{
juce::String requestText(const KelModalViewer::ModalSettings& request, int key)
{
    return juce::String::fromUTF8(getSettingString(request, key).get().c_str());
}

bool requestFlag(const KelModalViewer::ModalSettings& request, int key)
{
    const auto entry = request.entries.find(key);
    if (entry == request.entries.end())
        throw std::runtime_error("MRVChecked: value not valid");
    return static_cast<bool>(entry->second);
}

bool toggleIsOn(const KelComponentWithLabel<KelTextButton>& field)
{
    return field.child->state() == 1;
}

// Whether replacing the preset in place keeps identifiers unique: the store
// rewrites presets of the first section of the user file only.
bool isInFirstUserSection(const KelPresetController& store, const juce::String& uuid)
{
    const MRVChecked<unsigned> index = store.findPresetIndex(uuid);
    if (!index.valid || store.sections.empty() || store.sections.front().kind != kUserPresetKind)
        return false;
    const PresetRecord& preset = store.presets[index.value];
    return preset.kind == kUserPresetKind && preset.sectionIndex == 0;
}
} // namespace

// Members are the rows the form shares; they go before the base's own.
KelPresetSaveModal::~KelPresetSaveModal() = default;
KelPresetUpdateModal::~KelPresetUpdateModal() = default;
KelPresetEditModal::~KelPresetEditModal() = default;

void KelPresetSaveModal::submit()
{
    const juce::String name = mNameField->editor->getText();
    if (name.isEmpty())
    {
        showError(presetRequiredText);
        return;
    }
    const juce::String notes = mNotesField->editor->getText();
    const bool makeDefault = toggleIsOn(*mMakeDefaultField);

    for (const PresetRecord& preset : mPresets->presets)
    {
        if (preset.name == name)
        {
            KelModalViewer::ModalSettings replace;
            replace.dismissable = true;
            replace.entries[presetrequest::kind] = int(ReplacePreset);
            replace.entries[presetrequest::uuid] = preset.uuid;
            replace.entries[presetrequest::name] = name;
            replace.entries[presetrequest::notes] = notes;
            replace.entries[presetrequest::makeDefault] = makeDefault;
            mModalRequest.emit(replace);
            return;
        }
    }

    const juce::String uuid = mPresets->saveNewPreset(name, notes, mPresetUrl, mValues);
    if (uuid.isEmpty())
    {
        showError(presetNotSavedText);
        return;
    }
    if (!applyDefaultRule(*mPresets, uuid, makeDefault))
    {
        showError(defaultNotChangedText);
        return;
    }
    mCloseRequest.emit(1);
}

void KelPresetUpdateModal::submit()
{
    const juce::String uuid = requestText(mSettings, presetrequest::uuid);
    if (!mPresets->updatePreset(uuid, mPresetUrl, mValues))
    {
        showError(presetNotSavedText);
        return;
    }
    mCloseRequest.emit(1);
}

void KelPresetEditModal::submit()
{
    const juce::String uuid = requestText(mSettings, presetrequest::uuid);
    const juce::String name = mNameField->editor->getText();
    if (name.isEmpty())
    {
        showError(presetRequiredText);
        return;
    }
    if (!mPresets->editPreset(uuid, name, mNotesField->editor->getText()))
    {
        showError(presetNotSavedText);
        return;
    }
    if (!applyDefaultRule(*mPresets, uuid, toggleIsOn(*mMakeDefaultField)))
    {
        showError(defaultNotChangedText);
        return;
    }
    mCloseRequest.emit(1);
}

void KelPresetDeleteModal::submit()
{
    const juce::String uuid = requestText(mSettings, presetrequest::uuid);
    if (const MRVChecked<unsigned> index = mPresets->findPresetIndex(uuid); index.valid)
    {
        if (!mPresets->deletePreset(index.value))
        {
            showError(presetNotDeletedText);
            return;
        }
    }
    mCloseRequest.emit(1);
}

void KelPresetReplaceModal::submit()
{
    // Every entry is read before anything is written.
    const juce::String clash = requestText(mSettings, presetrequest::uuid);
    const juce::String name = requestText(mSettings, presetrequest::name);
    const juce::String notes = requestText(mSettings, presetrequest::notes);
    const bool makeDefault = requestFlag(mSettings, presetrequest::makeDefault);

    juce::String written;
    if (isInFirstUserSection(*mPresets, clash))
    {
        if (mPresets->replacePreset(clash, name, notes, mPresetUrl, mValues))
            written = clash;
    }
    else
    {
        written = mPresets->saveNewPreset(name, notes, mPresetUrl, mValues);
    }
    if (written.isEmpty())
    {
        showError(presetNotSavedText);
        return;
    }
    if (!applyDefaultRule(*mPresets, written, makeDefault))
    {
        showError(defaultNotChangedText);
        return;
    }
    mCloseRequest.emit(2);
}
