/*
 * Works out where a slider's thumb lies, in two steps that belong together. make() copies the
 * needed traits into a plain value; thumbAt() then places the thumb along the track but centres it
 * on 0 across it, and thumbTransform() supplies the missing shift across the track, with tilt or
 * skew where the style and role ask for it.
 */
#include "SliderTrack.h"

#include <cmath>

namespace
{
constexpr float tiltRadians = -0.7679449f; // -44 degrees
constexpr int edgeLineStyle = 11, popUpStyle = 10;
} // namespace

SliderTrack SliderTrack::make(const ControlTraits& traits, int role, float thumbWidth, float cornerRadius)
{
    SliderTrack t;
    t.role = role;
    t.visualStyle = traits.visualStyle;
    t.horizontal = traits.horizontal;
    t.inverted = traits.inverted;
    t.thumbWidth = thumbWidth;
    t.thumbHeight = traits.visualStyle == popUpStyle ? thumbWidth : 20.0f;
    t.valueArea = traits.valueArea;
    t.roleGap = role == lowerHandle || role == upperHandle ? 11.0f : 0.0f;
    t.cornerRadius = cornerRadius;
    return t;
}

SkRect SliderTrack::thumbAt(float v, float width, float height) const
{
    const RectSpec& a = valueArea;
    // For an area at x 10 and 200 wide, v 0.25 centres the thumb on 60, or on 160 when inverted.
    if (horizontal)
        return SkRect::MakeXYWH((inverted ? 1 - v : v) * a.width + a.x - width / 2, -height / 2, width, height);
    // The inverted flag moves the drag, not the thumb, on a vertical track.
    return SkRect::MakeXYWH(-width / 2, (1 - v) * a.height + a.y - height / 2, width, height);
}

SkMatrix SliderTrack::thumbTransform(const SkRect& thumb, float componentHeight, bool withSkew) const
{
    const RectSpec& a = valueArea;
    if (role == standAlone)
    {
        if (visualStyle == edgeLineStyle)
            return SkMatrix::Translate(thumbWidth / 2, 0);
        if (horizontal)
        {
            // Rotation about (cx, 0), then down to the axis's centre line.
            const float angle = visualStyle == popUpStyle ? 0.0f : tiltRadians;
            const float c = std::cos(angle), s = std::sin(angle), cx = thumb.centerX();
            // The point (cx, 0) lands on (cx, a.y + a.height / 2), so tilting never shifts the
            // thumb's centre along the track.
            return SkMatrix::MakeAll(c, -s, cx - c * cx, s, c, a.y + a.height / 2 - s * cx, 0, 0, 1);
        }
        return SkMatrix::Translate(a.x + a.width / 2, 0);
    }
    if (role == lowerHandle || role == upperHandle)
    {
        // Runs from 1 at the left end through 0 in the middle to -1 at the right, so the skew
        // pushes the thumb inward. The area's width must not be 0.
        const float s = (a.x + a.width / 2 - thumb.centerX()) / (a.width / 2);
        const float tx = withSkew ? thumbWidth * s * 0.5f * 0.33f : 0.0f;
        const float q = visualStyle == popUpStyle ? 12.0f : 4.0f;
        const float ty = role == upperHandle ? roleGap / 2 + 5 + thumbHeight / q
                                             : componentHeight - roleGap / 2 - 5 - thumbHeight / q;
        return SkMatrix::Translate(tx, ty);
    }
    return SkMatrix::I();
}
