#pragma once
// Typefaces over the embedded and installed fonts for the content tests, and
// the private-use code points the editor draws, from the tables of its
// controls, toolbars, menus and units (not from the font sources, so a glyph
// the sources forget is caught). Test threads only.

#include "core/SkFontArguments.h"
#include "core/SkRefCnt.h"
#include "core/SkTypeface.h"

#include <string>
#include <vector>

namespace contenttest
{
enum class Font
{
    Numbers, // MrvNumbersCompressed.ttf, font ids 3 to 5
    Symbols, // PluginSymbols.otf, font id 6
    Embed    // CustomEmbedFont.ttf, font id 12
};

sk_sp<SkTypeface> embeddedTypeface(Font font);

// Icons of toolbars, task buttons, menus, presets and stepped controls.
const std::vector<SkUnichar>& iconCodePoints();
// The unit glyphs of the three unit sets.
const std::vector<SkUnichar>& unitCodePoints();
// Characters outside the private-use area that the editor draws in font id 3.
const std::vector<SkUnichar>& symbolCharacters();

// The typeface at the given axis values; axes are tagged "wght", "wdth", "slnt".
sk_sp<SkTypeface> atPosition(const sk_sp<SkTypeface>& typeface,
                             const std::vector<SkFontArguments::VariationPosition::Coordinate>& coordinates);
} // namespace contenttest
