#pragma once
// Components that the framework paints (through its own paint) but whose
// picture is drawn with the 2D layer: paint renders paintSkia into a software
// image at the graphics context's pixel scale and draws the image back at the
// component's size. The image and its surface are kept between paints and
// remade when the size or the scale changes. KelTempJuceSkiaComponent adds the
// widget interface of KelComponent (hover reset, refresh, enablement signal).
//
// Threads: paint runs wherever the framework (or the compositor, for the pane
// backgrounds) paints the component; the image and surface are used only there.

#include <KelSignals.h>

#include "core/SkRefCnt.h"
#include "core/SkSurface.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class SkCanvas;

class KelSkiaJuceComponent : public juce::Component
{
public:
    ~KelSkiaJuceComponent() override;

    void paint(juce::Graphics& g) override;
    // The picture in the component's own coordinates; nothing in the base.
    virtual void paintSkia(SkCanvas*) {}

    // The pixel size of the image the last paint drew through (0, 0 without one).
    juce::Point<int> imageSize() const { return {mImage.getWidth(), mImage.getHeight()}; }
    // The image the last paint drew through (invalid without one).
    const juce::Image& image() const { return mImage; }

private:
    void remakeImage(int width, int height, float scale);

    sk_sp<SkSurface> mSurface;
    float mScale = 1.0f;
    juce::Image mImage;
    std::unique_ptr<juce::Image::BitmapData> mPixels;
    int mLastSize[2] = {0, 0};
};

class KelTempJuceSkiaComponent : public KelSkiaJuceComponent
{
public:
    virtual void resetHover() {}
    virtual bool refresh(bool) { return false; }

    void mouseDown(const juce::MouseEvent& event) override;
    void enablementChanged() override;

    KelSignals::Signal<void()> enablementSignal;
};
