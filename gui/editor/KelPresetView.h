#pragma once
// Stand-in for the preset browser's list view, to be replaced by the preset
// browser: an empty, hidden panel with the signals the editor connects (a
// dialog request, close, popup state), so the window is assembled as it will
// be once the browser exists.
//
// Threads: message thread only. Ownership: the editor owns it (shared).

#include <KelComponent.h>
#include <KelModalViewer.h>
#include <KelPresetController.h>
#include <KelSignals.h>

#include <memory>

class KelPresetView : public KelMetaComponent
{
public:
    explicit KelPresetView(std::shared_ptr<KelPresetController> presets) : mPresets(std::move(presets)) {}

    KelSignals::Signal<void(KelModalViewer::ModalSettings)> openDialogRequested;
    KelSignals::Signal<void()> closeRequested;
    KelSignals::Signal<void(bool)> popupStateChanged;

private:
    std::shared_ptr<KelPresetController> mPresets;
};
