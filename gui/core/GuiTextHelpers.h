#pragma once
// Small text helpers of the controls, menus and preset browser: unit texts
// as single glyphs of the embedded symbol font, typographic quotes around
// preset names, the physical pixels per unit of a component on its display,
// and a symbol glyph centred in a box.
//
// Threads: the message thread (they read components and the desktop), except
// drawSymbolText, which draws wherever its canvas is painted. No state.

#include "core/SkColor.h"
#include "core/SkPoint.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

class SkCanvas;

// The symbol-font glyph for a unit text: set 1 and 2 try their own column
// first, every set then the general one ("#" and "b" give the sharp and flat
// signs); a unit without a glyph comes back unchanged. Exact, case-sensitive.
juce::String unitToSymbolText(const juce::String& unit, int32_t symbolSet);

// "“" + text + "”", the text isolated (isolatedText) so it cannot turn the
// closing quote and what follows around.
juce::String quoteText(const juce::String& text);

// Text from outside (a preset name or note) in a direction run of its own,
// set among other text: between U+2068 (first strong isolate) and U+2069
// (pop directional isolate), so its direction follows its own first strong
// character and its explicit direction marks (a right-to-left override)
// end with it. Its own isolates are balanced, so none can end ours early.
juce::String isolatedText(const juce::String& text);

// Text from outside (preset names and notes, file paths) made fit to show:
// control characters are left out (they would draw as boxes or indents);
// line breaks and tabs between two words leave one space there, and nothing
// at either end or beside a space; text beyond maxCharacters is cut and ends
// in "…". The cut bounds what shaping costs; a layout's ellipsis then fits
// the text to its width.
juce::String displayableText(const juce::String& text, int maxCharacters);

// Physical pixels per unit of the component's width on the display it is
// on; 0 for a null component, one without a window or off every display.
float getComponentScreenScale(const juce::Component* component);
// The rule behind it: ceil(widthInWindow × displayScale), limited to the
// largest 32-bit integer, divided by the component's width.
float screenScaleFor(float widthInWindow, double displayScale, int componentWidth);

// Draws utf8 in the symbol font (font id 3) at size in argb, centred in the
// box from topLeft to bottomRight with its cap height centred vertically.
void drawSymbolText(SkCanvas* canvas, const char* utf8, uint32_t argb, SkPoint topLeft, SkPoint bottomRight, float size);
