#pragma once
// The preset browser's scrolled content: one section header per section of
// the preset store, each followed while open by its rows. Built whole from
// the store and never updated in place; the panel builds a new one after
// every store reload. Lays its sections out for a width, follows the current
// preset, and turns the arrow keys into loading the previous or next preset
// of the whole list.
//
// Threads: message thread only; the painters of its headers and rows run on
// the render thread. Ownership: the panel holds the list; the list owns its
// headers.

#include "KelHeaderElement.h"

#include <KelComponent.h>
#include <KelPresetController.h>
#include <KelSignals.h>

#include <memory>
#include <vector>

class KelPresetComponent : public KelMetaComponent, public KelSignals::Trackable
{
public:
    explicit KelPresetComponent(std::shared_ptr<KelPresetController> presets);

    // Sizes every header (and the rows of open sections) and the list for width.
    void layoutSections(int width);
    void onCurrentPresetChanged(unsigned index);

    bool keyPressed(const juce::KeyPress& key) override;
    void resized() override;

    const std::vector<std::shared_ptr<KelHeaderElement>>& headers() const { return mHeaders; }

private:
    void relayout() { layoutSections(getWidth()); }

    std::shared_ptr<KelPresetController> mPresets;
    std::vector<std::shared_ptr<KelHeaderElement>> mHeaders;
};
