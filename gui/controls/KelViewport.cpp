/*
 * Keeps the content's position, the ranges of the two bars and the recorded visible area in
 * agreement. The content's position is the master: a view position is its negative, and both the
 * bars and the wheel scroll by moving the content. The viewport listens to the content, so each
 * move comes back into updateVisibleArea, which lays out the holder, feeds the bars and corrects a
 * position that is out of range. A flag silences the bars' own signals meanwhile, so that they
 * don't move the content from a half-finished layout.
 */
#include "KelViewport.h"

#include <algorithm>
#include <cmath>

namespace juce
{
namespace
{
// Bars need at least this much room in both directions.
constexpr int minimumSideForBars = 9;

// A wheel delta in content units: at least one unit when non-zero, halves away from zero.
int wheelUnits(float delta)
{
    if (!std::isfinite(delta) || delta == 0)
        return 0;
    double units = double(delta) * KelViewport::wheelDistance;
    // With 224 units per whole delta, 0.1 gives 22.4 and scrolls 22, while 0.001 gives 0.224 and
    // is raised to 1, so slow, fine movements still scroll.
    units = units < 0 ? std::min(units, -1.0) : std::max(units, 1.0);
    return int(std::round(units));
}
} // namespace

KelViewport::KelViewport()
{
    setOpaque(false);
    mHolder.setInterceptsMouseClicks(false, true);
    addAndMakeVisible(mHolder);
    setInterceptsMouseClicks(false, true);
    setWantsKeyboardFocus(true);
    addChildComponent(mVerticalBar);
    addChildComponent(mHorizontalBar);
    mVerticalBar.rangeMoved.connect(&KelViewport::scrollBarMoved, this);
    mHorizontalBar.rangeMoved.connect(&KelViewport::scrollBarMoved, this);
    // The method is virtual, but a call from the constructor runs this class's version.
    updateVisibleArea();
}

KelViewport::~KelViewport()
{
    // The content is shared and may outlive the viewport, so it must not keep a listener that is
    // gone.
    detachContent();
}

void KelViewport::detachContent()
{
    if (mContent == nullptr)
        return;
    mContent->removeComponentListener(this);
    mHolder.removeChildComponent(mContent.get());
    // Released last, because this may destroy the component that the two calls above still use.
    mContent.reset();
}

void KelViewport::setViewedComponent(std::shared_ptr<Component> content)
{
    if (content == mContent)
        return;
    detachContent();
    mContent = std::move(content);
    if (mContent != nullptr)
    {
        mHolder.addAndMakeVisible(*mContent);
        // Placed before the listener is attached, so the move causes no layout of its own; the
        // call at the end does it once.
        mContent->setTopLeftPosition(viewPositionToContentPosition(0, 0));
        mContent->addComponentListener(this);
    }
    updateVisibleArea();
}

void KelViewport::setScrollBarsShown(bool showVertical, bool showHorizontal)
{
    if (showVertical == mShowVertical && showHorizontal == mShowHorizontal)
        return;
    mShowVertical = showVertical;
    mShowHorizontal = showHorizontal;
    updateVisibleArea();
}

Point<int> KelViewport::viewPositionToContentPosition(int x, int y) const
{
    if (mContent == nullptr)
        return {};
    Point<float> p;
    // Content narrower than the holder stays at 0. Otherwise the position is clamped: with a
    // holder of 200 and content of 500, view x 100 gives -100, 400 gives -300 and -20 gives 0.
    if (mContent->getWidth() >= mHolder.getWidth())
        p.x = float(std::max(mHolder.getWidth() - mContent->getWidth(), std::min(0, -x)));
    if (mContent->getHeight() >= mHolder.getHeight())
        p.y = float(std::max(mHolder.getHeight() - mContent->getHeight(), std::min(0, -y)));
    const AffineTransform transform = mContent->getTransform();
    // The component's transform is applied on top of its position, so the position is taken back
    // through the inverse. A singular transform has none and is passed over.
    if (!transform.isIdentity() && !transform.isSingularity())
        p = p.transformedBy(transform.inverted());
    return {int(p.x), int(p.y)};
}

void KelViewport::moveContentTo(Point<int> viewPosition)
{
    mContent->setTopLeftPosition(viewPositionToContentPosition(viewPosition.x, viewPosition.y));
}

void KelViewport::scrollBarMoved(KelScrollBar* bar, double newStart)
{
    if (mContent == nullptr || mLayingOutBars)
        return;
    const int start = roundToInt(newStart);
    // Each bar sets its own axis and takes the other from the last visible area, which therefore
    // has to be current.
    if (bar == &mHorizontalBar)
        moveContentTo({start, mLastVisibleArea.getY()});
    else if (bar == &mVerticalBar)
        moveContentTo({mLastVisibleArea.getX(), start});
}

void KelViewport::updateVisibleArea()
{
    // The minimum of 9 is one more than a bar's thickness, so a shown bar leaves at least one unit
    // for the content.
    const bool roomForBars = getWidth() >= minimumSideForBars && getHeight() >= minimumSideForBars;
    const bool mayShowHorizontal = roomForBars && mShowHorizontal;
    const bool mayShowVertical = roomForBars && mShowVertical;

    bool needHorizontal = false, needVertical = false;
    Rectangle<int> area = getLocalBounds();
    if (mContent != nullptr && !area.contains(mContent->getBounds()))
    {
        const Rectangle<int> content = mContent->getBounds();
        needHorizontal = mayShowHorizontal && (content.getX() < 0 || content.getRight() > area.getWidth());
        needVertical = mayShowVertical && (content.getY() < 0 || content.getBottom() > area.getHeight());
        if (needVertical)
            area.setWidth(getWidth() - barThickness);
        if (needHorizontal)
            area.setHeight(getHeight() - barThickness);
        // One bar can make the other necessary. In a 100 by 100 viewport, content of 95 by 300
        // first needs only the vertical bar; that leaves a width of 92, so the second look adds
        // the horizontal one.
        if (!area.contains(content))
        {
            needHorizontal = mayShowHorizontal && (needHorizontal || content.getRight() > area.getWidth());
            needVertical = mayShowVertical && (needVertical || content.getBottom() > area.getHeight());
        }
    }
    // A bar found needed in the second look takes its room too.
    if (needVertical)
        area.setWidth(getWidth() - barThickness);
    if (needHorizontal)
        area.setHeight(getHeight() - barThickness);

    // The holder is sized before any position is worked out, since viewPositionToContentPosition
    // clamps against its size.
    mHolder.setBounds(area);

    const Rectangle<int> content = mContent != nullptr ? mContent->getBounds() : Rectangle<int>();
    Point<int> origin = -content.getPosition();

    {
        // The bars announce their new ranges synchronously; the content follows
        // them once, at the end, from a finished layout.
        const ScopedValueSetter<bool> layingOut(mLayingOutBars, true);
        mHorizontalBar.setBounds(0, area.getHeight(), area.getWidth(), barThickness);
        mHorizontalBar.setRangeMaximum(std::max(0, content.getWidth()));
        mHorizontalBar.setCurrentRange(origin.x, origin.x + area.getWidth());
        mHorizontalBar.setSingleStep(singleStep);
        // An allowed bar that is not needed sends its axis back to 0. Where the bar is not
        // allowed, the offset stays as it is.
        if (mayShowHorizontal && !needHorizontal)
            origin.x = 0;

        mVerticalBar.setBounds(area.getWidth(), 0, barThickness, area.getHeight());
        mVerticalBar.setRangeMaximum(std::max(0, content.getHeight()));
        mVerticalBar.setCurrentRange(origin.y, origin.y + area.getHeight());
        mVerticalBar.setSingleStep(singleStep);
        if (mayShowVertical && !needVertical)
            origin.y = 0;

        mHorizontalBar.setVisible(needHorizontal);
        mVerticalBar.setVisible(needVertical);
    }

    if (mContent != nullptr)
    {
        const Point<int> wanted = viewPositionToContentPosition(origin.x, origin.y);
        if (wanted != mContent->getPosition())
        {
            // Moving the content runs this again through the listener.
            mContent->setTopLeftPosition(wanted);
            // The nested run has already recorded the new area; carrying on here would overwrite
            // it with the old origin.
            return;
        }
    }

    const Rectangle<int> visible(origin.x, origin.y, std::min(content.getWidth() - origin.x, area.getWidth()),
                                 std::min(content.getHeight() - origin.y, area.getHeight()));
    if (visible != mLastVisibleArea)
        mLastVisibleArea = visible;

    if (mContent != nullptr)
    {
        // The signals ignored during the layout are made up for here, after the visible area is
        // stored, because scrollBarMoved reads it.
        scrollBarMoved(&mHorizontalBar, mHorizontalBar.visibleRange().getStart());
        scrollBarMoved(&mVerticalBar, mVerticalBar.visibleRange().getStart());
    }
}

void KelViewport::resized()
{
    updateVisibleArea();
}

void KelViewport::componentMovedOrResized(Component&, bool, bool)
{
    updateVisibleArea();
}

void KelViewport::mouseWheelMove(const MouseEvent& event, const MouseWheelDetails& wheel)
{
    const bool horizontalShows = mHorizontalBar.isVisible(), verticalShows = mVerticalBar.isVisible();
    const ModifierKeys mods = event.mods;
    if (mContent == nullptr || mods.isCtrlDown() || mods.isAltDown() || mods.isCommandDown() ||
        (!horizontalShows && !verticalShows))
    {
        Component::mouseWheelMove(event, wheel);
        return;
    }

    const int dx = wheelUnits(wheel.deltaX), dy = wheelUnits(wheel.deltaY);
    Point<int> position = mLastVisibleArea.getPosition();
    // Both axes scroll together only if both bars show. Otherwise a vertical delta drives the
    // horizontal axis when Shift is held or no vertical bar shows: dy 22 then lowers x by 22.
    // Positive deltas move toward the start.
    if (dx != 0 && dy != 0 && horizontalShows && verticalShows)
    {
        position.x -= dx;
        position.y -= dy;
    }
    else if (horizontalShows && (dx != 0 || mods.isShiftDown() || !verticalShows))
        position.x -= dx != 0 ? dx : dy;
    else if (verticalShows && dy != 0)
        position.y -= dy;
    else
    {
        Component::mouseWheelMove(event, wheel);
        return;
    }
    moveContentTo(position);
}
} // namespace juce
