// The drawing of KelSlider's thumb: a soft shadow, the accent body and the
// value text, set smaller when wider than the thumb, all in the thumb's
// frame (tilted on horizontal tracks); the outlined, pop-up and edge-line
// styles vary the three. Render thread; reads the atomic thumb rectangle and
// show-text flag, the pushed painter data and the constant track.
#include "KelSlider.h"

#include "TextBlockDrawing.h"

#include "core/SkCanvas.h"
#include "core/SkColor.h"
#include "core/SkMaskFilter.h"
#include "core/SkPaint.h"
#include "core/SkRRect.h"
#include "effects/SkBlurMask.h"

#include <algorithm>

namespace
{
constexpr int outlinedBodyColourId = 0x300000b;
constexpr U8CPU outlinedAlpha = 0xbf;
// Space kept on each side of a value text that had to be set smaller.
constexpr float fittedTextInset = 2.0f;

struct Shadow
{
    SkColor colour;
    float blurRadius;
};

// No shadow for the edge-line style (alpha 0).
Shadow shadowFor(int style, uint32_t accent, int theme)
{
    switch (style)
    {
    case KelSlider::outlinedStyle: return {(accent & 0xffffffu) | 0x1a000000u, 0};
    case KelSlider::popUpStyle: return {theme == 1 ? 0xb2000000u : 0x47000000u, 2};
    case KelSlider::edgeLineStyle: return {0, 0};
    default: return {0x26000000u, 6};
    }
}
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

    const uint32_t accent = accentArgb(mTraits, data.theme);
    const int style = mTraits.visualStyle;
    const Shadow look = shadowFor(style, accent, data.theme);
    if (SkColorGetA(look.colour) != 0)
    {
        SkPaint shadow;
        shadow.setAntiAlias(true);
        shadow.setColor(look.colour);
        if (look.blurRadius > 0)
            shadow.setMaskFilter(SkMaskFilter::MakeBlur(kNormal_SkBlurStyle,
                                                        SkBlurMask::ConvertRadiusToSigma(look.blurRadius), true));
        canvas->save();
        canvas->drawRRect(body, shadow);
        canvas->restore();
    }

    SkPaint paint;
    paint.setAntiAlias(true);
    if (style == outlinedStyle)
    {
        // The shadow under the thumb is cut out, so the outlined body shows the panel through its tint.
        paint.setBlendMode(SkBlendMode::kClear);
        canvas->drawRRect(body, paint);
        paint.setBlendMode(SkBlendMode::kSrcOver);
        paint.setStyle(SkPaint::kStroke_Style);
        paint.setStrokeWidth(1.0f);
        paint.setColor(SkColorSetA(accent, outlinedAlpha));
        canvas->drawRRect(body, paint);
        paint.setStyle(SkPaint::kFill_Style);
        const uint32_t bodyColour = scaffold != nullptr ? scaffold->findColour(outlinedBodyColourId) : 0u;
        paint.setColor(SkColorSetA(bodyColour, outlinedAlpha));
        canvas->drawRRect(body, paint);
    }
    else if (style != edgeLineStyle)
    {
        paint.setColor(accent);
        canvas->drawRRect(body, paint);
    }

    if (data.text != nullptr)
    {
        const ControlTextBlock& block = data.text->first;
        const float textWidth = textBlockInk(block).width();
        if (style == edgeLineStyle)
        {
            const RectSpec& a = mTraits.valueArea;
            const float w = std::max(0.0f, a.x + a.width);
            drawTextBlock(block, rect.x(), rect.y(), w, rect.height(), 1.0f, canvas);
            SkPaint line;
            line.setAntiAlias(true);
            line.setStyle(SkPaint::kStroke_Style);
            line.setStrokeWidth(3.0f);
            line.setColor(valueTextColour(mTraits, data.theme, data.accentHidden));
            const float y = rect.centerY() - 0.5f;
            canvas->drawLine(rect.x() + 8.25f, y, rect.x() + w - textWidth - 4, y, line);
        }
        else if (style == popUpStyle)
        {
            if (showText.load() && rect.width() >= textWidth)
                drawTextBlock(block, rect.x(), rect.y(), rect.width(), rect.height(), 1.0f, canvas);
        }
        else
        {
            // A text wider than the thumb is set smaller to fit, centred: clipped,
            // "-15.0 dB" would read as "15.0 dB".
            const float room = rect.width() - 2 * fittedTextInset;
            if (textWidth > room && textWidth > 0)
            {
                const SkRect ink = getTextBlockBounds(block, rect.x(), rect.y(), rect.width(), rect.height());
                const float scale = std::max(0.0f, room) / textWidth;
                canvas->translate(rect.centerX(), ink.centerY());
                canvas->scale(scale, scale);
                canvas->translate(-ink.centerX(), -ink.centerY());
            }
            drawTextBlock(block, rect.x(), rect.y(), rect.width(), rect.height(), 1.0f, canvas);
        }
    }
    canvas->restoreToCount(saveCount);
}
