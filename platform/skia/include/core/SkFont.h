// A typeface at a size, with the options that decide how its glyphs are
// measured and drawn. A plain value, cheap to copy; any thread may use its
// own copy (the typeface it points to is shared and immutable).
// Measures are unhinted and linear in the size, so hinting and subpixel
// settings are kept for callers to read but do not change any figure.
#pragma once

#include "core/SkFontTypes.h"
#include "core/SkRefCnt.h"
#include "core/SkTypeface.h"
#include "core/SkTypes.h"

class SkMatrix;
class SkPaint;
class SkPath;
struct SkFontMetrics;
struct SkPoint;
struct SkRect;

class SkFont {
public:
    enum class Edging {
        kAlias,              // outlines filled without anti-aliasing
        kAntiAlias,
        kSubpixelAntiAlias,  // drawn like kAntiAlias (no LCD rendering here)
    };

    // Largest size kept; anything larger, negative or not finite becomes 0,
    // and a font of size 0 measures and draws nothing.
    static constexpr SkScalar kMaxSize = 100000.0f;

    SkFont();
    // A null typeface means the system's default face (SkTypeface::MakeDefault).
    explicit SkFont(sk_sp<SkTypeface> typeface);
    SkFont(sk_sp<SkTypeface> typeface, SkScalar size);
    SkFont(sk_sp<SkTypeface> typeface, SkScalar size, SkScalar scaleX, SkScalar skewX);

    bool operator==(const SkFont& other) const;
    bool operator!=(const SkFont& other) const { return !(*this == other); }

    bool isForceAutoHinting() const { return fForceAutoHinting; }
    bool isEmbeddedBitmaps() const { return fEmbeddedBitmaps; }
    bool isSubpixel() const { return fSubpixel; }
    bool isLinearMetrics() const { return fLinearMetrics; }
    bool isEmbolden() const { return fEmbolden; }
    bool isBaselineSnap() const { return fBaselineSnap; }
    void setForceAutoHinting(bool v) { fForceAutoHinting = v; }
    void setEmbeddedBitmaps(bool v) { fEmbeddedBitmaps = v; }
    void setSubpixel(bool v) { fSubpixel = v; }
    void setLinearMetrics(bool v) { fLinearMetrics = v; }
    void setEmbolden(bool v) { fEmbolden = v; }
    void setBaselineSnap(bool v) { fBaselineSnap = v; }

    Edging getEdging() const { return fEdging; }
    void setEdging(Edging edging) { fEdging = edging; }
    SkFontHinting getHinting() const { return fHinting; }
    void setHinting(SkFontHinting hinting) { fHinting = hinting; }

    SkFont makeWithSize(SkScalar size) const;

    // Never null: the default face when none was given.
    SkTypeface* getTypeface() const { return fTypeface.get(); }
    sk_sp<SkTypeface> refTypeface() const { return fTypeface; }
    SkScalar getSize() const { return fSize; }
    SkScalar getScaleX() const { return fScaleX; }
    SkScalar getSkewX() const { return fSkewX; }

    void setTypeface(sk_sp<SkTypeface> typeface);
    void setSize(SkScalar size);
    // Not finite -> 1 (scale) or 0 (skew).
    void setScaleX(SkScalar scaleX);
    void setSkewX(SkScalar skewX);

    // Glyphs of the text by the face's character map (no shaping). Returns the
    // number of glyphs the text has and fills at most maxGlyphCount of them.
    // Malformed text (invalid UTF-8, odd UTF-16 surrogates) counts 0 glyphs.
    int textToGlyphs(const void* text, size_t byteLength, SkTextEncoding encoding, SkGlyphID glyphs[],
                     int maxGlyphCount) const;
    int countText(const void* text, size_t byteLength, SkTextEncoding encoding) const {
        return textToGlyphs(text, byteLength, encoding, nullptr, 0);
    }
    SkGlyphID unicharToGlyph(SkUnichar unichar) const;
    void unicharsToGlyphs(const SkUnichar unichars[], int count, SkGlyphID glyphs[]) const;

    // Sum of the glyphs' advances (no shaping: no kerning, no ligatures);
    // bounds, when asked, is the union of the glyphs' ink boxes relative to
    // the pen start on the baseline. 0 and empty bounds for malformed text.
    SkScalar measureText(const void* text, size_t byteLength, SkTextEncoding encoding,
                         SkRect* bounds = nullptr) const;
    SkScalar measureText(const void* text, size_t byteLength, SkTextEncoding encoding, SkRect* bounds,
                         const SkPaint* paint) const;

    // Advance and/or ink box of each glyph (either array may be null).
    void getWidths(const SkGlyphID glyphs[], int count, SkScalar widths[], SkRect bounds[]) const;
    void getWidths(const SkGlyphID glyphs[], int count, SkScalar widths[]) const {
        getWidths(glyphs, count, widths, nullptr);
    }
    void getWidthsBounds(const SkGlyphID glyphs[], int count, SkScalar widths[], SkRect bounds[],
                         const SkPaint* paint) const;
    void getBounds(const SkGlyphID glyphs[], int count, SkRect bounds[], const SkPaint* paint) const;
    // Pen positions of the glyphs laid side by side from origin.
    void getPos(const SkGlyphID glyphs[], int count, SkPoint pos[], SkPoint origin) const;
    void getPos(const SkGlyphID glyphs[], int count, SkPoint pos[]) const;
    void getXPos(const SkGlyphID glyphs[], int count, SkScalar xpos[], SkScalar origin = 0) const;

    // The glyph's outline at this font's size, scale and skew, origin on the
    // baseline, y down. False (and path reset) for a glyph without outline.
    bool getPath(SkGlyphID glyph, SkPath* path) const;
    // Calls glyphPathProc once per glyph, in order: pathOrNull is the outline
    // already at the font's size (null for a glyph without outline, e.g. a
    // space) and mx is the identity, kept for callers that apply it.
    void getPaths(const SkGlyphID glyphs[], int count,
                  void (*glyphPathProc)(const SkPath* pathOrNull, const SkMatrix& mx, void* ctx),
                  void* ctx) const;

    // Fills metrics (when not null) and returns the line spacing.
    SkScalar getMetrics(SkFontMetrics* metrics) const;
    SkScalar getSpacing() const { return getMetrics(nullptr); }

private:
    sk_sp<SkTypeface> fTypeface;
    SkScalar fSize = 12;
    SkScalar fScaleX = 1;
    SkScalar fSkewX = 0;
    Edging fEdging = Edging::kAntiAlias;
    SkFontHinting fHinting = SkFontHinting::kNormal;
    bool fForceAutoHinting = false;
    bool fEmbeddedBitmaps = false;
    bool fSubpixel = false;
    bool fLinearMetrics = false;
    bool fEmbolden = false;
    bool fBaselineSnap = true;
};
