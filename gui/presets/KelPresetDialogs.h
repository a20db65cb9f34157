#pragma once
// The five preset dialogs: new preset (with the replace dialog on top when the
// name is taken), update a preset's values, edit its name and notes, delete
// it, and replace a preset of the same name. Each holds only its own rows;
// showPresetModal builds them. Each hands its change to the store, which makes
// it on its own thread; a change the store could not make is told in the
// dialog, which then stays open with what was typed.
//
// Threads: message thread only. Ownership: as KelPresetModal.

#include "KelPresetModal.h"
#include "PresetRefusalTexts.h"

inline constexpr const char* presetRequiredText = "Preset name is required";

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
    // A clash with a user preset replaces it where it is, in any section; a
    // clash with a factory preset becomes a new preset with a fresh
    // identifier, since two presets must never share one.
    void submit() override;
};
