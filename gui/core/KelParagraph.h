#pragma once
// Multi-line text (notes, messages, menu and tooltip texts) through the
// paragraph layout: a builder collects styled runs, the paragraph is built
// and laid out again only when text was added or the width changed, and is
// painted at a horizontal and vertical justification inside a rectangle.
// Runs are named by the family of their style's font id in the shared font
// collection (KelFonts.h), with tabular figures.
//
// Calling order: reset, addText one or more times, layout, then paint as
// often as needed; layout again after more text or for another width.
//
// Threads: a paragraph belongs to one component or painter; it is handed
// between threads only whole, through an atomic shared pointer (KelTextBlock).
// Never on the audio thread.

#include "KelTextStyle.h"

#include <MRVChecked.h>

#include "core/SkRect.h"
#include "modules/skparagraph/Paragraph.h"
#include "modules/skparagraph/ParagraphBuilder.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class SkCanvas;

struct KelParagraph
{
    std::unique_ptr<skia::textlayout::Paragraph> paragraph; // built and laid out; null until the first layout after a reset
    std::unique_ptr<skia::textlayout::ParagraphBuilder> builder;
    MRVChecked<float> layoutWidth;  // invalid after a reset and after every added run
    int32_t justification = 1;      // of the last run added; 1 after a reset
    bool empty = true;              // no run added since the reset
    float scale = 1.0f;
    float offsetX = 0, offsetY = 0; // added to the painted position
    bool ellipsis = false;          // as given to the last reset
    size_t maxLines = 0;            // as given to the last reset; 0 for no limit

    // Starts over with no text; with ellipsis the paragraph is one line cut
    // with "…" where it overflows, or with maxLines that many lines, the last
    // cut with "…" when text is left over. Without ellipsis, text beyond
    // maxLines is dropped.
    void reset(bool ellipsis, size_t maxLines = 0);
    // Appends text in the style's family, size and fill colour with tabular
    // figures; nothing before the first reset. Outline fields are not used.
    // A paragraph whose first text starts right to left runs right to left.
    void addText(const std::string& text, const KelTextStyle& style);
    // Builds and lays out at width unless it already is at that width.
    void layout(float width);
    // Paints inside rect: horizontally 0 left, 1 centred, 2 right of the
    // layout width; vertically 0 top, 1 centred, 2 bottom of the height.
    // Nothing without a built paragraph or text. Throws std::runtime_error
    // "MRVChecked: value not valid" when text was added but never laid out.
    void paint(SkCanvas* canvas, int32_t horizontalJustification, int32_t verticalJustification, const SkRect& rect);

    // Measures of the last layout; 0 without a built paragraph.
    float height() const;
    float longestLine() const;
};

// Where appendStyledText is in a list of paragraphs.
struct KelStyledTextState
{
    int32_t justification = 0;
    bool set = false;
};

// Appends text to the last paragraph of paragraphs in style with its fill
// colour replaced by colour (the caller's style is changed), starting a new
// paragraph first when the justification differs from the last run's (an
// empty last paragraph is reused). An empty text adds nothing.
void appendStyledText(KelStyledTextState& state, std::vector<KelParagraph>& paragraphs, SkColor colour,
                      const std::string& text, KelTextStyle& style);
