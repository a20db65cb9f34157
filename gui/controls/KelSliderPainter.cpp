// The drawing of KelSlider's thumb: a soft shadow, the accent body and the
// value text, clipped to the thumb when wider than it, all in the thumb's
// frame (tilted on horizontal tracks). Render thread; reads the atomic thumb
// rectangle, the pushed painter data and the constant track.
#include "KelSlider.h"

#include "TextBlockDrawing.h"

#include "core/SkCanvas.h"
#include "core/SkMaskFilter.h"
#include "core/SkPaint.h"
#include "core/SkRRect.h"
#include "effects/SkBlurMask.h"

namespace
{
constexpr SkColor shadowColour = 0x26000000;
constexpr float shadowBlurRadius = 6.0f;
} // namespace

KelSlider::ControlPainter::ControlPainter(const ControlTraits& traits, float normalisedValue, const SliderTrack& track)
    : KelControlPainter(traits, normalisedValue), mTrack(track)
{
}

void KelSlider::ControlPainter::paintControl(SkCanvas* canvas, const Data& data)
{
    const SkRect rect = thumb.load();
    const SkRRect body = SkRRect::MakeRectXY(rect, mTrack.cornerRadius, mTrack.cornerRadius);
    const int saveCount = canvas->save();
    canvas->concat(mTrack.thumbTransform(rect, componentHeight.load(), true));

    SkPaint shadow;
    shadow.setAntiAlias(true);
    shadow.setColor(shadowColour);
    shadow.setMaskFilter(
        SkMaskFilter::MakeBlur(kNormal_SkBlurStyle, SkBlurMask::ConvertRadiusToSigma(shadowBlurRadius), true));
    canvas->save();
    canvas->drawRRect(body, shadow);
    canvas->restore();

    SkPaint fill;
    fill.setAntiAlias(true);
    fill.setColor(accentArgb(mTraits, data.theme));
    canvas->drawRRect(body, fill);

    if (data.text != nullptr)
    {
        const ControlTextBlock& block = data.text->first;
        const float textWidth = textBlockInk(block).width();
        if (textWidth > rect.width())
        {
            canvas->clipRRect(body, true);
            canvas->translate(-(textWidth - rect.width()) / 2, 0);
        }
        drawTextBlock(block, rect.x(), rect.y(), rect.width(), rect.height(), 1.0f, canvas);
    }
    canvas->restoreToCount(saveCount);
}
