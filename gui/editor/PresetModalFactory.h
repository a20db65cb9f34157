#pragma once
// How the window makes a preset dialog: the preset browser's showPresetModal,
// behind a replaceable function so tests can see what the window asked for.
//
// Threads: message thread only. Ownership: the modal viewer owns the dialog
// it shows (shared); the installed factory is process-wide.

#include <ShowPresetModal.h>

#include <functional>
#include <memory>

using PresetModalFactory = std::function<std::shared_ptr<KelPresetModal>(
    const std::shared_ptr<KelPresetController>& presets, const juce::String& presetUrl,
    const KelModalViewer::ModalSettings& request, int editorWidth, PresetUrlValues values)>;

// The dialog a request names (kind under key 0: 0 save, 1 update, 2 edit,
// 3 delete, 4 replace) for a window of a width, made by the installed factory
// or else by the browser. A request without key 0 throws std::runtime_error
// "MRVChecked: value not valid".
std::shared_ptr<KelPresetModal> makePresetModal(const std::shared_ptr<KelPresetController>& presets,
                                                const juce::String& presetUrl,
                                                const KelModalViewer::ModalSettings& request, int editorWidth,
                                                PresetUrlValues values);

// Replaces the factory; an empty function restores the browser's.
void setPresetModalFactory(PresetModalFactory factory);
