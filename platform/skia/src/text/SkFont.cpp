/*
 * Combines a typeface with a size, horizontal scale and skew, and turns glyph ids into advances,
 * ink boxes, positions, outlines and line metrics. Text is first mapped to glyphs by the typeface;
 * the width, bounds and position calls then all end in getWidthsBounds(), which asks HarfBuzz and
 * scales the answers. HarfBuzz measures with y up while results here have y down, so vertical
 * values change sign on the way out. Constructors and setters replace unusable input with
 * defaults, which lets the measuring code go without such checks. Advances are summed glyph by
 * glyph, with no kerning or shaping.
 */
#include "core/SkFont.h"

#include <hb-ot.h>

#include <cmath>
#include <vector>

#include "core/SkFontMetrics.h"
#include "core/SkMatrix.h"
#include "core/SkPaint.h"
#include "core/SkPath.h"
#include "core/SkPoint.h"
#include "core/SkRect.h"
#include "text/HarfBuzzCache.h"
#include "text/TypefaceImpl.h"

using namespace mrv::skia::text;

namespace {

// Bad sizes become 0 rather than being clamped: NaN, a negative size and one above kMaxSize all
// give a font that draws nothing.
SkScalar validSize(SkScalar size) {
    return std::isfinite(size) && size >= 0 && size <= SkFont::kMaxSize ? size : 0;
}

sk_sp<SkTypeface> orDefault(sk_sp<SkTypeface> typeface) {
    return typeface ? std::move(typeface) : SkTypeface::MakeDefault();
}

// Font units (y up, in HarfBuzz's 64ths) to the font's space (y down).
SkMatrix unitsToFont(const SkFont& font, float scale) {
    // The skew term is negated because y is flipped in the same step. With scale 1 and skewX
    // -0.25, a point 100 above the baseline moves to x +25, y -100, so tops lean right, as they do
    // in getPath().
    return SkMatrix::MakeAll(scale * font.getScaleX(), -scale * font.getSkewX(), 0, 0, -scale, 0, 0, 0, 1);
}

SkRect inkBox(const SkFont& font, hb_font_t* hb, float scale, SkGlyphID glyph) {
    hb_glyph_extents_t e{};
    if (!hb_font_get_glyph_extents(hb, glyph, &e) || e.width == 0 || e.height == 0) return SkRect::MakeEmpty();
    // HarfBuzz gives the top edge as y_bearing and a height that is negative for ordinary glyphs,
    // so their sum is the bottom edge. With bearings 64 and 640, width 512 and height -640, the
    // box is x 64 to 576, y 0 to 640. At a scale of 1/64 it maps to left 1, top -10, right 9,
    // bottom 0.
    const SkRect units = SkRect::MakeLTRB(float(e.x_bearing), float(e.y_bearing + e.height),
                                          float(e.x_bearing + e.width), float(e.y_bearing));
    SkRect box;
    unitsToFont(font, scale).mapRect(&box, units);
    return box;
}

void outsetForPaint(SkRect* box, const SkPaint* paint) {
    // An empty box is left alone, otherwise a space would gain ink from the stroke.
    if (!paint || paint->getStyle() == SkPaint::kFill_Style || box->isEmpty()) return;
    // A stroke lies half outside the outline, so width 4 adds 2 on each side. Width 0 is a
    // hairline and is given half a unit.
    const float half = paint->getStrokeWidth() > 0 ? paint->getStrokeWidth() / 2 : 0.5f;
    *box = SkRect::MakeLTRB(box->fLeft - half, box->fTop - half, box->fRight + half, box->fBottom + half);
}

void join(SkRect* into, const SkRect& box) {
    // Empty boxes are skipped, since their zero coordinates would drag the union towards the
    // origin.
    if (box.isEmpty()) return;
    if (into->isEmpty()) {
        *into = box;
        return;
    }
    *into = SkRect::MakeLTRB(std::min(into->fLeft, box.fLeft), std::min(into->fTop, box.fTop),
                             std::max(into->fRight, box.fRight), std::max(into->fBottom, box.fBottom));
}

}  // namespace

SkFont::SkFont() : fTypeface(SkTypeface::MakeDefault()) {}
SkFont::SkFont(sk_sp<SkTypeface> typeface) : fTypeface(orDefault(std::move(typeface))) {}
SkFont::SkFont(sk_sp<SkTypeface> typeface, SkScalar size)
    : fTypeface(orDefault(std::move(typeface))), fSize(validSize(size)) {}
