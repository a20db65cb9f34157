#pragma once
// The preset browser's scrolled content: one section header per section of
// the preset store, each followed while open by its rows, and above them a
// notice while the user presets file cannot be read. Built whole from
// the store and never updated in place; the panel builds a new one after
// every store reload. Lays its sections out for a width and turns the arrow
// keys into loading the previous or next preset of the whole list; a change
// of the current preset repaints only the two rows it concerns.
//
// Threads: message thread only; the painters of its headers and rows run on
// the render thread. Ownership: the panel holds the list; the list owns its
// headers.

#include "KelHeaderElement.h"
#include "PresetFileNotice.h"

#include <KelComponent.h>
#include <KelPresetController.h>
#include <KelSignals.h>

#include <memory>
#include <vector>

class KelPresetComponent : public KelMetaComponent, public KelSignals::Trackable
{
public:
    // language: the window's language index, for the notice.
    explicit KelPresetComponent(std::shared_ptr<KelPresetController> presets, int language = 0);

    // Sizes every header (and the rows of open sections) and the list for width.
    void layoutSections(int width);

    bool keyPressed(const juce::KeyPress& key) override;
    void resized() override;

    const std::vector<std::shared_ptr<KelHeaderElement>>& headers() const { return mHeaders; }
    // The notice about an unreadable user presets file; null while it reads.
    const std::shared_ptr<PresetFileNotice>& notice() const { return mNotice; }

private:
    void relayout() { layoutSections(getWidth()); }

    std::shared_ptr<KelPresetController> mPresets;
    std::shared_ptr<PresetFileNotice> mNotice;
    std::vector<std::shared_ptr<KelHeaderElement>> mHeaders;
};
