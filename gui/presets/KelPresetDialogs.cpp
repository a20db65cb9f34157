/*
 * Carries out the submit step of the preset forms: each takes its input from the fields or from
 * the request in mSettings, hands one change to the store and closes only from the callback
 * wrapped by whenStored. Saving under a name already in use writes nothing; it emits a request
 * whose entries KelPresetReplaceModal then reads back under the same keys. Forms with a default
 * toggle finish through finishWithDefault, the others emit mCloseRequest themselves.
 */
#include "KelPresetDialogs.h"

#include <memory>
#include <stdexcept>

namespace
{
juce::String requestText(const KelModalViewer::ModalSettings& request, int key)
{
    return juce::String::fromUTF8(getSettingString(request, key).get().c_str());
}

bool requestFlag(const KelModalViewer::ModalSettings& request, int key)
{
    // A missing flag throws and is not read as false, so a request lacking an entry stops before
    // the store is touched.
    const auto entry = request.entries.find(key);
    if (entry == request.entries.end())
        throw std::runtime_error("MRVChecked: value not valid");
    return static_cast<bool>(entry->second);
}

bool toggleIsOn(const KelComponentWithLabel<KelTextButton>& field)
{
    return field.child->state() == 1;
}

bool isUserPreset(const KelPresetController& store, const juce::String& uuid)
{
    // An identifier the store does not know counts as not a user preset, which sends the replace
    // form down its save-as-new path.
    const MRVChecked<unsigned> index = store.findPresetIndex(uuid);
    return index.valid && store.presets[index.value].kind == kUserPresetKind;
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

    // Compares with presets of every kind, factory ones included, and the first exact match wins.
    // The clash goes along by uuid, so the replace form can look it up afresh.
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

    // The identifier is known once the store took the change, before it is made.
    auto written = std::make_shared<juce::String>();
    *written = mPresets->saveNewPreset(
        name, notes, mPresetUrl, mValues,
        whenStored([this, written, makeDefault] { finishWithDefault(*written, makeDefault, 1); }, presetNotSavedText));
}

void KelPresetUpdateModal::submit()
{
    const juce::String uuid = requestText(mSettings, presetrequest::uuid);
    mPresets->updatePreset(uuid, mPresetUrl, mValues,
                           whenStored([this] { mCloseRequest.emit(1); }, presetNotSavedText));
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
    const bool makeDefault = toggleIsOn(*mMakeDefaultField);
    mPresets->editPreset(
        uuid, name, mNotesField->editor->getText(),
        whenStored([this, uuid, makeDefault] { finishWithDefault(uuid, makeDefault, 1); }, presetNotSavedText));
}

void KelPresetDeleteModal::submit()
{
    const juce::String uuid = requestText(mSettings, presetrequest::uuid);
    // Looked up on submit because deletePreset takes an index, and positions can change while the
    // form is open. A preset already gone counts as deleted.
    const MRVChecked<unsigned> index = mPresets->findPresetIndex(uuid);
    if (!index.valid)
    {
        mCloseRequest.emit(1);
        return;
    }
    mPresets->deletePreset(index.value, whenStored([this] { mCloseRequest.emit(1); }, presetNotDeletedText));
}

void KelPresetReplaceModal::submit()
{
    // Every entry is read before anything is written.
    const juce::String clash = requestText(mSettings, presetrequest::uuid);
    const juce::String name = requestText(mSettings, presetrequest::name);
    const juce::String notes = requestText(mSettings, presetrequest::notes);
    const bool makeDefault = requestFlag(mSettings, presetrequest::makeDefault);

    // Only a user preset is overwritten, keeping its uuid as the one made default. A clash with a
    // factory preset leaves that one alone and saves a new preset under the same name.
    if (isUserPreset(*mPresets, clash))
    {
        mPresets->replacePreset(
            clash, name, notes, mPresetUrl, mValues,
            whenStored([this, clash, makeDefault] { finishWithDefault(clash, makeDefault, 2); }, presetNotSavedText));
        return;
    }
    // The callback is built before saveNewPreset returns the new identifier, so it captures the
    // shared string and reads it when it runs; a copy taken here would be empty.
    auto written = std::make_shared<juce::String>();
    *written = mPresets->saveNewPreset(
        name, notes, mPresetUrl, mValues,
        whenStored([this, written, makeDefault] { finishWithDefault(*written, makeDefault, 2); }, presetNotSavedText));
}
