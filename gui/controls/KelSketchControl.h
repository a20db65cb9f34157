#pragma once
// The control of a parameter edited inside the display panel (a handle on a
// curve): it keeps the base control's value model, keys, typed entry, tooltip
// and focus ring, hands every mouse event to the display, and draws only the
// value text in a rectangle the display places (optionally rotated and
// rounded), plus whatever the display draws through a function it installs.
//
// Threads: input, updatePainterData and the tooltip on the message thread;
// the painter, the display's draw function and the value-rectangle reads on
// the render thread. The rectangle crosses as one 16-byte atomic and the
// hidden flag is atomic; the display writes them the same way.
// Ownership: the display panel belongs to the editor and outlives the
// control; the control shares its painter with its component's Scaffold.

#include "KelControl.h"

#include "core/SkRect.h"

#include <atomic>
#include <functional>
#include <memory>

class KelSketchControl : public KelControl
{
public:
    class ControlPainter : public KelControlPainter
    {
    public:
        using DrawFunction = std::function<void(SkCanvas*, ControlPainter&)>;

        using KelControlPainter::KelControlPainter;
        void paintControl(SkCanvas* canvas, const Data& data) override;

        // Written by the display.
        std::atomic<SkRect> valueRect{SkRect::MakeEmpty()};
        std::atomic<bool> hidden{false};
        float cornerRadius = 0;
        float rotation = 0; // radians, about the value rectangle's centre
        DrawFunction drawFunction;
    };

    // display: receives every mouse event, in its own coordinates. An index
    // above 23 throws std::out_of_range "array::at".
    KelSketchControl(juce::KelAudioParameter* parameter, unsigned index, juce::Component* display);

    void mouseMove(const juce::MouseEvent&) override;
    void mouseEnter(const juce::MouseEvent&) override;
    void mouseExit(const juce::MouseEvent&) override;
    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    bool hitTest(int x, int y) override;
    void focusGained(FocusChangeType cause) override;
    void updatePainterData() override;

    ControlPainter& sketchPainter() { return *mSketchPainter; }

    bool mValueInTooltip = false; // false: the tooltip shows the name only
    bool mHitNeedsVisible = true; // no hits while the display hides the control

private:
    std::shared_ptr<ControlPainter> mSketchPainter;
    juce::Component* const mDisplay;
};
