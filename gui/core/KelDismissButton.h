#pragma once
// The modal viewer's "Dismiss" button until the controls' text button
// exists: one glyph of the symbol font, centred, with a tooltip, emitting
// clicked when pressed and released inside.
//
// Threads: message thread only. Owned by the modal viewer.

#include "KelSkiaJuceComponent.h"

#include <KelSignals.h>

#include <cstdint>
#include <string>

class KelDismissButton : public KelTempJuceSkiaComponent, public juce::SettableTooltipClient
{
public:
    KelDismissButton(std::string glyph, uint32_t colour, float size);

    void paintSkia(SkCanvas* canvas) override;
    void mouseDown(const juce::MouseEvent&) override {}
    void mouseUp(const juce::MouseEvent& event) override;

    KelSignals::Signal<void()> clicked;

private:
    std::string mGlyph;
    uint32_t mColour;
    float mSize;
};
