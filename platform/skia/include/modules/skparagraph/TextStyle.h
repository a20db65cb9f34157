// The look of a stretch of paragraph text: font families (tried in order, then
// the collection's fallback), size, weight/width/slant, colour or a foreground
// paint, and OpenType features applied to the whole stretch. A plain value
// copied into the builder's style stack; any thread.
#pragma once

#include "core/SkColor.h"
#include "core/SkFontStyle.h"
#include "core/SkPaint.h"
#include "core/SkString.h"

#include <optional>
#include <vector>

namespace skia::textlayout {

struct FontFeature {
    SkString fName;  // four-letter tag, e.g. "tnum"
    int fValue = 1;

    FontFeature(SkString name, int value) : fName(std::move(name)), fValue(value) {}
    bool operator==(const FontFeature& o) const { return fName == o.fName && fValue == o.fValue; }
};

class TextStyle {
public:
    TextStyle() = default;

    SkColor getColor() const { return fColor; }
    void setColor(SkColor color) { fColor = color; }

    // A foreground paint replaces the colour when painting (its colour, shader,
    // style and stroke width apply to the glyphs).
    bool hasForeground() const { return fForeground.has_value(); }
    SkPaint getForeground() const;
    void setForegroundColor(SkPaint paint) { fForeground = std::move(paint); }
    void clearForegroundColor() { fForeground.reset(); }

    const std::vector<SkString>& getFontFamilies() const { return fFontFamilies; }
    void setFontFamilies(std::vector<SkString> families) { fFontFamilies = std::move(families); }

    SkScalar getFontSize() const { return fFontSize; }
    void setFontSize(SkScalar size) { fFontSize = size; }

    SkFontStyle getFontStyle() const { return fFontStyle; }
    void setFontStyle(SkFontStyle style) { fFontStyle = style; }

    // Features by four-letter name; a name longer than four letters is ignored
    // when shaping.
    void addFontFeature(const SkString& name, int value) { fFontFeatures.emplace_back(name, value); }
    const std::vector<FontFeature>& getFontFeatures() const { return fFontFeatures; }
    size_t getFontFeatureNumber() const { return fFontFeatures.size(); }
    void resetFontFeatures() { fFontFeatures.clear(); }

    // BCP 47 language of the text ("ar", "ja"), guiding font fallback.
    const SkString& getLocale() const { return fLocale; }
    void setLocale(const SkString& locale) { fLocale = locale; }

    // Same fonts and features: stretches that may be shaped together.
    bool equalsByFonts(const TextStyle& other) const;
    bool equals(const TextStyle& other) const;

private:
    SkColor fColor = SK_ColorWHITE;
    std::optional<SkPaint> fForeground;
    std::vector<SkString> fFontFamilies{SkString("sans-serif")};
    SkScalar fFontSize = 14;
    SkFontStyle fFontStyle;
    std::vector<FontFeature> fFontFeatures;
    SkString fLocale;
};

}  // namespace skia::textlayout
