#pragma once
// One line of text shaped once into a positioned text blob and drawn as
// often as needed: an optional outline pass, then the fill, aligned in a
// rectangle by the line's cap-height box (so capitals look centred whatever
// the descenders do). Labels, values, button texts and menu items use it;
// drawTextInArea is the one-off form.
//
// Threads: a TextData belongs to one painter or component and is used on
// that one's thread; shaping may run on the message and render threads at
// once, each with its own TextData. Never on the audio thread (it allocates).

#include "KelTextStyle.h"

#include "core/SkPoint.h"
#include "core/SkRect.h"
#include "core/SkRefCnt.h"
#include "core/SkTextBlob.h"

#include <string>

class SkCanvas;

struct TextData
{
    std::string text;      // as last shaped
    SkFont font;           // the style's font as last shaped
    KelTextStyle style{0, 0xFF111111, 1, 0xFF111111, 0, 24.0f};
    sk_sp<SkTextBlob> blob; // glyph origins from the pen start (0, 0) on the baseline; null when nothing was shaped
    // The cap-height box: left = origin x, top = origin y minus the largest
    // cap height, right = origin x plus the advance, bottom = the baseline.
    SkRect bounds = SkRect::MakeEmpty();

    // Shapes text as one line in the style and replaces every field. When a
    // run iterator cannot be made (invalid UTF-8 for the bidi one) its
    // message goes to standard output and the line stays empty: no blob,
    // zero-width bounds at the origin. Nothing thrown while shaping escapes.
    void shape(const std::string& text, const KelTextStyle& style, SkPoint origin = {0, 0});

    // Draws the line at position, aligned inside area unless the area is
    // empty; returns the cap-height box where it was drawn.
    SkRect draw(SkCanvas* canvas, SkPoint position, const SkRect& area = SkRect::MakeEmpty()) const;
};

// One line of text in the style, in area: horizontally by the style's
// justification; vertically with the baseline on the area's bottom for
// verticalJustification 2, the cap-height box centred for any other value.
void drawTextInArea(SkCanvas* canvas, const std::string& text, const KelTextStyle& style, int32_t verticalJustification,
                    const SkRect& area);
