/*
 * Prepares text for display and works out where and how large it is drawn. The string functions
 * build new strings and leave their input alone; quoteText puts its marks outside the isolated run
 * that isolatedText makes. getComponentScreenScale gathers the window and display figures and
 * leaves the arithmetic to screenScaleFor. drawSymbolText measures its text first, then derives
 * the baseline position from the box.
 */
#include "GuiTextHelpers.h"

#include "KelTextStyle.h"

#include "core/SkCanvas.h"
#include "core/SkFontMetrics.h"
#include "core/SkPaint.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
// A 0 in set1 or set2 sends the lookup on to general, which is filled in every row.
struct UnitGlyphs
{
    const char* unit;
    juce::juce_wchar set1, set2, general; // 0: none in that column
};

// In lookup order: the first exact match wins.
constexpr UnitGlyphs kUnitGlyphs[] = {
    {"dB/Oct", 0xEB00, 0xEC00, 0xE800}, {"kHz", 0xEB01, 0xEC01, 0xE801}, {"Hz", 0xEB02, 0xEC02, 0xE802},
    {"dB", 0xEB03, 0xEC03, 0xE803},     {"%", 0xEB04, 0xEC04, 0xE804},   {"BPM", 0, 0, 0xE808},
    {"s", 0xEB05, 0xEC05, 0xE805},      {"ms", 0xEB06, 0xEC06, 0xE806},  {"x", 0, 0, 0xE809},
    {"#", 0, 0, 0x266F},                {"b", 0, 0, 0x266D},
};

juce::juce_wchar glyphIn(const UnitGlyphs& row, int32_t symbolSet)
{
    return symbolSet == 1 ? row.set1 : symbolSet == 2 ? row.set2 : row.general;
}
} // namespace

juce::String unitToSymbolText(const juce::String& unit, int32_t symbolSet)
{
    // With set 2, "kHz" gives 0xEC01 here. With set 1, "BPM" finds 0 in its column, so the loop
    // below gives 0xE808 instead.
    if (symbolSet == 1 || symbolSet == 2)
        for (const UnitGlyphs& row : kUnitGlyphs)
            if (unit == row.unit && glyphIn(row, symbolSet) != 0)
                return juce::String::charToString(glyphIn(row, symbolSet));
    for (const UnitGlyphs& row : kUnitGlyphs)
        if (unit == row.unit)
            return juce::String::charToString(row.general);
    return unit;
}

juce::String quoteText(const juce::String& text)
{
    return juce::String::charToString(0x201C) + isolatedText(text) + juce::String::charToString(0x201D);
}

juce::String isolatedText(const juce::String& text)
{
    constexpr juce::juce_wchar firstStrongIsolate = 0x2068, popIsolate = 0x2069;
    juce::String isolated = juce::String::charToString(firstStrongIsolate);
    // The two outer marks take three UTF-8 bytes each and fit in the 8 spare ones; closing marks
    // added for unbalanced isolates may still grow the string.
    isolated.preallocateBytes(text.getNumBytesAsUTF8() + 8);
    int open = 0;
    for (auto p = text.getCharPointer(); !p.isEmpty();)
    {
        const juce::juce_wchar c = p.getAndAdvance();
        // A pop without its own isolate would end ours, and free what follows.
        if (c == popIsolate && open == 0)
            continue;
        // U+2066 to U+2068 each open an isolate and U+2069 closes the innermost. The count cannot
        // go below 0, because a pop with nothing open was skipped above.
        if (c >= 0x2066 && c <= 0x2068)
            ++open;
        else if (c == popIsolate)
            --open;
        isolated << juce::String::charToString(c);
    }
    // Isolates left open are closed first, or the final pop would end one of them instead of ours.
    // Text with two unclosed isolates ends in three pops.
    for (; open > 0; --open)
        isolated << juce::String::charToString(popIsolate);
    return isolated + juce::String::charToString(popIsolate);
}

