#pragma once
// The glowing frame around the window while MIDI learn is on: a blurred pink
// rectangle along the edges of the root layer, above every other child. It
// takes no clicks and no keyboard focus. The editor makes one when MIDI learn
// switches on, sizes it to the root layer and releases it when learn switches
// off (message thread); its painter runs on the render thread and reads only
// the Scaffold's size.

#include "KelSkiaComponent.h"

class MidiLearnOverlay : public KelSkiaComponent
{
public:
    class Painter : public KelSkiaComponent::PainterBase
    {
    public:
        void paint(SkCanvas* canvas) override;
    };

    MidiLearnOverlay();

    const std::shared_ptr<Painter> painter = std::make_shared<Painter>();
};
