#pragma once
// The five preset dialogs: new preset (with the replace dialog on top when the
// name is taken), update a preset's values, edit its name and notes, delete
// it, and replace a preset of the same name. Each holds only its own rows;
// showPresetModal builds them. A store write that fails is told in the
// dialog, which then stays open with what was typed.
//
// Threads: message thread only. Ownership: as KelPresetModal.

#include "KelPresetModal.h"

// Texts of the failures the store reports.
inline constexpr const char* presetRequiredText = "Preset name is required";
inline constexpr const char* presetNotSavedText = "The preset could not be saved.";
inline constexpr const char* presetNotDeletedText = "The preset could not be deleted.";
inline constexpr const char* defaultNotChangedText = "The default preset could not be changed.";

class KelPresetSaveModal : public KelPresetModal
{
public:
    using KelPresetModal::KelPresetModal;
    ~KelPresetSaveModal() override;
    void submit() override;

    std::shared_ptr<KelTextEditorWithLabel> mNameField, mNotesField, mUrlField;
    std::shared_ptr<KelComponentWithLabel<KelTextButton>> mMakeDefaultField;
};

class KelPresetUpdateModal : public KelPresetModal
{
public:
    using KelPresetModal::KelPresetModal;
    ~KelPresetUpdateModal() override;
    void submit() override;

    std::shared_ptr<KelTextEditorWithLabel> mUrlField;
};

class KelPresetEditModal : public KelPresetModal
{
public:
    using KelPresetModal::KelPresetModal;
    ~KelPresetEditModal() override;
    void submit() override;

    std::shared_ptr<KelTextEditorWithLabel> mNameField, mNotesField;
    std::shared_ptr<KelComponentWithLabel<KelTextButton>> mMakeDefaultField;
};

class KelPresetDeleteModal : public KelPresetModal
{
public:
    using KelPresetModal::KelPresetModal;
    void submit() override;
};

class KelPresetReplaceModal : public KelPresetModal
{
public:
    using KelPresetModal::KelPresetModal;
    // A clash with a factory preset, or with a user preset outside the first
    // user section, becomes a new preset with a fresh identifier: the store
    // writes into the first user section only, and two presets must never
    // share an identifier.
    void submit() override;
};
