#include "KelTextStyle.h"

#include "core/SkFontTypes.h"

KelTextStyle::KelTextStyle(int32_t fontId_, SkColor fillColour_, int32_t justification_, SkColor strokeColour_,
                           int32_t strokeWidth_, float size_, const std::vector<KelVariationCoordinate>& variations)
    : fontId(fontId_), size(size_), fillColour(fillColour_), justification(justification_),
      strokeColour(strokeColour_), strokeWidth(strokeWidth_)
{
    // A negative id is outside the table like any large one: it takes id 0's face.
    sk_sp<SkTypeface> typeface = typefaceForFontId(static_cast<KelFontId>(fontId));
    typeface = applyVariations(std::move(typeface), variations.data(), int(variations.size()));
    font = SkFont(std::move(typeface), size);
    font.setEdging(SkFont::Edging::kSubpixelAntiAlias);
    font.setHinting(SkFontHinting::kNone);
    font.setSubpixel(true);
}
