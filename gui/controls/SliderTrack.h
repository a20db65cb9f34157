#pragma once
// The fixed geometry of a slider's track and the placement of its thumb: the
// thumb rectangle for a value in the thumb's own frame, and the transform
// that puts that frame into the control (tilted by -44 degrees about the
// thumb's centre on horizontal tracks, moved onto the axis on vertical ones,
// stacked above or below the centre line for the handles of a range). Any
// thread; plain values.

#include "ControlTraits.h"

#include "core/SkMatrix.h"
#include "core/SkRect.h"

struct SliderTrack
{
    enum Role
    {
        standAlone = 0,
        lowerHandle = 1,
        upperHandle = 2,
    };

    int role = standAlone;
    int visualStyle = 0;
    bool horizontal = true;
    bool inverted = false;
    float thumbWidth = 0;
    float thumbHeight = 20;
    RectSpec valueArea;   // control-local
    float roleGap = 0;
    float cornerRadius = 0;

    static SliderTrack make(const ControlTraits& traits, int role, float thumbWidth, float cornerRadius);

    // The thumb of a given size at normalised value v, before the thumb transform.
    SkRect thumbAt(float v, float width, float height) const;

    // The thumb frame's transform for the current thumb; componentHeight
    // places the handles of a range.
    SkMatrix thumbTransform(const SkRect& thumb, float componentHeight, bool withSkew) const;
};
