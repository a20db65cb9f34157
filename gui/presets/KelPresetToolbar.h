#pragma once
// The preset browser's title bar: a 24-pixel strip titled "Presets" over a
// soft shadow that falls on the list below. It draws only; the glyph buttons
// lying on it belong to the panel, and clicks pass through it, so the list
// under its shadow stays clickable.
//
// Threads: message thread; its painter runs on the render thread and reads
// only the palette. Ownership: the panel holds it.

#include <KelComponent.h>
#include <KelPresetController.h>

#include <memory>

class KelPresetToolbar : public KelComponent
{
public:
    static constexpr int kStripHeight = 24;
    static constexpr int kHeightWithShadow = 48;

    class Painter : public PainterBase
    {
    public:
        void paint(SkCanvas* canvas) override;
    };

    explicit KelPresetToolbar(std::shared_ptr<KelPresetController> presets);

    void resized() override {}

private:
    std::shared_ptr<KelPresetController> mPresets;
    std::shared_ptr<Painter> mPainter;
};
