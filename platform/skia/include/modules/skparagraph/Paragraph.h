// A laid-out paragraph: text shaped with HarfBuzz through the layer's shaper,
// bidirectional runs in visual order per line, word wrap at a width, lines
// aligned, painted as text blobs. Made by ParagraphBuilder::Build. One thread
// at a time: layout and the queries share cached state. The paragraph holds
// its text, styles and a reference to its font collection.
//
// Every text position taken or returned is a UTF-16 code-unit offset into the
// paragraph's text, whatever encoding the text was added in.
#pragma once

#include "modules/skparagraph/DartTypes.h"
#include "modules/skparagraph/ParagraphStyle.h"

#include <vector>

class SkCanvas;

namespace skia::textlayout {

class Paragraph {
public:
    virtual ~Paragraph() = default;

    // Breaks the text into lines no wider than width (a word wider than width
    // breaks inside). A width that is not a number or infinite lays out without
    // wrapping (lines then align within the longest line); a negative width
    // counts as 0. A tab is as wide as a space. Until the first layout every
    // measure is 0 and nothing paints.
    virtual void layout(SkScalar width) = 0;
    // Re-aligns the lines of the last layout (no new shaping or breaking).
    virtual void updateTextAlign(TextAlign align) = 0;

    // The width given to the last layout (after the rules above).
    virtual SkScalar getMaxWidth() = 0;
    // Sum of the line heights; a paragraph with no text has one empty line.
    virtual SkScalar getHeight() = 0;
    // Widest line without its trailing spaces.
    virtual SkScalar getLongestLine() = 0;
    // Widest unbreakable piece / the text on one line per hard break.
    virtual SkScalar getMinIntrinsicWidth() = 0;
    virtual SkScalar getMaxIntrinsicWidth() = 0;
    virtual SkScalar getAlphabeticBaseline() = 0;
    virtual bool didExceedMaxLines() = 0;
    virtual size_t lineNumber() = 0;

    // Draws the lines with their top-left at (x, y) through the canvas's text
    // API. A null canvas draws nothing.
    virtual void paint(SkCanvas* canvas, SkScalar x, SkScalar y) = 0;

    // Boxes covering the text in [start, end), per line top to bottom and left
    // to right within a line, neighbours of one direction merged. Empty for an
    // empty or reversed range.
    virtual std::vector<TextBox> getRectsForRange(unsigned start, unsigned end,
                                                  RectHeightStyle heightStyle,
                                                  RectWidthStyle widthStyle) = 0;
    // The caret position nearest to (dx, dy): the line at dy (the first above
    // the paragraph, the last below it), then the side of the glyph cluster at
    // dx; beyond a line's ends its first or last position. kUpstream when the
    // position belongs to the cluster before it.
    virtual PositionWithAffinity getGlyphPositionAtCoordinate(SkScalar dx, SkScalar dy) = 0;
    // The word segment holding offset: a word, a run of spaces or one
    // punctuation mark; {length, length} at or past the end.
    virtual SkRange<size_t> getWordBoundary(unsigned offset) = 0;
    // The line holding a text position; -1 past the end or before layout.
    virtual int getLineNumberAt(size_t codeUnitIndex) = 0;
};

}  // namespace skia::textlayout
