// How a whole paragraph is laid out: its default text style, alignment,
// direction, line limit and ellipsis. A plain value given to the builder; any
// thread.
//
// Ellipsis rule: when an ellipsis is set, the last line the paragraph may show
// ends with it if text is cut there. With a line limit that is line
// maxLines. Without one (unlimited lines) the paragraph is ONE line: its
// first line, cut and ended with the ellipsis when it overflows the width or
// more text follows, as single-line fields need. No ellipsis set: text past
// maxLines is dropped without a mark.
#pragma once

#include "modules/skparagraph/DartTypes.h"
#include "modules/skparagraph/TextStyle.h"

#include <limits>
#include <string>

namespace skia::textlayout {

class ParagraphStyle {
public:
    ParagraphStyle() = default;

    const TextStyle& getTextStyle() const { return fTextStyle; }
    void setTextStyle(const TextStyle& style) { fTextStyle = style; }

    TextDirection getTextDirection() const { return fTextDirection; }
    void setTextDirection(TextDirection direction) { fTextDirection = direction; }

    TextAlign getTextAlign() const { return fTextAlign; }
    void setTextAlign(TextAlign align) { fTextAlign = align; }
    // kStart/kEnd resolved against the direction: kLeft, kRight, kCenter or kJustify.
    TextAlign effective_align() const;

    size_t getMaxLines() const { return fMaxLines; }
    // 0 means unlimited, as does the default.
    void setMaxLines(size_t maxLines) {
        fMaxLines = maxLines == 0 ? std::numeric_limits<size_t>::max() : maxLines;
    }
    bool unlimited_lines() const { return fMaxLines == std::numeric_limits<size_t>::max(); }

    // The ellipsis in either encoding; the last one set wins.
    void setEllipsis(const std::u16string& ellipsis);
    void setEllipsis(const SkString& ellipsis);
    // The ellipsis as UTF-8 (empty when none).
    SkString getEllipsis() const { return fEllipsis; }
    std::u16string getEllipsisUtf16() const;
    bool ellipsized() const { return fEllipsis.size() > 0; }

private:
    TextStyle fTextStyle;
    TextDirection fTextDirection = TextDirection::kLtr;
    TextAlign fTextAlign = TextAlign::kStart;
    size_t fMaxLines = std::numeric_limits<size_t>::max();
    SkString fEllipsis;
};

}  // namespace skia::textlayout
