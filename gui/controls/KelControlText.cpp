// The value text of KelControl.
#include "KelControl.h"

#include "GuiTextHelpers.h"
#include "ParameterTexts.h"

#include <cmath>

namespace
{
constexpr uint32_t outlineColour = 0xff111111;
constexpr int32_t runJustification = 1;
constexpr int compressedNumbersFont = 13, unitFont = 4;
constexpr float caretStep = 0.015151517f; // one blink per 66 rebuilds, about 1.06 s at the editor's tick
} // namespace

// Every call fills a new ControlTextData and hands it over through the painter's staging data and
// push(), so a block published earlier is not edited here. Typed text, while there is some, takes
// the place of the parameter's value.
juce::Rectangle<float> KelControl::updateValueText()
{
    auto text = std::make_shared<ControlTextData>();
    if (mTypedText.isNotEmpty())
    {
        buildValueBlock(text->first, {0, true, mTypedText.toStdString(), 0});
    }
    else
    {
        const float plain = getPlainValue();
        if (mTraits.controlKind == 12)
        {
            // Kind 12 puts value and unit in separate blocks: role 1 leaves out the unit and role
            // 2 the value, while role 0 keeps both in one block.
            buildValueBlock(text->first, {1, false, {}, plain});
            buildValueBlock(text->second, {2, false, {}, plain});
        }
        else
        {
            buildValueBlock(text->first, {0, false, {}, plain});
        }
    }
    text->fitWidth = mValueFitWidth;
    // Only the first block's runs are joined, so for kind 12 the returned rectangle leaves out the
    // unit block.
    SkRect bounds = SkRect::MakeEmpty();
    for (const TextData& run : text->first.runs)
        bounds.join(run.bounds);
    mPainter->staging.text = std::move(text);
    mPainter->push();
    return {bounds.left(), bounds.top(), bounds.width(), bounds.height()};
}

void KelControl::buildValueBlock(ControlTextBlock& block, const ValueTextRequest& request)
{
    const Painter::Data& data = mPainter->staging;
    const int fontId = mTraits.valueFontId;
    const float size = mTraits.valueFontSize;
    juce::String shown, unit;
    bool allowed = true;
    if (request.typed)
    {
        shown = typedTextForDisplay(juce::String(request.typedText));
    }
    else
    {
        allowed = mParameter->isValueAllowed(request.plain);
        if (request.role != 2)
            shown = parameterValueText(int(mParameterIndex), true, data.language, false, request.plain).text;
        if (request.role != 1)
        {
            const int symbolSet = fontId == compressedNumbersFont ? (mTraits.controlKind == 0 ? 2 : 1) : 0;
            unit = unitToSymbolText(parameterUnitText(int(mParameterIndex), false, request.plain), symbolSet);
        }
    }

    uint32_t colour = valueTextColour(mTraits, data.theme, data.accentHidden);
    // Typed text is not dimmed, because allowed stays true on that path.
    if (!allowed)
        colour = withAlphaScaled(colour, 0.5f);

    // The block is emptied first because the runs below are appended to it.
    block.visible = false;
    block.width = 0;
    block.runs.clear();
    block.justification = mTraits.textJustification;
    if (shown.isNotEmpty())
        appendTextRun(block, shown.toStdString(),
                      KelTextStyle(fontId, colour, runJustification, outlineColour, 0, size));
    if (unit.isNotEmpty())
    {
        // Font 13 gets a unit one size smaller and no gap. Other fonts get a space at a quarter of
        // the size, so size 16 gives a gap set at 4.
        float unitSize = size;
        if (fontId == compressedNumbersFont)
            unitSize = size - 1.0f;
        else
            appendTextRun(block, " ", KelTextStyle(fontId, colour, runJustification, outlineColour, 0, 0.25f * size));
        appendTextRun(
            block, unit.toStdString(),
            KelTextStyle(unitFont, withAlphaScaled(colour, 0.6f), runJustification, outlineColour, 0, unitSize));
    }
    if (request.typed)
    {
        // Subtracting the floor keeps the phase in [0, 1): 0.99 becomes about 1.005, then 0.005.
        float phase = mCaretPhase.load() + caretStep;
        phase -= std::floor(phase);
        mCaretPhase = phase;
        // In the second half of the cycle the caret is still appended, with zero alpha, so the
        // text does not shift as it blinks.
        appendTextRun(block, "|",
                      KelTextStyle(fontId, phase < 0.5f ? colour : colour & 0x00ffffffu, runJustification,
                                   outlineColour, 0, size));
    }
    block.visible = true;
}
