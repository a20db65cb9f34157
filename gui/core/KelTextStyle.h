#pragma once
// The text style every text painter carries: font id and the font made from
// it (with any extra variation coordinates applied), size, colours,
// justification and an outline width. A value type copied freely; copies
// share the reference-counted typeface.
//
// Threads: built on the message thread (components, menus) and the render
// thread (painters); each copy belongs to the thread that holds it.

#include "KelFonts.h"

#include "core/SkColor.h"
#include "core/SkFont.h"

#include <cstdint>
#include <vector>

using KelVariationCoordinate = SkFontArguments::VariationPosition::Coordinate;

struct KelTextStyle
{
    int32_t fontId;
    // The typeface of fontId at size: subpixel anti-aliased, unhinted,
    // subpixel positioned. The system's default face when fontId has none.
    SkFont font;
    float size;
    SkColor fillColour;
    int32_t justification; // 0 left, 1 centre, 2 right
    SkColor strokeColour;
    int32_t strokeWidth;   // whole pixels; 0 or less draws no outline

    KelTextStyle(int32_t fontId, SkColor fillColour, int32_t justification, SkColor strokeColour, int32_t strokeWidth,
                 float size, const std::vector<KelVariationCoordinate>& variations = {});
};
