#pragma once
// The slider: a rounded thumb carrying the value text that travels along a
// straight axis inside the value area (tilted by -44 degrees on horizontal
// tracks). A press on the thumb anchors a drag, on a scale tick's band sets
// that value, elsewhere on the track jumps the thumb under the pointer; a
// plain drag follows the pointer's travel from the press, a fine (Command)
// drag moves by whole fine steps with at least one pixel per step. The thumb
// glides to each new value; the focus ring follows it.
//
// Threads: input, updates and the focus-ring record on the message thread;
// the painter on the render thread. The thumb rectangle crosses as one
// 16-byte atomic; the track geometry is fixed at construction.
// Ownership: the control shares its painter with its component's Scaffold;
// the painter holds a copy of the track.

#include "KelControl.h"
#include "SliderTrack.h"

#include <KelSignals.h>

#include <atomic>
#include <memory>

class KelSlider : public KelControl
{
public:
    class ControlPainter : public KelControlPainter
    {
    public:
        ControlPainter(const ControlTraits& traits, float normalisedValue, const SliderTrack& track);

        void paintControl(SkCanvas* canvas, const Data& data) override;

        std::atomic<SkRect> thumb{SkRect::MakeEmpty()};
        // Style 10: the value text shows (pop-up or typing).
        std::atomic<bool> showText{false};
        // The component's height, which places a range handle's thumb by the centre line.
        std::atomic<float> componentHeight{0};

    private:
        const SliderTrack mTrack;
    };

    // role: SliderTrack::Role; thumbWidth: the table's control extent for
    // stand-alone sliders. An index above 23 throws std::out_of_range "array::at".
    KelSlider(juce::KelAudioParameter* parameter, unsigned index, int role, unsigned thumbWidth);
    // With traits that differ from the parameter's table row (the styles the table leaves unused).
    KelSlider(juce::KelAudioParameter* parameter, const ControlTraits& traits, int role, unsigned thumbWidth);

    static constexpr int plainStyle = 0, outlinedStyle = 1, popUpStyle = 10, edgeLineStyle = 11;

    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void focusLost(FocusChangeType cause) override;
    void arrowKeyDown(const HeldKey& key) override;
    void typedTextChanged(const juce::String& text) override;
    bool hitTest(int x, int y) override;
    void resized() override;
    void updatePainterData() override;
    bool containsValuePoint(juce::Point<float> point) const override;

    SkMatrix getThumbTransform(bool withSkew) const;
    juce::Point<float> getThumbCentreInParent() const;
    SkRect thumbRect() const { return mThumb; }
    const SliderTrack& track() const { return mTrack; }

    // Style 10: the grown thumb with its value, until hidden.
    void showPopUp();
    void hidePopUp();
    bool popUpShowing() const { return mPopUp; }

    // Emitted after every update that moved or resized the thumb.
    KelSignals::Signal<void()> thumbMoved;

private:
    // The thumb centre on the value axis (the other coordinate 0).
    juce::Point<float> thumbCentreOnAxis() const;
    void fineDrag(juce::Point<int> delta, juce::Point<int> position);
    SkRect targetFor(float value) const;
    void restartGlideAtOnce();

    const SliderTrack mTrack;
    std::shared_ptr<ControlPainter> mSliderPainter;
    SkRect mThumb;
    SkRect mTarget;
    juce::Rectangle<float> mTextSize;
    bool mPopUp = false;
    bool mTyping = false;
};
