// A font face: one face of a font file or of font bytes in memory, at one
// position on its variation axes. Typefaces are immutable and shared through
// sk_sp; every method may be called from any thread (the outline loader
// inside is locked, shaping data lives in the shaper's cache).
// A typeface owns its own copy of the font bytes, shared with its clones.
#pragma once

#include <memory>

#include "core/SkFontArguments.h"
#include "core/SkFontStyle.h"
#include "core/SkFontTypes.h"
#include "core/SkRefCnt.h"
#include "core/SkTypes.h"

class SkData;
class SkString;
struct SkRect;

using SkTypefaceID = uint32_t;

namespace mrv::skia::text {
struct TypefaceAccess;
}

class SkTypeface final : public SkRefCnt {
public:
    ~SkTypeface() override;

    // Null when the file cannot be read, is not a font, or has no face at index.
    static sk_sp<SkTypeface> MakeFromFile(const char path[], int index = 0);
    // Null when data is null or empty, is not a font, or has no face at index.
    static sk_sp<SkTypeface> MakeFromData(sk_sp<SkData> data, int index = 0);
    // The system's default face (fontconfig's "sans-serif"); an empty typeface
    // (no glyphs) when the machine has no font at all. Never null.
    static sk_sp<SkTypeface> MakeDefault();
    // A face with no glyphs: text in it measures and draws nothing.
    static sk_sp<SkTypeface> MakeEmpty();

    // The same font at another collection index and/or variation position.
    // Axes not named keep this typeface's values. Null when the collection
    // index names no face; this typeface itself when nothing changes.
    sk_sp<SkTypeface> makeClone(const SkFontArguments& args) const;

    SkTypefaceID uniqueID() const { return fUniqueID; }
    static bool Equal(const SkTypeface* a, const SkTypeface* b);

    SkFontStyle fontStyle() const;
    bool isBold() const { return fontStyle().weight() >= 600; }
    bool isItalic() const { return fontStyle().slant() != SkFontStyle::kUpright_Slant; }
    bool isFixedPitch() const;

    void getFamilyName(SkString* name) const;
    int countGlyphs() const;
    int getUnitsPerEm() const;
    // 0 (the missing glyph) for characters the face lacks.
    SkGlyphID unicharToGlyph(SkUnichar unichar) const;
    void unicharsToGlyphs(const SkUnichar unichars[], int count, SkGlyphID glyphs[]) const;
    // Glyphs of the text in this face; see SkFont::textToGlyphs.
    int textToGlyphs(const void* text, size_t byteLength, SkTextEncoding encoding, SkGlyphID glyphs[],
                     int maxGlyphCount) const;

    // Number of variation axes; fills coordinates (one per axis, in the
    // font's axis order) when coordinateCount is at least that number.
    // 0 for a font without axes.
    int getVariationDesignPosition(SkFontArguments::VariationPosition::Coordinate coordinates[],
                                   int coordinateCount) const;
    int getCollectionIndex() const;

    struct Impl;  // the layer's own: the face and what was read from it

private:
    explicit SkTypeface(std::unique_ptr<Impl> impl);

    friend struct mrv::skia::text::TypefaceAccess;
    std::unique_ptr<Impl> fImpl;
    SkTypefaceID fUniqueID;
};
