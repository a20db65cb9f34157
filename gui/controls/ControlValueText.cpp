/*
 * Builds and colours the pieces of a control's value text. Runs are appended left to right, each
 * placed by the widths before it, while the colour and typed-text helpers only compute a result
 * from their arguments.
 */
#include "ControlValueText.h"

#include "GuiTextHelpers.h"

#include <algorithm>
#include <cmath>

float appendTextRun(ControlTextBlock& block, const std::string& text, const KelTextStyle& style)
{
    // The run must be shaped before the width grows, because the old width is its starting x.
    TextData run;
    run.shape(text, style, {block.width, 0});
    block.width += run.bounds.width();
    block.runs.push_back(std::move(run));
    return block.width;
}

uint32_t valueTextColour(const ControlTraits& traits, int theme, bool accentHidden)
{
    const int kind = traits.controlKind, style = traits.visualStyle;
    const bool accent = (kind == 6 && (style == 1 || style == 9 || style == 11)) || (kind == 0 && (style == 1 || style == 11));
    const uint32_t colour = accent ? accentArgb(traits, theme) : 0xffffffffu;
    return accentHidden ? colour & 0x00ffffffu : colour;
}

juce::String typedTextForDisplay(const juce::String& typed)
{
    juce::String shown = typed;
    if (shown.lastIndexOfChar('#') == 1)
        shown = shown.substring(0, 1) + unitToSymbolText("#", 0) + shown.substring(2);
    // Tested before upper-casing, while a flat still differs from the note B. In "bb3" the last b
    // is at index 1, so the first stays a note.
    if (shown.lastIndexOfChar('b') == 1)
        shown = shown.substring(0, 1) + unitToSymbolText("b", 0) + shown.substring(2);
    return shown.toUpperCase();
}

uint32_t withAlphaScaled(uint32_t argb, float factor)
{
    const float alpha = std::nearbyint(float(argb >> 24) * factor);
    return (argb & 0x00ffffffu) | uint32_t(std::min(alpha, 255.0f)) << 24;
}
