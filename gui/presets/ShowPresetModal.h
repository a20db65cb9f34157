#pragma once
// The editor's way to a preset dialog: builds the dialog a request asks for,
// with all its rows, not yet shown. The editor connects its two signals and
// puts it into the modal viewer.
//
// Threads: message thread only. Ownership: the caller gets the dialog; the
// dialog shares the store.

#include "KelPresetModal.h"

// The dialog of the kind under request key 0, or an empty pointer for a kind
// outside 0..4, laid out for the editor's width (in its layout's points).
// Throws std::runtime_error "MRVChecked: value not valid" when the request has
// no key 0, or no key 3 for a dialog about one preset.
std::shared_ptr<KelPresetModal> showPresetModal(const std::shared_ptr<KelPresetController>& presets,
                                                const juce::String& presetUrl,
                                                const KelModalViewer::ModalSettings& request, int editorWidth,
                                                PresetUrlValues values);
