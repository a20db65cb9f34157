#include "KelSkiaJuceComponent.h"

#include "DroppedErrors.h"
#include "SkiaGraphicsBridge.h"

#include "core/SkBlendMode.h"
#include "core/SkCanvas.h"
#include "core/SkColor.h"

#include <cmath>

KelSkiaJuceComponent::~KelSkiaJuceComponent()
{
    mSurface.reset();
    mPixels.reset();
}

void KelSkiaJuceComponent::remakeImage(int width, int height, float scale)
{
    mSurface.reset();
    mPixels.reset();
    mImage = {};
    mScale = 1.0f;
    const juce::Point<int> size = bridgeImageSize({float(width), float(height)}, scale);
    if (size.x == 0)
        return;
    mImage = juce::Image(juce::Image::ARGB, size.x, size.y, false, juce::SoftwareImageType());
    mScale = scale;
    // A software image's pixels stay where they are while the image lives, so
    // the surface may keep drawing into them between paints.
    mPixels = std::make_unique<juce::Image::BitmapData>(mImage, 0, 0, size.x, size.y,
                                                        juce::Image::BitmapData::readWrite);
    mSurface = makeSurfaceOverImage(*mPixels);
    if (SkCanvas* canvas = mSurface ? mSurface->getCanvas() : nullptr)
        canvas->scale(scale, scale);
    else
        mSurface.reset();
}

void KelSkiaJuceComponent::paint(juce::Graphics& g)
{
    const int width = getWidth(), height = getHeight();
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    if (width != mLastSize[0] || height != mLastSize[1] || !mImage.isValid() || scale != mScale)
    {
        mLastSize[0] = width;
        mLastSize[1] = height;
        remakeImage(width, height, scale);
    }
    SkCanvas* canvas = mSurface ? mSurface->getCanvas() : nullptr;
    if (canvas == nullptr)
        return;

    const int saveCount = canvas->save();
    try
    {
        canvas->drawColor(SK_ColorTRANSPARENT, SkBlendMode::kSrc);
        paintSkia(canvas);
        mSurface->flush();
        // The surface writes the pixels behind JUCE's back; a renderer that
        // keeps the image as a texture (OpenGL) learns of new pixels only when
        // a writable view of the image is made.
        const juce::Image::BitmapData changed(mImage, 0, 0, 1, 1, juce::Image::BitmapData::writeOnly);
        g.setImageResamplingQuality(juce::Graphics::lowResamplingQuality);
        g.saveState();
        g.drawImage(mImage, {0.0f, 0.0f, float(mImage.getWidth()) / mScale, float(mImage.getHeight()) / mScale},
                    juce::RectanglePlacement::stretchToFit, false);
        g.restoreState();
    }
    catch (...)
    {
        DroppedErrors::recordCurrentException("component painting");
        // Exceptions never leave a paint callback; this frame shows nothing of it.
    }
    canvas->restoreToCount(saveCount);
}

void KelTempJuceSkiaComponent::mouseDown(const juce::MouseEvent& event)
{
    if (juce::Component* parent = getParentComponent())
        parent->mouseDown(event);
}

void KelTempJuceSkiaComponent::enablementChanged()
{
    bool enabled = true;
    for (const juce::Component* c = this; c != nullptr && enabled; c = c->getParentComponent())
        enabled = c->isEnabled();
    setInterceptsMouseClicks(enabled, enabled);
    enablementSignal.emit();
}