// Delegates so that typeface and size are checked first, then uses the setters so scale and skew
// get the same finite checks as later changes.
SkFont::SkFont(sk_sp<SkTypeface> typeface, SkScalar size, SkScalar scaleX, SkScalar skewX)
    : SkFont(std::move(typeface), size) {
    setScaleX(scaleX);
    setSkewX(skewX);
}

bool SkFont::operator==(const SkFont& o) const {
    // Exact float comparison works because NaN is kept out of size, scale and skew, so a font
    // equals its own copy.
    return SkTypeface::Equal(fTypeface.get(), o.fTypeface.get()) && fSize == o.fSize && fScaleX == o.fScaleX &&
           fSkewX == o.fSkewX && fEdging == o.fEdging && fHinting == o.fHinting &&
           fForceAutoHinting == o.fForceAutoHinting && fEmbeddedBitmaps == o.fEmbeddedBitmaps &&
           fSubpixel == o.fSubpixel && fLinearMetrics == o.fLinearMetrics && fEmbolden == o.fEmbolden &&
           fBaselineSnap == o.fBaselineSnap;
}

SkFont SkFont::makeWithSize(SkScalar size) const {
    SkFont copy = *this;
    copy.setSize(size);
    return copy;
}

void SkFont::setTypeface(sk_sp<SkTypeface> typeface) { fTypeface = orDefault(std::move(typeface)); }
void SkFont::setSize(SkScalar size) { fSize = validSize(size); }
// Negative and zero scales are kept; infinities and NaN alone are replaced, here by 1 and for skew
// by 0.
void SkFont::setScaleX(SkScalar scaleX) { fScaleX = std::isfinite(scaleX) ? scaleX : 1; }
void SkFont::setSkewX(SkScalar skewX) { fSkewX = std::isfinite(skewX) ? skewX : 0; }

int SkFont::textToGlyphs(const void* text, size_t byteLength, SkTextEncoding encoding, SkGlyphID glyphs[],
                         int maxGlyphCount) const {
    return fTypeface->textToGlyphs(text, byteLength, encoding, glyphs, maxGlyphCount);
}

SkGlyphID SkFont::unicharToGlyph(SkUnichar unichar) const { return fTypeface->unicharToGlyph(unichar); }

void SkFont::unicharsToGlyphs(const SkUnichar unichars[], int count, SkGlyphID glyphs[]) const {
    fTypeface->unicharsToGlyphs(unichars, count, glyphs);
}

SkScalar SkFont::measureText(const void* text, size_t byteLength, SkTextEncoding encoding, SkRect* bounds) const {
    return measureText(text, byteLength, encoding, bounds, nullptr);
}

SkScalar SkFont::measureText(const void* text, size_t byteLength, SkTextEncoding encoding, SkRect* bounds,
                             const SkPaint* paint) const {
    // Cleared before the early return, so text without glyphs leaves an empty box and not the
    // caller's old value.
    if (bounds) *bounds = SkRect::MakeEmpty();
    // The first call, with no output array, just counts. The second fills an array of exactly that
    // size.
    const int count = textToGlyphs(text, byteLength, encoding, nullptr, 0);
    if (count <= 0) return 0;
    std::vector<SkGlyphID> glyphs(static_cast<size_t>(count));
    textToGlyphs(text, byteLength, encoding, glyphs.data(), count);
    std::vector<SkScalar> widths(glyphs.size());
    std::vector<SkRect> boxes(bounds ? glyphs.size() : 0);
    getWidthsBounds(glyphs.data(), count, widths.data(), bounds ? boxes.data() : nullptr, paint);
    SkScalar advance = 0;
    for (int i = 0; i < count; ++i) {
        if (bounds) {
            const SkRect& b = boxes[size_t(i)];
            // Each box is relative to its own glyph's origin, so it is moved by the advance so far
            // before joining. With advances 10 and 12, a second box from 1 to 9 lands at 11 to 19,
            // and the function returns 22.
            join(bounds, SkRect::MakeLTRB(b.fLeft + advance, b.fTop, b.fRight + advance, b.fBottom));
        }
        advance += widths[size_t(i)];
    }
    return advance;
}

