/*
 * Draws the text entry field on the render thread from a private copy of the newest data record
 * and the shared paragraph. The rounded box comes first, with colours and outline width chosen by
 * focus. Its shape then clips the text, the selection, the composition bars and the caret, laid
 * over one another in that order. The blink phase moves one step per draw of a focused field, so
 * its speed follows the redraw rate.
 */
#include "KelTextEditor.h"

#include "core/SkCanvas.h"
#include "core/SkMaskFilter.h"
#include "core/SkPaint.h"
#include "core/SkRRect.h"
#include "effects/SkBlurMask.h"

#include <cmath>

namespace juce
{
namespace
{
constexpr float cornerRadius = 2.0f;
constexpr float shadowBlurRadius = 2.0f;
// Black at alpha 0xbf, 191 of 255 or about 75 percent.
constexpr uint32_t shadowColour = 0xbf000000u;
// The caret blinks once every 66 redraws of a focused field.
constexpr float blinkStep = 0.015151517f;
} // namespace

SkRRect paintTextFieldBox(SkCanvas* canvas, const SkRect& box, uint32_t background, uint32_t outlineColour,
                          float outlineWidth)
{
    const SkRRect rounded = SkRRect::MakeRectXY(box, cornerRadius, cornerRadius);

    SkPaint paint;
    paint.setAntiAlias(true);
    paint.setColor(background);
    canvas->drawRRect(rounded, paint);

    // A soft shadow along the outline sets the box into the panel.
    SkPaint shadow;
    shadow.setAntiAlias(true);
    shadow.setStyle(SkPaint::kStroke_Style);
    // Skia draws width 0 as a hairline, which the blur then spreads to both sides of the edge.
    shadow.setStrokeWidth(0);
    shadow.setColor(shadowColour);
    shadow.setMaskFilter(SkMaskFilter::MakeBlur(kNormal_SkBlurStyle, SkBlurMask::ConvertRadiusToSigma(shadowBlurRadius)));
    canvas->drawRRect(rounded, shadow);

    SkPaint outline;
    outline.setAntiAlias(true);
    outline.setStyle(SkPaint::kStroke_Style);
    outline.setStrokeWidth(outlineWidth);
    outline.setColor(outlineColour);
    canvas->drawRRect(rounded, outline);
    return rounded;
}

void KelTextEditor::Painter::paint(SkCanvas* canvas)
{
    // Without a new record the previous copy is drawn again.
    if (const Data* newest = data.read())
        mData = *newest;
    if (scaffold == nullptr)
        return;
    const bool focused = scaffold->focusState == 1;
    // The inset leaves room for the focused outline: for an area from 0 to 100 the box edge is at
    // 1, and a stroke 2 wide covers 0 to 2.
    const SkRect box =
        SkRect::MakeLTRB(mData.textArea[0], mData.textArea[1], mData.textArea[2], mData.textArea[3]).makeInset(1, 1);
    const SkRRect rounded = paintTextFieldBox(canvas, box, scaffold->findColour(backgroundColourId),
                                              scaffold->findColour(focused ? focusedOutlineColourId : outlineColourId),
                                              focused ? 2.0f : 1.0f);

    SkPaint paint;
    paint.setAntiAlias(true);
    canvas->save();
    canvas->clipRRect(rounded, true);
    // The loaded pointer keeps this paragraph alive while it is drawn, even if the message thread
    // swaps in another.
    if (const auto shown = paragraph.load(); shown != nullptr && shown->paragraph != nullptr)
        shown->paragraph->paint(canvas, mData.textOffset[0], mData.textOffset[1]);

    const SkRect selection =
        SkRect::MakeLTRB(mData.selection[0], mData.selection[1], mData.selection[2], mData.selection[3]);
    // The highlight is painted over the text, so its colour must be translucent for the text to
    // show through.
    if (selection.width() > 0 && selection.height() > 0)
    {
        paint.setColor(scaffold->findColour(highlightColourId));
        canvas->drawRect(selection, paint);
    }
    if (!mData.composition.isEmpty())
    {
        paint.setColor(scaffold->findColour(textColourId));
        canvas->drawPath(mData.composition, paint);
    }
    if (focused && mData.caretVisible)
    {
        // Reading and clearing in one step means that a reset requested meanwhile is not lost.
        if (resetBlink.exchange(false))
            mPhase = 0;
        else
            mPhase = std::fmod(mPhase + blinkStep, 1.0f);
        const uint32_t caretColour = scaffold->findColour(textColourId);
        // Clearing the alpha hides the caret, for about 33 of every 66 draws.
        paint.setColor(mPhase > 0.5f ? caretColour & 0x00ffffffu : caretColour);
        canvas->drawRect(SkRect::MakeLTRB(mData.caret[0], mData.caret[1], mData.caret[2], mData.caret[3]), paint);
    }
    canvas->restore();
}
} // namespace juce
