#pragma once
// Stand-in for the preset dialogs, to be replaced by the preset browser's: a
// dialog component with the two signals the window connects (go back a number
// of views, open another dialog), and the factory that makes one for a
// request. The factory is a replaceable function so the window is wired as it
// will be once the dialogs exist, and tests can see what it was asked for.
//
// Threads: message thread only. Ownership: the modal viewer owns the dialog
// it shows (shared); the factory is process-wide.

#include <KelComponent.h>
#include <KelModalViewer.h>
#include <KelPresetController.h>
#include <KelSignals.h>

#include <DspParameterInfo.h>

#include <array>
#include <functional>
#include <memory>

class KelPresetModal : public KelMetaComponent
{
public:
    KelSignals::Signal<void(unsigned)> goBackRequested;
    KelSignals::Signal<void(KelModalViewer::ModalSettings)> openDialogRequested;
};

using PresetModalFactory = std::function<std::shared_ptr<KelPresetModal>(
    std::shared_ptr<KelPresetController> presets, const juce::String& presetUrl,
    const KelModalViewer::ModalSettings& request, int editorWidth, const std::array<float, numParameters>& plain)>;

// Makes the dialog a request names: its kind under key 0 (0 save, 1 update,
// 2 edit, 3 delete, 4 replace). A request without key 0 throws
// std::runtime_error "MRVChecked: value not valid".
std::shared_ptr<KelPresetModal> showPresetModal(std::shared_ptr<KelPresetController> presets,
                                                const juce::String& presetUrl,
                                                const KelModalViewer::ModalSettings& request, int editorWidth,
                                                const std::array<float, numParameters>& plain);

// Replaces the factory showPresetModal runs; an empty function restores the stand-in's.
void setPresetModalFactory(PresetModalFactory factory);
