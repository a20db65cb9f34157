/*
 * Converts positions by walking the text from its start, counting one unit for a code point below
 * 0x10000 and two from there up, so the cost grows with the position.
 */
#include "TextIndices.h"

namespace
{
int unitsOf(juce::juce_wchar c)
{
    return c >= 0x10000 ? 2 : 1;
}
} // namespace

int utf16Offset(const juce::String& text, int codePoints)
{
    int units = 0;
    auto p = text.getCharPointer();
    for (int i = 0; i < codePoints && !p.isEmpty(); ++i)
        units += unitsOf(p.getAndAdvance());
    return units;
}

int codePointIndex(const juce::String& text, int units)
{
    int index = 0, seen = 0;
    for (auto p = text.getCharPointer(); seen < units && !p.isEmpty(); ++index)
        seen += unitsOf(p.getAndAdvance());
    return index;
}
