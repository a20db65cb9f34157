#pragma once
// The number field: shows the value text and changes by dragging anywhere on
// it along its axis (124 px cover the whole range), with a fine (Command)
// drag in whole steps after a 1-pixel dead zone; typed entry, wheel and keys
// are the base control's. Style 1 draws a fill bar with a line and a dot at
// the value (kept clear of the text), style 9 the text alone, style 11 a bar
// under the text.
//
// Threads: input and updates on the message thread; the painter, with its
// shown value gliding toward each new value, on the render thread.
// Ownership: the control shares its painter with its component's Scaffold.

#include "KelControl.h"

#include <memory>

class KelNumberControl : public KelControl
{
public:
    class ControlPainter : public KelControlPainter
    {
    public:
        ControlPainter(const ControlTraits& traits, float normalisedValue, float cornerRadius);

        void paintControl(SkCanvas* canvas, const Data& data) override;

        // Render thread: the value the fill shows, gliding toward the data's.
        float shownValue() const { return mShown; }

    private:
        const float mCornerRadius;
        float mShown;
    };

    // An index above 23 throws std::out_of_range "array::at".
    KelNumberControl(juce::KelAudioParameter* parameter, unsigned index);

    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void updateMouseCursor() override;
    void updatePainterData() override;
    float applyDragDelta(StepClass stepClass, float startValue, juce::Point<float> delta) override;

    float dragLength() const { return mDragLength; }

private:
    void fineDrag(juce::Point<int> delta, juce::Point<int> position);
    // Message thread: the ink width of the widest value text (either end of the range).
    float widestValueInk();

    const float mDragLength;
    std::shared_ptr<ControlPainter> mNumberPainter;
    int32_t mValueFitLanguage = -1; // the language mValueFitWidth was measured in
};
