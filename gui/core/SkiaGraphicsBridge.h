#pragma once
// The raster bridge: draws a 2D-layer picture into a juce::Graphics, for the
// places where the framework itself paints (tooltips, popup-menu items, the
// pane backgrounds). The picture is rendered at the graphics context's
// physical pixel scale into a software image and drawn back at its logical
// size, so it stays crisp at 200 %.
//
// Threads: whichever thread owns the Graphics (normally the message thread).

#include "core/SkRefCnt.h"
#include "core/SkSurface.h"

#include <juce_graphics/juce_graphics.h>

#include <functional>

class SkCanvas;

// Largest image side the bridge makes; a larger request draws nothing.
inline constexpr int maxBridgeImageSide = 16384;

// The image size in pixels for an area at a scale: each side rounded up to
// whole units first, then to whole pixels. (0, 0) when nothing should be drawn
// (empty or non-finite area or scale, or larger than maxBridgeImageSide).
juce::Point<int> bridgeImageSize(juce::Rectangle<float> area, float scale);

// Draws what draw paints (in area-relative units) into area of g. Nothing is
// drawn for an empty area, and an exception thrown by draw (an empty function
// included) stays inside: g then receives nothing.
void paintSkiaIntoGraphics(juce::Graphics& g, const std::function<void(SkCanvas*)>& draw, juce::Rectangle<float> area);

// A software ARGB image's pixels as a raster surface of the 2D layer (BGRA,
// premultiplied, the image's own row stride); null when the layer refuses
// them. The surface must not outlive the bitmap data.
sk_sp<SkSurface> makeSurfaceOverImage(juce::Image::BitmapData& pixels);
