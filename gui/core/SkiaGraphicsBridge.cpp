/*
 * Paints a Skia picture into a JUCE graphics context by way of an intermediate software image. The
 * pixel size is worked out first, then a surface is laid over the image's own memory for the
 * callback to draw on, and the image is drawn back at logical size.
 */
#include "SkiaGraphicsBridge.h"

#include "DroppedErrors.h"
#include "core/SkCanvas.h"
#include "core/SkImageInfo.h"
#include "core/SkSurface.h"

#include <cmath>

// A width of 10.2 at scale 1.5 becomes 11 units, then 16.5, and so 17 pixels.
juce::Point<int> bridgeImageSize(juce::Rectangle<float> area, float scale)
{
    const double width = std::ceil(std::ceil(double(area.getWidth())) * double(scale));
    const double height = std::ceil(std::ceil(double(area.getHeight())) * double(scale));
    // Negated so that NaN, which fails each comparison, also gives (0, 0).
    if (!(width >= 1 && height >= 1 && width <= maxBridgeImageSide && height <= maxBridgeImageSide))
        return {0, 0};
    return {int(width), int(height)};
}

sk_sp<SkSurface> makeSurfaceOverImage(juce::Image::BitmapData& pixels)
{
    const SkImageInfo info = SkImageInfo::Make(pixels.width, pixels.height, kBGRA_8888_SkColorType, kPremul_SkAlphaType);
    return SkSurface::MakeRasterDirect(info, pixels.data, size_t(pixels.lineStride), nullptr);
}

void paintSkiaIntoGraphics(juce::Graphics& g, const std::function<void(SkCanvas*)>& draw, juce::Rectangle<float> area)
{
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    if (area.getWidth() == 0 || area.getHeight() == 0)
        return;
    const juce::Point<int> size = bridgeImageSize(area, scale);
    if (size.x == 0)
        return;

    juce::Image image(juce::Image::ARGB, size.x, size.y, true, juce::SoftwareImageType());
    try
    {
        // This view of the pixels ends with the block, before the image is drawn.
        juce::Image::BitmapData pixels(image, 0, 0, size.x, size.y, juce::Image::BitmapData::writeOnly);
        const sk_sp<SkSurface> surface = makeSurfaceOverImage(pixels);
        SkCanvas* canvas = surface ? surface->getCanvas() : nullptr;
        if (canvas == nullptr)
            return;
        canvas->scale(scale, scale);
        draw(canvas);
        surface->flush();
    }
    catch (...)
    {
        DroppedErrors::recordCurrentException("paint callback");
        // Exceptions never leave a paint callback; the picture is dropped.
        return;
    }

    g.setImageResamplingQuality(juce::Graphics::lowResamplingQuality);
    g.saveState();
    // The size comes from the pixels, not the area, so nothing is squeezed: 17 pixels at 1.5 span
    // about 11.33 units.
    g.drawImage(image, {area.getX(), area.getY(), float(size.x) / scale, float(size.y) / scale},
                juce::RectanglePlacement::stretchToFit, false);
    g.restoreState();
}
