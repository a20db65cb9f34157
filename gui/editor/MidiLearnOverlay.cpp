/*
 * Sets up a component that lets mouse clicks through and draws one blurred stroke along its
 * bounds. The constructor links the painter to the component's scaffold, from which each paint
 * takes the size.
 */
#include "MidiLearnOverlay.h"

#include "core/SkCanvas.h"
#include "core/SkMaskFilter.h"
#include "core/SkPaint.h"
#include "core/SkRect.h"
#include "effects/SkBlurMask.h"

namespace
{
constexpr SkColor frameColour = 0xffff1493;
constexpr SkScalar frameWidth = 4;
constexpr SkScalar glowRadius = 10;
} // namespace

MidiLearnOverlay::MidiLearnOverlay()
{
    // The second argument covers child components as well.
    setInterceptsMouseClicks(false, false);
    setWantsKeyboardFocus(false);
    painter->scaffold = scaffold.get();
    setPainter(painter);
}

void MidiLearnOverlay::Painter::paint(SkCanvas* canvas)
{
    if (canvas == nullptr || scaffold == nullptr)
        return;
    SkPaint paint;
    paint.setAntiAlias(true);
    paint.setStyle(SkPaint::kStroke_Style);
    paint.setStrokeWidth(frameWidth);
    paint.setColor(frameColour);
    paint.setMaskFilter(
        SkMaskFilter::MakeBlur(kNormal_SkBlurStyle, SkBlurMask::ConvertRadiusToSigma(glowRadius), true));
    const auto& bounds = scaffold->bounds;
    // A stroke is centred on its path, so 2 of its 4 units of width fall inside the bounds.
    canvas->drawRect(SkRect::MakeWH(SkScalar(bounds.getWidth()), SkScalar(bounds.getHeight())), paint);
}
