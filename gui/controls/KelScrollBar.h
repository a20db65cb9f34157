#pragma once
// A Skia-drawn scroll bar: a total range, the visible part of it, and a thumb
// that shows where that part lies. Clicks beside the thumb page by one
// visible length, dragging the thumb moves the range in proportion, the wheel
// moves it by single steps. Every change of the visible range is announced
// through rangeMoved; the bar shows only when its owner wants it and there is
// something to scroll.
//
// Threads: the bar lives on the message thread. Its painter runs on the render
// thread and reads only the geometry record and the hovered flag, both atomic.
// Ownership: the owner (a viewport) holds the bar; the Scaffold holds the painter.

#include "KelComponent.h"

#include <KelSignals.h>

#include <atomic>
#include <cstdint>
#include <memory>

namespace juce
{
class KelScrollBar : public KelComponent
{
public:
    static constexpr int horizontal = 0, vertical = 1;

    // What the painter needs, written and read as one 16-byte value.
    struct Geometry
    {
        int32_t thumbAreaLength = 0;
        int32_t thumbStart = 0;
        int32_t thumbSize = 0;
        int32_t twiceThickness = 0;
    };

    class Painter : public PainterBase
    {
    public:
        explicit Painter(int orientation) : mOrientation(orientation) {}
        void paint(SkCanvas* canvas) override;

        std::atomic<Geometry> geometry{Geometry{}};
        std::atomic<bool> hovered{false};

    private:
        const int mOrientation;
    };

    explicit KelScrollBar(int orientation);

    // The total range becomes (0, maximum); the visible range is kept inside it.
    void setRangeMaximum(double maximum);
    // Moves the visible range, constrained into the total range.
    void setCurrentRange(double start, double end);
    void setSingleStep(double step) { mSingleStep = step; }

    // The owner's wish; the bar shows only when there is also something to scroll.
    void setVisible(bool shouldBeVisible) override;
    void resized() override;

    void mouseDown(const MouseEvent& event) override;
    void mouseDrag(const MouseEvent& event) override;
    void mouseUp(const MouseEvent& event) override;
    void mouseWheelMove(const MouseEvent& event, const MouseWheelDetails& wheel) override;
    void mouseMove(const MouseEvent& event) override;
    void mouseEnter(const MouseEvent& event) override;
    void mouseExit(const MouseEvent& event) override;

    int orientation() const { return mOrientation; }
    Range<double> totalRange() const { return mTotal; }
    Range<double> visibleRange() const { return mVisible; }
    double singleStep() const { return mSingleStep; }
    int thumbAreaStart() const { return mThumbAreaStart; }
    int thumbAreaLength() const { return mThumbAreaLength; }
    int thumbStart() const { return mThumbStart; }
    int thumbSize() const { return mThumbSize; }
    const Painter& painter() const { return *mPainter; }

    // Emitted with this bar and the new visible start on every change of the visible range.
    KelSignals::Signal<void(KelScrollBar*, double)> rangeMoved;

private:
    int thickness() const { return std::min(getWidth(), getHeight()); }
    int length() const { return mOrientation == vertical ? getHeight() : getWidth(); }
    int alongBar(const MouseEvent& event) const;
    Range<double> constrained(double start, double length) const;
    // Stores a constrained range; emits and updates the thumb only on a change.
    void moveTo(double start, double length);
    void updateThumb();
    void publishGeometry();
    void setHovered(const MouseEvent& event);

    const int mOrientation;
    const std::shared_ptr<Painter> mPainter;
    Range<double> mTotal{0.0, 1.0};
    Range<double> mVisible{0.0, 1.0};
    double mSingleStep = 0.1;
    bool mWantedVisible = false;
    int mThumbAreaStart = 0, mThumbAreaLength = 0;
    int mThumbStart = 0, mThumbSize = 0;
    int mDragStartPosition = 0, mDragLastPosition = 0;
    double mDragStartValue = 0.0;
    bool mDragging = false;
};
} // namespace juce

using juce::KelScrollBar;
