/*
 * Draws one glyph over the component's whole area and emits clicked on a release that lands inside
 * while the button is enabled, so dragging off before letting go cancels the press.
 */
#include "KelDismissButton.h"

#include "GuiTextHelpers.h"

KelDismissButton::KelDismissButton(std::string glyph, uint32_t colour, float size)
    : mGlyph(std::move(glyph)), mColour(colour), mSize(size)
{
    setOpaque(false);
}

void KelDismissButton::paintSkia(SkCanvas* canvas)
{
    drawSymbolText(canvas, mGlyph.c_str(), mColour, {0, 0}, {float(getWidth()), float(getHeight())}, mSize);
}

void KelDismissButton::mouseUp(const juce::MouseEvent& event)
{
    try
    {
        if (isEnabled() && getLocalBounds().contains(event.getPosition()))
            clicked.emit();
    }
    catch (...)
    {
        // The receiver's failure stays out of the framework's mouse dispatch.
    }
}
