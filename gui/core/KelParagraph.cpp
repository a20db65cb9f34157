#include "KelParagraph.h"

#include "KelFonts.h"

#include "core/SkString.h"
#include "modules/skparagraph/ParagraphStyle.h"
#include "modules/skparagraph/TextStyle.h"
#include "modules/skshaper/SkShaper.h"

namespace
{
std::unique_ptr<skia::textlayout::ParagraphBuilder> makeBuilder(bool ellipsis, size_t maxLines,
                                                                 skia::textlayout::TextDirection direction)
{
    skia::textlayout::ParagraphStyle paragraphStyle;
    if (ellipsis)
        paragraphStyle.setEllipsis(SkString("\xE2\x80\xA6"));
    paragraphStyle.setMaxLines(maxLines);
    paragraphStyle.setTextDirection(direction);
    return skia::textlayout::ParagraphBuilder::make(paragraphStyle, fontCollection());
}

// Whether text begins right to left: its first bidirectional run is embedded
// (a level above 0) when the first strong character is Arabic or Hebrew.
// Embeddings, overrides and isolates (U+202A to U+202E, U+2066 to U+2069)
// are passed over: an isolated name decides by its own first letter, and an
// override inside it turns only itself around, never the whole paragraph.
bool startsRightToLeft(const std::string& given)
{
    std::string text;
    text.reserve(given.size());
    for (size_t i = 0; i < given.size(); ++i)
    {
        const auto byte = [&](size_t k) { return k < given.size() ? uint8_t(given[k]) : 0; };
        const bool explicitMark = byte(i) == 0xE2
                                  && ((byte(i + 1) == 0x80 && byte(i + 2) >= 0xAA && byte(i + 2) <= 0xAE)
                                      || (byte(i + 1) == 0x81 && byte(i + 2) >= 0xA6 && byte(i + 2) <= 0xA9));
        if (explicitMark)
            i += 2;
        else
            text += given[i];
    }
    auto bidi = SkShaper::MakeBiDiRunIterator(text.data(), text.size(), 0xFE);
    if (!bidi || bidi->atEnd())
        return false;
    bidi->consume();
    return bidi->currentLevel() > 0;
}
} // namespace

void KelParagraph::reset(bool withEllipsis, size_t withMaxLines)
{
    layoutWidth.reset();
    justification = 1;
    empty = true;
    ellipsis = withEllipsis;
    maxLines = withMaxLines;
    builder = makeBuilder(ellipsis, maxLines, skia::textlayout::TextDirection::kLtr);
    paragraph.reset();
}

void KelParagraph::addText(const std::string& text, const KelTextStyle& style)
{
    if (!builder)
        return;
    // An Arabic or Hebrew paragraph is laid out right to left, so its numbers
    // and Latin words keep their places in the sentence. The builder is still
    // empty, so making it again loses nothing.
    if (empty && startsRightToLeft(text))
        builder = makeBuilder(ellipsis, maxLines, skia::textlayout::TextDirection::kRtl);
    skia::textlayout::TextStyle textStyle;
    textStyle.setFontFamilies({SkString(fontFamilyName(static_cast<KelFontId>(style.fontId)))});
    textStyle.setFontSize(style.size);
    textStyle.setColor(style.fillColour);
    textStyle.addFontFeature(SkString("tnum"), 1);
    justification = style.justification;
    builder->pushStyle(textStyle);
    builder->addText(text.data(), text.size());
    builder->pop();
    layoutWidth.reset();
    empty = false;
}

void KelParagraph::layout(float width)
{
    if (empty || !builder)
        return;
    if (layoutWidth.isValid() && layoutWidth.get() == width)
        return;
    layoutWidth = width;
    paragraph = builder->Build();
    if (!paragraph)
        return;
    using skia::textlayout::TextAlign;
    paragraph->updateTextAlign(justification == 1 ? TextAlign::kCenter
                               : justification == 2 ? TextAlign::kRight
                                                    : TextAlign::kLeft);
    paragraph->layout(width);
}

void KelParagraph::paint(SkCanvas* canvas, int32_t horizontalJustification, int32_t verticalJustification,
                         const SkRect& rect)
{
    if (!paragraph || empty)
        return;
    const float w = layoutWidth.get();
    const float h = paragraph->getHeight();
    const float x = horizontalJustification == 0 ? rect.left()
                    : horizontalJustification == 1 ? rect.left() + (rect.width() - w) / 2
                                                  : rect.right() - w;
    const float y = verticalJustification == 0 ? rect.top()
                    : verticalJustification == 1 ? rect.top() + (rect.height() - h) / 2
                                                : rect.bottom() - h;
    paragraph->paint(canvas, x + offsetX, y + offsetY);
}

float KelParagraph::height() const { return paragraph ? paragraph->getHeight() : 0.0f; }

float KelParagraph::longestLine() const { return paragraph ? paragraph->getLongestLine() : 0.0f; }

void appendStyledText(KelStyledTextState& state, std::vector<KelParagraph>& paragraphs, SkColor colour,
                      const std::string& text, KelTextStyle& style)
{
    // An empty list with a state already set (a list the caller cleared) also gets a paragraph.
    if (!state.set || state.justification != style.justification || paragraphs.empty())
    {
        if (paragraphs.empty() || !paragraphs.back().empty)
        {
            paragraphs.emplace_back();
            paragraphs.back().reset(false);
        }
    }
    if (text.empty())
        return;
    style.fillColour = colour;
    paragraphs.back().addText(text, style);
    state.justification = style.justification;
    state.set = true;
}