void SkFont::getWidths(const SkGlyphID glyphs[], int count, SkScalar widths[], SkRect bounds[]) const {
    getWidthsBounds(glyphs, count, widths, bounds, nullptr);
}

// Either output array may be null. The HarfBuzz font and the scale are fetched once for the whole
// batch.
void SkFont::getWidthsBounds(const SkGlyphID glyphs[], int count, SkScalar widths[], SkRect bounds[],
                             const SkPaint* paint) const {
    if (!glyphs || count <= 0) return;
    const HarfBuzzFont hb = harfBuzzFontFor(*fTypeface);
    const float scale = harfBuzzScale(*fTypeface, fSize);
    for (int i = 0; i < count; ++i) {
        // Skew leaves the advance unchanged, as it slants the glyph without moving the next
        // origin.
        if (widths) widths[i] = float(hb_font_get_glyph_h_advance(hb.get(), glyphs[i])) * scale * fScaleX;
        if (bounds) {
            bounds[i] = fSize > 0 ? inkBox(*this, hb.get(), scale, glyphs[i]) : SkRect::MakeEmpty();
            outsetForPaint(&bounds[i], paint);
        }
    }
}

void SkFont::getBounds(const SkGlyphID glyphs[], int count, SkRect bounds[], const SkPaint* paint) const {
    getWidthsBounds(glyphs, count, nullptr, bounds, paint);
}

void SkFont::getPos(const SkGlyphID glyphs[], int count, SkPoint pos[], SkPoint origin) const {
    if (!glyphs || !pos || count <= 0) return;
    std::vector<SkScalar> widths(static_cast<size_t>(count));
    getWidths(glyphs, count, widths.data());
    for (int i = 0; i < count; ++i) {
        // The position is stored before the pen moves. Widths 10 and 12 from x 5 give 5 and 15;
        // the final pen position, 27, is not reported.
        pos[i] = origin;
        origin.fX += widths[size_t(i)];
    }
}

void SkFont::getPos(const SkGlyphID glyphs[], int count, SkPoint pos[]) const { getPos(glyphs, count, pos, {0, 0}); }

void SkFont::getXPos(const SkGlyphID glyphs[], int count, SkScalar xpos[], SkScalar origin) const {
    if (!glyphs || !xpos || count <= 0) return;
    std::vector<SkScalar> widths(static_cast<size_t>(count));
    getWidths(glyphs, count, widths.data());
    for (int i = 0; i < count; ++i) {
        xpos[i] = origin;
        origin += widths[size_t(i)];
    }
}

// Overwrites the caller's path in either case: with the scaled outline on success, or emptied when
// the size is 0 or the glyph has no outline.
bool SkFont::getPath(SkGlyphID glyph, SkPath* path) const {
    if (!path) return false;
    if (fSize <= 0 || !glyphOutline(*fTypeface, glyph, path)) {
        path->reset();
        return false;
    }
    // The cached outline is in font units with y already pointing down.
    const float scale = fSize / float(TypefaceAccess::impl(*fTypeface).unitsPerEm);
    // The scale comes from unitsPerEm rather than harfBuzzScale(), because the outline is in plain
    // font units. At 1000 units per em and size 20 it is 0.02, so x 500 becomes 10. The skew keeps
    // its sign as y is not flipped here.
    path->transform(SkMatrix::MakeAll(scale * fScaleX, scale * fSkewX, 0, 0, scale, 0, 0, 0, 1));
    return true;
}

void SkFont::getPaths(const SkGlyphID glyphs[], int count,
                      void (*glyphPathProc)(const SkPath* pathOrNull, const SkMatrix& mx, void* ctx),
                      void* ctx) const {
    if (!glyphs || !glyphPathProc || count <= 0) return;
    const SkMatrix identity = SkMatrix::I();
    SkPath path;
    for (int i = 0; i < count; ++i) {
        const bool has = getPath(glyphs[i], &path);
        // One SkPath is reused for all glyphs, so a callback must copy what it wants to keep. The
        // size is already applied, hence the identity matrix, and a glyph without an outline is
        // still reported, as null.
        glyphPathProc(has ? &path : nullptr, identity, ctx);
    }
}