juce::String displayableText(const juce::String& text, int maxCharacters)
{
    juce::String shown;
    // UTF-8 needs at most four bytes a character; the extra 4 leave room for the ellipsis.
    shown.preallocateBytes(size_t(std::min(text.getNumBytesAsUTF8(), size_t(maxCharacters) * 4 + 4)));
    int count = 0;
    bool broken = false; // a break since the last character shown
    for (auto p = text.getCharPointer(); !p.isEmpty();)
    {
        const juce::juce_wchar c = p.getAndAdvance();
        const bool breaks = c == '\t' || c == '\n' || c == '\r' || c == 0x0B || c == 0x0C || c == 0x85 || c == 0x2028
                            || c == 0x2029;
        const bool control = c < 0x20 || (c >= 0x7F && c < 0xA0);
        broken = broken || breaks;
        // Skipping leaves broken set, so a break followed by other control characters still parts
        // the words around them.
        if (breaks || control)
            continue;
        // Breaks part two words with one space; at either end, or beside a space, they leave nothing.
        const bool parts = broken && count > 0 && c != ' ' && !shown.endsWithChar(' ');
        broken = false;
        // The separating space passes the same limit test as c, so it counts as a character. With
        // a limit of 3, "ab", a line break and "cd" give "ab", a space and the ellipsis. A 0 means
        // no space is due; c is never 0, since the outer loop stops at the terminator.
        for (const juce::juce_wchar next : {parts ? juce::juce_wchar(' ') : juce::juce_wchar(0), c})
        {
            if (next == 0)
                continue;
            // Tested only when another character is due, so text of exactly maxCharacters gets no
            // ellipsis. Cut text is one character longer than the limit.
            if (count == maxCharacters)
            {
                shown << juce::String::charToString(0x2026);
                return shown;
            }
            shown << juce::String::charToString(next);
            ++count;
        }
    }
    return shown;
}

float screenScaleFor(float widthInWindow, double displayScale, int componentWidth)
{
    // Rounding up to whole pixels happens before the division: a width of 150.2 at scale 1.5 is
    // 225.3, so 226 pixels, and over 150 units gives about 1.507. A NaN product counts as 0
    // pixels.
    const double pixels = std::ceil(double(widthInWindow) * displayScale);
    const double limited = std::isnan(pixels) ? 0.0 : std::min(pixels, double(std::numeric_limits<int32_t>::max()));
    return float(limited / double(componentWidth));
}

float getComponentScreenScale(const juce::Component* component)
{
    if (component == nullptr)
        return 0.0f;
    juce::ComponentPeer* peer = component->getPeer();
    const juce::Displays& displays = juce::Desktop::getInstance().getDisplays();
    const juce::Rectangle<float> local(0.0f, 0.0f, float(component->getWidth()), float(component->getHeight()));
    juce::Rectangle<float> area = local;
    // Each step moves the area into the parent's coordinates, position first and then transform,
    // as JUCE places components. After the topmost component the area is in desktop coordinates,
    // which the display lookup needs.
    for (const juce::Component* c = component; c != nullptr; c = c->getParentComponent())
        area = area.translated(float(c->getX()), float(c->getY())).transformedBy(c->getTransform());
    const juce::Displays::Display* display = displays.getDisplayForRect(area.getSmallestIntegerContainer());
    if (display == nullptr || peer == nullptr)
        return 0.0f;
    // Measured in the window's own component, so scaling transforms between it and this component
    // count towards the width.
    const float widthInWindow = peer->getComponent().getLocalArea(component, local).getWidth();
    return screenScaleFor(widthInWindow, display->scale, component->getWidth());
}

void drawSymbolText(SkCanvas* canvas, const char* utf8, uint32_t argb, SkPoint topLeft, SkPoint bottomRight, float size)
{
    if (canvas == nullptr || utf8 == nullptr)
        return;
    const KelTextStyle style(3, argb, 1, 0xFF111111, 0, size);
    const size_t bytes = std::strlen(utf8);
    const float width = style.font.measureText(utf8, bytes, SkTextEncoding::kUTF8);
    SkFontMetrics metrics;
    style.font.getMetrics(&metrics);
    // Justification 0 starts at the left edge, 2 ends at the right edge, and other values centre:
    // a box from 10 to 50 with text 20 wide starts at 20.
    const float x = style.justification == 0   ? topLeft.fX
                    : style.justification == 2 ? bottomRight.fX - width
                                               : topLeft.fX + (bottomRight.fX - topLeft.fX) / 2 - width / 2;
    // This is the baseline, and y grows downwards, so it lies half a cap height below the middle.
    // A box from 0 to 20 with cap height 10 gives 15, and the capitals span 5 to 15.
    const float y = topLeft.fY + (bottomRight.fY - topLeft.fY) / 2 + metrics.fCapHeight / 2;
    SkPaint paint;
    paint.setAntiAlias(true);
    paint.setColor(style.fillColour);
    canvas->drawSimpleText(utf8, bytes, SkTextEncoding::kUTF8, x, y, style.font, paint);
}
