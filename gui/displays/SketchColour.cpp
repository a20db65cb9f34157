/*
 * Blends two colours by taking both to hue in degrees, saturation and lightness, mixing there and
 * converting back. A grey has no hue of its own, and hues near 360 lie next to those near 0, so
 * blendHsl settles both cases before it mixes.
 */
#include "SketchColour.h"

#include <algorithm>
#include <cmath>

namespace
{
struct Hsl
{
    float hue = 0, saturation = 0, lightness = 0;
};

Hsl toHsl(const SketchColour& c)
{
    const float high = std::max({c.red, c.green, c.blue});
    const float low = std::min({c.red, c.green, c.blue});
    const float delta = high - low;
    Hsl result;
    result.lightness = (high + low) / 2;
    // A grey keeps hue and saturation 0 and never reaches the divisions by delta.
    if (delta == 0)
        return result;
    float sector;
    if (c.red == high)
        sector = std::fmod((c.green - c.blue) / delta, 6.0f);
    else if (c.green == high)
        sector = (c.blue - c.red) / delta + 2;
    else
        sector = (c.red - c.green) / delta + 4;
    result.hue = 60 * sector;
    // fmod keeps the sign: red 1, green 0, blue 0.5 gives sector -0.5 and hue -30, stored as 330.
    if (result.hue < 0)
        result.hue += 360;
    result.saturation = delta / (1 - std::abs(2 * result.lightness - 1));
    return result;
}

SketchColour fromHsl(const Hsl& hsl, float alpha)
{
    const float chroma = (1 - std::abs(2 * hsl.lightness - 1)) * hsl.saturation;
    const float x = chroma * (1 - std::abs(std::fmod(hsl.hue / 60, 2.0f) - 1));
    const float m = hsl.lightness - chroma / 2;
    const float h = hsl.hue;
    float r = 0, g = 0, b = 0;
    // Adding 360 to a tiny negative hue can round to exactly 360, which would otherwise fall
    // through to black.
    if ((h >= 0 && h < 60) || h == 360)
        r = chroma, g = x;
    else if (h >= 60 && h < 120)
        r = x, g = chroma;
    else if (h >= 120 && h < 180)
        g = chroma, b = x;
    else if (h >= 180 && h < 240)
        g = x, b = chroma;
    else if (h >= 240 && h < 300)
        r = x, b = chroma;
    else if (h >= 300 && h < 360)
        r = chroma, b = x;
    else
        return {0, 0, 0, alpha};
    return {r + m, g + m, b + m, alpha};
}
} // namespace

SketchColour blendHsl(const SketchColour& a, const SketchColour& b, float t)
{
    Hsl ha = toHsl(a), hb = toHsl(b);
    if (ha.saturation == 0)
        ha.hue = hb.hue;
    else if (hb.saturation == 0)
        hb.hue = ha.hue;
    Hsl mixed;
    // For hues 350 and 10 the 10 becomes 370, so halfway is 360, which fmod turns into 0; a plain
    // mean would give 180.
    if (std::abs(ha.hue - hb.hue) > 180)
    {
        (ha.hue < hb.hue ? ha.hue : hb.hue) += 360;
        mixed.hue = std::fmod(ha.hue * (1 - t) + hb.hue * t, 360.0f);
    }
    else
        mixed.hue = ha.hue * (1 - t) + hb.hue * t;
    mixed.saturation = ha.saturation * (1 - t) + hb.saturation * t;
    mixed.lightness = ha.lightness * (1 - t) + hb.lightness * t;
    return fromHsl(mixed, a.alpha * (1 - t) + b.alpha * t);
}