// Returns the recommended line spacing, even when metrics is null. Without a face the fields keep
// their defaults and the bounds are flagged as invalid.
SkScalar SkFont::getMetrics(SkFontMetrics* metrics) const {
    SkFontMetrics m;
    const SkTypeface::Impl& impl = TypefaceAccess::impl(*fTypeface);
    const HarfBuzzFont hb = harfBuzzFontFor(*fTypeface);
    const float scale = harfBuzzScale(*fTypeface, fSize);  // per HarfBuzz unit
    const float unitScale = scale * kHarfBuzzUnitsPerFontUnit;  // per font unit
    hb_font_extents_t extents{};
    if (impl.face && hb_font_get_h_extents(hb.get(), &extents)) {
        // HarfBuzz has the ascender positive and the descender negative; both flip here. Scaled
        // values 16, -4 and a gap of 2 give ascent -16, descent 4 and a returned spacing of 4 + 16
        // + 2 = 22.
        m.fAscent = -float(extents.ascender) * scale;
        m.fDescent = -float(extents.descender) * scale;
        m.fLeading = float(extents.line_gap) * scale;
    }
    if (impl.face) {
        // The box fields of impl are in font units, not HarfBuzz's finer ones, so they need
        // unitScale.
        m.fTop = -float(impl.yMax) * unitScale;
        m.fBottom = -float(impl.yMin) * unitScale;
        m.fXMin = float(impl.xMin) * unitScale * fScaleX;
        m.fXMax = float(impl.xMax) * unitScale * fScaleX;
        // This is the width of the font's overall box, not its largest advance.
        m.fMaxCharWidth = m.fXMax - m.fXMin;
        m.fAvgCharWidth = float(impl.averageCharWidth) * unitScale * fScaleX;
    } else {
        m.fFlags |= SkFontMetrics::kBoundsInvalid_Flag;
    }
    // Heights from the font's tables, else from the ink of 'H' and 'x'.
    auto height = [&](hb_ot_metrics_tag_t tag, SkUnichar sample) {
        hb_position_t v = 0;
        // A stored height of zero or less counts as absent, so the sample letter is measured
        // instead. Its y_bearing is the top of its ink above the baseline.
        if (hb_ot_metrics_get_position(hb.get(), tag, &v) && v > 0) return float(v) * scale;
        hb_codepoint_t glyph = 0;
        hb_glyph_extents_t e{};
        if (hb_font_get_nominal_glyph(hb.get(), hb_codepoint_t(sample), &glyph) &&
            hb_font_get_glyph_extents(hb.get(), glyph, &e))
            return float(e.y_bearing) * scale;
        return 0.0f;
    };
    if (impl.face) {
        m.fCapHeight = height(HB_OT_METRICS_TAG_CAP_HEIGHT, 'H');
        m.fXHeight = height(HB_OT_METRICS_TAG_X_HEIGHT, 'x');
        // Shared by the four queries below, and read only after a query has succeeded. Each flag
        // tells the caller that the matching field came from the font.
        hb_position_t v = 0;
        if (hb_ot_metrics_get_position(hb.get(), HB_OT_METRICS_TAG_UNDERLINE_SIZE, &v) && v > 0) {
            m.fUnderlineThickness = float(v) * scale;
            m.fFlags |= SkFontMetrics::kUnderlineThicknessIsValid_Flag;
        }
        // Unlike a thickness, an offset may be zero or negative. Underlines normally lie below the
        // baseline, a negative offset in the font, and become positive here.
        if (hb_ot_metrics_get_position(hb.get(), HB_OT_METRICS_TAG_UNDERLINE_OFFSET, &v)) {
            m.fUnderlinePosition = -float(v) * scale;
            m.fFlags |= SkFontMetrics::kUnderlinePositionIsValid_Flag;
        }
        if (hb_ot_metrics_get_position(hb.get(), HB_OT_METRICS_TAG_STRIKEOUT_SIZE, &v) && v > 0) {
            m.fStrikeoutThickness = float(v) * scale;
            m.fFlags |= SkFontMetrics::kStrikeoutThicknessIsValid_Flag;
        }
        if (hb_ot_metrics_get_position(hb.get(), HB_OT_METRICS_TAG_STRIKEOUT_OFFSET, &v)) {
            m.fStrikeoutPosition = -float(v) * scale;
            m.fFlags |= SkFontMetrics::kStrikeoutPositionIsValid_Flag;
        }
    }
    if (metrics) *metrics = m;
    return m.fDescent - m.fAscent + m.fLeading;
}
