#pragma once
// The widget bases over KelSkiaComponent: KelComponent adds hover reset, the
// per-tick refresh and the enablement signal; KelMetaComponent is a container
// that owns its own-component children and refreshes them; the variant with a
// background is the same container for panels that draw one.
//
// Threads: message thread only (construction, refresh, enablement, children).
// Ownership: a KelMetaComponent owns the KelComponent children added through
// addChild; plain juce::Components added there are shown but not owned.

#include "KelSkiaComponent.h"

#include <KelSignals.h>

#include <memory>
#include <vector>

namespace juce
{
class KelComponent : public KelSkiaComponent
{
public:
    // Clears hover state; nothing in the base.
    virtual void resetHover() {}
    // Brings painter data up to date; true when the picture changed. The
    // editor's timer calls refresh(false) once per tick, after asking once
    // whether its window shows.
    virtual bool refresh(bool force);

    // isShowing() short of its last question: this component and every
    // ancestor are visible and the top one is on the desktop. Whether that
    // window is minimised is left to whoever refreshes the window's tree,
    // since on Linux each such answer is a round trip to the X server.
    bool showsInItsWindow() const;

    // A press this component does not handle goes to its parent unchanged.
    void mouseDown(const MouseEvent& event) override;
    // Takes clicks (on itself and its children) exactly while it and all its
    // ancestors are enabled, then emits enablementSignal.
    void enablementChanged() override;

    KelSignals::Signal<void()> enablementSignal;
};

class KelMetaComponent : public KelComponent
{
public:
    KelMetaComponent();

    // Adds child as the last framework child and shows it; owns it when it is a KelComponent.
    void addChild(std::shared_ptr<Component> child);

    // Lets every framework child lay itself out again, in child order, bounds unchanged.
    void resized() override;
    // Not showing (hidden, or its window minimised) and not forced: false,
    // children untouched. Otherwise refresh(false) on every owned child; true
    // if any changed.
    bool refresh(bool force) override;
    // Marks this layer and those of every owned child, depth first through
    // owned containers, for a redraw at the next frame.
    void invalidateAll();

    std::vector<std::shared_ptr<KelComponent>> childComponents;
};

class KelMetaComponentWithBackground : public KelMetaComponent
{
};
} // namespace juce

using juce::KelComponent;
using juce::KelMetaComponent;
using juce::KelMetaComponentWithBackground;
