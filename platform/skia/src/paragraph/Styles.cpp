/*
 * Resolves the parts of text and paragraph styles that take more than a plain read: the paint to
 * draw with, whether two styles match, the side an alignment means and the ellipsis in either
 * encoding. Both ellipsis setters store well-formed UTF-8, and the UTF-16 getter depends on that
 * because its decoder checks nothing.
 */
#include "modules/skparagraph/ParagraphStyle.h"
#include "modules/skparagraph/TextStyle.h"

#include "paragraph/TextIndex.h"

namespace skia::textlayout {

SkPaint TextStyle::getForeground() const {
    if (fForeground) {
        return *fForeground;
    }
    SkPaint paint;
    paint.setColor(fColor);
    return paint;
}

bool TextStyle::equalsByFonts(const TextStyle& other) const {
    return fFontFamilies == other.fFontFamilies && fFontSize == other.fFontSize &&
           fFontStyle == other.fFontStyle && fFontFeatures == other.fFontFeatures && fLocale == other.fLocale;
}

bool TextStyle::equals(const TextStyle& other) const {
    // Paints are not compared: text with a foreground paint never merges.
    return equalsByFonts(other) && fColor == other.fColor && !fForeground && !other.fForeground;
}

// Start and end swap sides with the text direction, so kEnd in a right-to-left paragraph gives
// kLeft. Other alignments pass through unchanged.
TextAlign ParagraphStyle::effective_align() const {
    const bool rtl = fTextDirection == TextDirection::kRtl;
    switch (fTextAlign) {
        case TextAlign::kStart:
            return rtl ? TextAlign::kRight : TextAlign::kLeft;
        case TextAlign::kEnd:
            return rtl ? TextAlign::kLeft : TextAlign::kRight;
        default:
            return fTextAlign;
    }
}

void ParagraphStyle::setEllipsis(const std::u16string& ellipsis) {
    const std::string utf8 = utf16ToUtf8(ellipsis);
    fEllipsis = SkString(utf8.c_str(), utf8.size());
}

void ParagraphStyle::setEllipsis(const SkString& ellipsis) {
    const std::string utf8 = repairUtf8(ellipsis.c_str(), ellipsis.size());
    fEllipsis = SkString(utf8.c_str(), utf8.size());
}

std::u16string ParagraphStyle::getEllipsisUtf16() const {
    std::u16string out;
    const std::string_view utf8(fEllipsis.c_str(), fEllipsis.size());
    size_t i = 0;
    while (i < utf8.size()) {
        const SkUnichar c = nextUtf8(utf8, i);
        // Code points past U+FFFF need a surrogate pair: U+1F600 less 0x10000 is 0xF600, whose
        // upper bits give 0xD83D and whose low ten bits give 0xDE00.
        if (c >= 0x10000) {
            out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
    }
    return out;
}

}  // namespace skia::textlayout
