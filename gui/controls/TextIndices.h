#pragma once
// Conversions between the two ways the text editor counts positions in a
// text: code points (the editor, the framework's strings) and UTF-16 code
// units (the paragraph layout). Pure functions, any thread.

#include <juce_core/juce_core.h>

// UTF-16 units before the first codePoints code points of text; the whole
// text's length in units past its end, 0 for a negative count.
int utf16Offset(const juce::String& text, int codePoints);
// Code points before the unit offset units; an offset inside a surrogate
// pair gives the index after that pair, an offset past the end the length.
int codePointIndex(const juce::String& text, int units);
