// The shaper's cache of HarfBuzz fonts, one per typeface (a typeface already
// fixes its variation position). Fonts are unhinted at 64 units per font
// unit, so one font serves every size: callers scale by size / (upem * 64).
// Purging drops the fonts (scale, variation set-up, glyph lookups); the
// parsed face under them belongs to the typeface and stays.
// Any thread: the cache is locked, and a font handed out is a reference of
// its own, still valid after a purge.
#pragma once

#include <hb.h>

#include <memory>

#include "core/SkTypeface.h"

namespace mrv::skia::text {

constexpr int kHarfBuzzUnitsPerFontUnit = 64;

struct HarfBuzzFontRelease {
    void operator()(hb_font_t* font) const { hb_font_destroy(font); }
};
using HarfBuzzFont = std::unique_ptr<hb_font_t, HarfBuzzFontRelease>;

// Never null: the empty typeface gets HarfBuzz's empty font.
HarfBuzzFont harfBuzzFontFor(const SkTypeface& typeface);
// Pixels per HarfBuzz unit for a font size.
float harfBuzzScale(const SkTypeface& typeface, float size);

void purgeHarfBuzzFonts();
// Drops the entry of a typeface that is going away.
void forgetHarfBuzzFont(SkTypefaceID id);

}  // namespace mrv::skia::text
