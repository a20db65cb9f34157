#pragma once
// A scrolling container: shows a window onto a larger content component and
// keeps a vertical bar (right) and a horizontal bar (bottom) in step with the
// content's position. A bar shows only when the content does not fit in its
// direction and the owner allows it; the wheel scrolls the content and is
// handed to the parent when there is nothing to scroll or a modifier other
// than Shift is held.
//
// Threads: message thread only. Draws nothing itself; the bars draw themselves.
// Ownership: the viewport owns both bars and the holder that clips the
// content; it shares ownership of the content with whoever set it.

#include "KelScrollBar.h"

#include <KelSignals.h>

#include <memory>

namespace juce
{
class KelViewport : public KelSkiaComponent, public KelSignals::Trackable, public ComponentListener
{
public:
    static constexpr int barThickness = 8;
    static constexpr double singleStep = 16;
    // One wheel notch scrolls this many units: fourteen single steps.
    static constexpr double wheelDistance = 14 * singleStep;

    KelViewport();
    ~KelViewport() override;

    // Replaces the content (the old one is detached and released) and shows
    // the new one from its top-left corner.
    void setViewedComponent(std::shared_ptr<Component> content);
    // Whether each bar may appear at all.
    void setScrollBarsShown(bool showVertical, bool showHorizontal);
    // The content's top-left position that shows it from view position (x, y).
    Point<int> viewPositionToContentPosition(int x, int y) const;
    // A bar's range moved: the content follows (after the layout, while laying out).
    void scrollBarMoved(KelScrollBar* bar, double newStart);
    // Lays out the holder and the bars for the content's current bounds.
    virtual void updateVisibleArea();

    void resized() override;
    void componentMovedOrResized(Component& component, bool wasMoved, bool wasResized) override;
    void mouseWheelMove(const MouseEvent& event, const MouseWheelDetails& wheel) override;

    const std::shared_ptr<Component>& viewedComponent() const { return mContent; }
    // The part of the content in view, in content coordinates.
    Rectangle<int> visibleArea() const { return mLastVisibleArea; }
    const Component& contentHolder() const { return mHolder; }
    KelScrollBar& verticalBar() { return mVerticalBar; }
    KelScrollBar& horizontalBar() { return mHorizontalBar; }

private:
    void detachContent();
    void moveContentTo(Point<int> viewPosition);

    Component mHolder;
    KelScrollBar mVerticalBar{KelScrollBar::vertical};
    KelScrollBar mHorizontalBar{KelScrollBar::horizontal};
    std::shared_ptr<Component> mContent;
    Rectangle<int> mLastVisibleArea;
    bool mShowHorizontal = true, mShowVertical = true;
    bool mLayingOutBars = false;
};
} // namespace juce

using juce::KelViewport;
