#pragma once
// Colours of the display elements: straight RGBA floats in 0..1, their
// conversion to the 2D layer's colour and the HSL blend the level meters use
// between their low, high and clip colours.
//
// Threads: any; pure values.

#include "ProductConstants.h"
#include "core/SkColor.h"

struct SketchColour
{
    float red = 0, green = 0, blue = 0, alpha = 1;

    static SketchColour fromSpec(const ColourSpec& colour, float alpha)
    {
        return {colour.red, colour.green, colour.blue, alpha};
    }
    SkColor4f toSk() const { return {red, green, blue, alpha}; }
    friend bool operator==(const SketchColour&, const SketchColour&) = default;
};

// a at t = 0, b at t = 1: hue along the shorter way round the circle (a grey
// takes the other colour's hue), saturation, lightness and alpha linearly.
SketchColour blendHsl(const SketchColour& a, const SketchColour& b, float t);
