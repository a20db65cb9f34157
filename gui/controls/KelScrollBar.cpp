/*
 * Translates between a range of doubles and a thumb measured in pixels, in both directions.
 * Paging, dragging, the wheel and the owner's setters all end in moveTo, which constrains the
 * range, stores it, recomputes the thumb and then emits rangeMoved. updateThumb derives the pixels
 * and the visibility, and publishGeometry hands them to the painter as a single record. The thumb
 * area has no length until resized has run, and until then nothing is painted.
 */
#include "KelScrollBar.h"

#include "core/SkCanvas.h"
#include "core/SkPaint.h"
#include "core/SkRect.h"

#include <algorithm>
#include <cmath>

namespace juce
{
namespace
{
constexpr int thumbColourId = 0x1000400, trackColourId = 0x1000401;
// Below twice the thickness plus this, the bar has no room for a thumb.
constexpr int thumbRoomBeyondEnds = 32;

// The hovered thumb: each channel moved a fifth of the way towards white.
uint32_t lightened(uint32_t argb)
{
    // Alpha is kept as it is. A channel of 0 becomes 51 and one of 255 stays 255.
    uint32_t out = argb & 0xFF000000u;
    for (int shift : {16, 8, 0})
    {
        const uint32_t c = (argb >> shift) & 0xFFu;
        out |= uint32_t(255.0 - 0.8 * (255.0 - double(c))) << shift;
    }
    return out;
}
} // namespace

void KelScrollBar::Painter::paint(SkCanvas* canvas)
{
    // Loaded once, so the whole frame uses values that belong together. The area length is 0 when
    // the bar is too short for a thumb.
    const Geometry g = geometry.load();
    if (g.thumbAreaLength < 1 || scaffold == nullptr)
        return;
    const int thickness = g.twiceThickness / 2;
    const bool isVertical = mOrientation == vertical;
    const float width = float(isVertical ? thickness : g.thumbAreaLength);
    const float height = float(isVertical ? g.thumbAreaLength : thickness);

    SkPaint paint;
    paint.setAntiAlias(true);
    paint.setColor(scaffold->findColour(trackColourId));
    canvas->drawRect(SkRect::MakeXYWH(0, 0, 1, height), paint);

    const uint32_t thumb = scaffold->findColour(thumbColourId);
    paint.setColor(hovered.load() ? lightened(thumb) : thumb);
    // The thumb is drawn one pixel short at each end: start 10 and size 30 fill 11 to 39. The max
    // calls turn a size below 2 into an empty rectangle.
    const int size = g.thumbAreaLength <= g.twiceThickness ? 0 : g.thumbSize;
    const SkRect rect = isVertical ? SkRect::MakeXYWH(2, float(g.thumbStart + 1), std::max(width - 3, 0.0f),
                                                      float(std::max(size - 2, 0)))
                                   : SkRect::MakeXYWH(float(g.thumbStart + 1), 1, float(std::max(size - 2, 0)),
                                                      std::max(height - 2, 0.0f));
    canvas->drawRoundRect(rect, 4, 4, paint);
}

// Any orientation other than vertical is taken as horizontal.
KelScrollBar::KelScrollBar(int orientation)
    : mOrientation(orientation == vertical ? vertical : horizontal), mPainter(std::make_shared<Painter>(mOrientation))
{
    setOpaque(false);
    mPainter->scaffold = scaffold.get();
    setPainter(mPainter);
    publishGeometry();
    // Calls the base directly: the override would return early, because mWantedVisible is already
    // false, and leave the component's own flag untouched.
    Component::setVisible(false);
}

Range<double> KelScrollBar::constrained(double start, double length) const
{
    // Covers a view as long as the total or longer, and also keeps the clamp's bounds in order
    // below. In a total of 0 to 100, start 90 with length 30 becomes 70 to 100.
    if (mTotal.getLength() <= length)
        return mTotal;
    const double clamped = std::clamp(start, mTotal.getStart(), mTotal.getEnd() - length);
    return {clamped, clamped + length};
}

void KelScrollBar::moveTo(double start, double length)
{
    if (!std::isfinite(start) || !std::isfinite(length))
        return;
    const Range<double> next = constrained(start, std::max(length, 0.0));
    // An unchanged range emits nothing, so a listener that sets the same range again doesn't cause
    // a loop.
    if (next == mVisible)
        return;
    mVisible = next;
    // The thumb is updated before the signal, so listeners already read the new position.
    updateThumb();
    rangeMoved.emit(this, mVisible.getStart());
}

void KelScrollBar::setRangeMaximum(double maximum)
{
    if (!std::isfinite(maximum))
        return;
    maximum = std::max(maximum, 0.0);
    if (mTotal == Range<double>(0.0, maximum))
        return;
    mTotal = {0.0, maximum};
    // A smaller total can move the visible range or shorten it, and a shortened one doesn't grow
    // back by itself when the total grows.
    moveTo(mVisible.getStart(), mVisible.getLength());
    // Needed even after moveTo, which returns early if the visible range still fits, although the
    // new total changes the thumb.
    updateThumb();
}

void KelScrollBar::setCurrentRange(double start, double end)
{
    moveTo(start, end - start);
}

void KelScrollBar::setVisible(bool shouldBeVisible)
{
    if (shouldBeVisible == mWantedVisible)
        return;
    mWantedVisible = shouldBeVisible;
    updateThumb();
}

void KelScrollBar::resized()
{
    const int along = length();
    // A bar 10 thick needs a length of at least 52 to get a thumb.
    if (along < 2 * thickness() + thumbRoomBeyondEnds)
    {
        mThumbAreaStart = along / 2;
        mThumbAreaLength = 0;
    }
    else
    {
        mThumbAreaStart = 0;
        mThumbAreaLength = along;
    }
    // updateThumb publishes only when the thumb's start or size changes, so a new area length or
    // thickness is published here.
    publishGeometry();
    updateThumb();
}

void KelScrollBar::updateThumb()
{
    const double total = mTotal.getLength(), visible = mVisible.getLength();
    const int area = mThumbAreaLength;
    // With a total of 1000, 100 visible, an area of 200 and a thickness of 10, the size is 20,
    // exactly the minimum. A raised minimum stops at one pixel less than the area, so there is
    // still room to drag.
    int size = total > 0 ? roundToInt(visible * area / total) : area;
    const int minimum = 2 * thickness();
    if (size < minimum)
        size = std::min(minimum, area - 1);
    if (size > area)
        size = area;
    int start = mThumbAreaStart;
    // Scales over the free pixels, not the whole area, so an enlarged thumb still ends flush with
    // the bar. In the example above, a visible start of 450 gives 450 * 180 / 900 = 90.
    if (total > visible)
        start += roundToInt((mVisible.getStart() - mTotal.getStart()) * (area - size) / (total - visible));

    // Goes to the base so that the owner's wish in mWantedVisible isn't overwritten.
    Component::setVisible(mWantedVisible && total > visible && visible > 0);

    if (start != mThumbStart || size != mThumbSize)
    {
        mThumbStart = start;
        mThumbSize = size;
        publishGeometry();
        scaffold->markDirty();
    }
}

void KelScrollBar::publishGeometry()
{
    Geometry next{mThumbAreaLength, mThumbStart, mThumbSize, 2 * thickness()};
    Geometry seen = mPainter->geometry.load();
    // A failed exchange reloads seen, so the loop repeats until next is stored.
    while (!mPainter->geometry.compare_exchange_weak(seen, next))
    {
    }
}

int KelScrollBar::alongBar(const MouseEvent& event) const
{
    return mOrientation == vertical ? event.getPosition().getY() : event.getPosition().getX();
}

void KelScrollBar::mouseDown(const MouseEvent& event)
{
    mDragging = false;
    const int at = alongBar(event);
    mDragStartPosition = mDragLastPosition = at;
    mDragStartValue = mVisible.getStart();
    // A press before or after the thumb moves by one visible length, 40 to 60 becoming 60 to 80 if
    // the total allows, and starts no drag.
    const double page = mVisible.getLength();
    if (at < mThumbStart)
        moveTo(mVisible.getStart() - page, page);
    else if (at >= mThumbStart + mThumbSize)
        moveTo(mVisible.getStart() + page, page);
    else
        mDragging = mThumbSize < mThumbAreaLength && mThumbAreaLength > 2 * thickness();
}

void KelScrollBar::mouseDrag(const MouseEvent& event)
{
    const int at = alongBar(event);
    if (mDragging && at != mDragLastPosition && mThumbSize < mThumbAreaLength)
    {
        // Measured from the press, not from the last event, so rounding doesn't add up and
        // returning to the press point restores the start value. With a total of 1000, 100
        // visible, an area of 200 and a thumb of 20, one pixel moves 900 / 180 = 5. The check
        // above keeps the divisor positive.
        const double travel = mTotal.getLength() - mVisible.getLength();
        const double start =
            mDragStartValue + (at - mDragStartPosition) * travel / double(mThumbAreaLength - mThumbSize);
        moveTo(start, mVisible.getLength());
    }
    mDragLastPosition = at;
}

void KelScrollBar::mouseUp(const MouseEvent&)
{
    mDragging = false;
    scaffold->markDirty();
}

void KelScrollBar::mouseWheelMove(const MouseEvent&, const MouseWheelDetails& wheel)
{
    double increment = 10.0 * (mOrientation == vertical ? wheel.deltaY : wheel.deltaX);
    if (!std::isfinite(increment) || increment == 0)
        return;
    // Small movements still count as one whole step: a delta of 0.03 gives 0.3, raised to 1, while
    // 0.25 gives 2.5 steps. A positive delta moves towards the start.
    increment = increment < 0 ? std::min(increment, -1.0) : std::max(increment, 1.0);
    moveTo(mVisible.getStart() - increment * mSingleStep, mVisible.getLength());
}

void KelScrollBar::setHovered(const MouseEvent& event)
{
    // Decided by the position, not by the kind of event, so enter, move and exit can share it.
    mPainter->hovered.store(getLocalBounds().contains(event.getPosition()));
}

void KelScrollBar::mouseMove(const MouseEvent& event)
{
    setHovered(event);
}

void KelScrollBar::mouseEnter(const MouseEvent& event)
{
    setHovered(event);
    scaffold->markDirty();
}

void KelScrollBar::mouseExit(const MouseEvent& event)
{
    setHovered(event);
    scaffold->markDirty();
}
} // namespace juce
