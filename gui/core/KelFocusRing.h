#pragma once
// The keyboard focus ring: an animated dashed outline drawn around whichever
// control has the keyboard focus. The focused control describes its outline
// in a KelFocusRing::Data record; the editor hands the record of the focused
// control to the ring each timer tick and places the ring 8 units outside
// the control on every side, so the painter works 8 units in.
//
// Threads: the ring component and its refresh belong to the message thread;
// currentData is exchanged atomically with the render thread, which copies a
// record into the painter and paints it (the phase lives on that thread).
// Ownership: the focused control owns its record (shared); the ring owns its
// painter.

#include "KelComponent.h"

#include "core/SkPath.h"

#include <atomic>
#include <memory>

// The focusable base: holds the outline record the ring draws for it. Only
// the record so far; the focusable controls build on it.
class KelFocusRing
{
public:
    struct Data
    {
        int32_t focusId = -1;
        float colour[4] = {0, 0, 0, 0}; // red, green, blue, alpha in 0 … 1
        float dashLength = 4.0f;
        float gapLength = 3.0f;
        float margin = 3.0f;             // outline distance outside the target
        bool visible = false;
        float x = 0, y = 0;
        float cornerRadius = 0;          // shapes 0 and 2
        float width = 0, height = 0;
        float strokeWidth = 2.0f;
        int32_t shape = 0;               // 0 rounded rectangle, 2 rounded bracket, 3 bracket, else a line
        juce::AffineTransform transform;
    };

    virtual ~KelFocusRing() = default;

    std::shared_ptr<Data> focusData = std::make_shared<Data>();
};

// The outline of a record in the target's coordinates.
SkPath focusRingPath(const KelFocusRing::Data& data);

// Dash intervals stretched so a whole number of periods fits a length: n is
// length / period plus 0.49999997 (with the value's sign), truncated, in
// single precision; with n = 0 the intervals are not finite and the outline
// is drawn solid.
struct FittedDash
{
    float count;
    float on;
    float off;
};
FittedDash fitDashes(float length, float dashLength, float gapLength);

class KelFocusRingParent : public KelComponent
{
public:
    class Painter : public KelSkiaComponent::PainterBase
    {
    public:
        // Render thread: advances the phase by 1/90 of a period and draws a
        // visible record's outline, shifted by (8, 8).
        void paint(SkCanvas* canvas) override;

        float phase = 0;   // in (−1, 0]
        KelFocusRing::Data data;
    };

    KelFocusRingParent();

    // Repaints while a control's visible outline has the focus (each paint
    // moves its dashes on), after a focus change, or when forced; an outline
    // the focused control does not show needs no repaint.
    bool refresh(bool force) override;

    bool focusChanged = false;
    // Read and written only with std::atomic_load and std::atomic_store.
    std::shared_ptr<KelFocusRing::Data> currentData;
    KelFocusRing::Data shownData;
    std::shared_ptr<Painter> painter;
};
