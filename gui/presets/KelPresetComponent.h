#pragma once
// The preset browser's scrolled content: one section header per section of
// the preset store, each followed while open by its rows, and above them a
// notice while the user presets file cannot be read. Built from the store and
// never updated in place; the panel builds a new one after every store
// reload. Lays its sections out for a width and turns the arrow keys into
// loading the previous or next preset of the whole list; a change of the
// current preset repaints only the two rows it concerns.
//
// A list of more than kAllRowsUpTo presets builds and lays out only the rows
// in view and one view's height below it (KelHeaderElement.h), again each
// time it is scrolled; its parent is then the viewport's holder, whose
// height is the view's.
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

    // Presets up to which a list builds every row with its headers.
    static constexpr size_t kAllRowsUpTo = 500;

    // Sizes every header (and the rows of open sections) and the list for width.
    void layoutSections(int width);
    // With rows built on demand: lays out the row of the preset at index and
    // the rows above it that fill above pixels, and the list again, so that
    // its place is the one it shows at.
    void layOutPresetRow(unsigned index, int above);

    bool keyPressed(const juce::KeyPress& key) override;
    void resized() override;
    // Scrolled: a list of built-on-demand rows lays out those now in view.
    void moved() override;

    const std::vector<std::shared_ptr<KelHeaderElement>>& headers() const { return mHeaders; }
    // The notice about an unreadable user presets file; null while it reads.
    const std::shared_ptr<PresetFileNotice>& notice() const { return mNotice; }

private:
    void relayout() { layoutSections(getWidth()); }
    void layOutOnce(int width);
    // The part of the list to lay rows out in: all of it, or with rows built
    // on demand and a parent, the view and one view's height below.
    juce::Range<int> wantedRange() const;

    std::shared_ptr<KelPresetController> mPresets;
    bool mAllRows;
    bool mLayingOut = false, mLayOutAgain = false;
    std::shared_ptr<PresetFileNotice> mNotice;
    std::vector<std::shared_ptr<KelHeaderElement>> mHeaders;
};
