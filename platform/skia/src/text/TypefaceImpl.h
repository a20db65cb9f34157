// What a typeface holds: the font bytes (shared with its clones), the
// FreeType face opened on them at the typeface's variation position, and the
// facts read once when it was opened. The face and the outline cache are
// guarded by faceMutex; everything else is fixed after construction.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb.h>

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/SkFontStyle.h"
#include "core/SkPath.h"
#include "core/SkTypeface.h"

namespace mrv::skia::text {

using FontBytes = std::shared_ptr<const std::vector<uint8_t>>;

struct VariationAxis {
    SkFourByteTag tag;
    float minimum;
    float defaultValue;
    float maximum;
};

// A colour glyph of a bitmap font: premultiplied B, G, R, A rows of width × 4
// bytes, and where the bitmap sits, in ems from the pen (y up to its top).
struct ColourGlyph {
    int width = 0, height = 0;
    float left = 0, top = 0;
    float pixelsPerEm = 0;  // of the strike
    std::vector<uint8_t> pixels;
};

}  // namespace mrv::skia::text

struct SkTypeface::Impl {
    ~Impl();

    mrv::skia::text::FontBytes bytes;      // null for the empty typeface
    int faceIndex = 0;                     // face in a collection file
    FT_Face face = nullptr;                // null for the empty typeface
    std::vector<mrv::skia::text::VariationAxis> axes;
    std::vector<float> coordinates;        // one per axis
    int unitsPerEm = 1000;
    int glyphCount = 0;
    SkFontStyle style;
    bool fixedPitch = false;
    std::string family;
    // Font units, y up, from the head table.
    int xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    int averageCharWidth = 0;
    // Colour bitmap fonts (emoji): the selected strike's pixels per em; 0 for outline fonts.
    float bitmapPixelsPerEm = 0;

    // HarfBuzz's parsed face (tables, lookup accelerators, shape plans),
    // made on first use and kept for the typeface's life: rebuilding it costs
    // more than shaping a label, and the editor purges before every shaping.
    std::once_flag harfBuzzFaceOnce;
    hb_face_t* harfBuzzFace = nullptr;

    std::mutex faceMutex;
    // Outlines in font units, y down; nullopt for a glyph without one.
    std::unordered_map<SkGlyphID, std::optional<SkPath>> outlines;
    // Colour bitmaps; null for a glyph without one.
    std::unordered_map<SkGlyphID, std::shared_ptr<const mrv::skia::text::ColourGlyph>> colourGlyphs;
};

namespace mrv::skia::text {

struct TypefaceAccess {
    static const SkTypeface::Impl& impl(const SkTypeface& typeface) { return *typeface.fImpl; }
    static SkTypeface::Impl& mutableImpl(const SkTypeface& typeface) { return *typeface.fImpl; }
    static sk_sp<SkTypeface> make(std::unique_ptr<SkTypeface::Impl> impl) {
        return sk_sp<SkTypeface>(new SkTypeface(std::move(impl)));
    }
};

// Opens face faceIndex of bytes (FreeType's index: a named instance of a
// variable font in the high 16 bits) at coordinates (one per axis) or else
// at the face's own position; nullptr when it is not a scalable font.
std::unique_ptr<SkTypeface::Impl> openFace(FontBytes bytes, int faceIndex,
                                           const std::vector<float>* coordinates);

// A typeface from a file at FreeType's index (see openFace); null on failure.
sk_sp<SkTypeface> loadTypefaceFile(const char* path, int faceIndex);

// The typeface's HarfBuzz face (never null; owned by the typeface).
hb_face_t* harfBuzzFaceOf(const SkTypeface& typeface);

// The outline of glyph in font units, y down; false when it has none.
bool glyphOutline(const SkTypeface& typeface, SkGlyphID glyph, SkPath* outline);

// Whether the typeface's glyphs are colour bitmaps (a colour emoji font).
bool hasColourBitmaps(const SkTypeface& typeface);
// The colour bitmap of a glyph of such a typeface; null when it has none.
std::shared_ptr<const ColourGlyph> colourGlyph(const SkTypeface& typeface, SkGlyphID glyph);

}  // namespace mrv::skia::text
