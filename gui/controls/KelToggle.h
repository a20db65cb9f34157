#pragma once
// The switch control: each value of its parameter owns a rectangle on screen.
// A press on another value's rectangle switches at once (a two-state switch
// advances, other styles pick the value under the pointer), a click on the
// selected value's own rectangle advances on release, a drag picks the value
// under the pointer, Return and the arrow keys step. Style 7 draws an on/off
// switch whose knob glides between the two rectangles. In a language that
// runs right to left the rectangles are mirrored across the control, so the
// switch sits on the side its label starts from; a switch at the outer edge
// of the controls' area (bass, treble) keeps its place, since mirrored it
// would meet its neighbour's switch across their divider.
//
// Threads: input, updates and the focus-ring record on the message thread;
// the painter on the render thread. The selection rectangle crosses as one
// 16-byte atomic; everything else the painter reads is fixed at construction.
// Ownership: the control owns its two rectangle lists and shares its painter
// with its component's Scaffold; the painter keeps pointers to the lists,
// which live as long as the control, and picks one by its data's language.

#include "KelControl.h"

#include "core/SkRect.h"

#include <atomic>
#include <memory>
#include <vector>

class KelToggle : public KelControl
{
public:
    class ControlPainter : public KelControlPainter
    {
    public:
        ControlPainter(const ControlTraits& traits, float normalisedValue, const std::vector<SkRect>& stateRects,
                       const std::vector<SkRect>& mirroredRects, float cornerRadius);

        void paintControl(SkCanvas* canvas, const Data& data) override;

        std::atomic<SkRect> selection{SkRect::MakeEmpty()};

    private:
        void paintSwitch(SkCanvas* canvas, const Data& data, const SkRect& selected);

        const std::vector<SkRect>& mStateRects;
        const std::vector<SkRect>& mMirroredRects;
        const float mCornerRadius;
    };

    static constexpr int switchStyle = 7;

    // stateRects: one rectangle per value in editor coordinates (x, y, w, h).
    // An index above 23 throws std::out_of_range "array::at".
    KelToggle(juce::KelAudioParameter* parameter, unsigned index, std::vector<RectSpec> stateRects);

    void mouseMove(const juce::MouseEvent&) override;
    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void resized() override { refresh(true); }
    bool keyDown(const HeldKey& key) override;
    bool keyUp(const HeldKey& key) override;
    void updatePainterData() override;
    void arrowKeyDown(const HeldKey& key) override;
    // A change of reading direction moves the switch to its other side at once.
    void setLanguage(int32_t language, int32_t theme, bool hoverMarkers) override;

    // One step to the next value, wrapping at the maximum.
    void advance();
    // Selects the value whose rectangle holds point (control coordinates); no hit does nothing.
    void selectStateAt(juce::Point<float> point);

    // The rectangles in effect: the table's, or mirrored for a right-to-left language.
    const std::vector<SkRect>& stateRects() const;
    SkRect selectionRect() const { return mSelection; }

protected:
    // The index of the first rectangle holding point, or -1.
    int stateAt(juce::Point<float> point) const;
    int valueCount() const;
    // Kind 7 in a style other than the switch shows a drawing per value.
    bool hasStateDrawings() const { return mTraits.controlKind == 7 && mTraits.visualStyle != switchStyle; }

    const std::vector<SkRect> mStateRects;
    const std::vector<SkRect> mMirroredRects;
    std::shared_ptr<ControlPainter> mTogglePainter;
    SkRect mSelection = SkRect::MakeEmpty();
};
