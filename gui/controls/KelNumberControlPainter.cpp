// The drawing of KelNumberControl: the fill bar with its line and dot kept
// clear of the value text (style 1), the text alone, every value set at the
// size the widest needs to fit the field (style 9), or a bar under the text (style 11). Render thread; the shown value is its own.
#include "KelNumberControl.h"

#include "TextBlockDrawing.h"

#include "core/SkCanvas.h"
#include "core/SkPaint.h"
#include "core/SkPath.h"
#include "core/SkRRect.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int textOnlyStyle = 9, edgeBarStyle = 11;
constexpr float dotInset = 5.0f; // the largest dot's radius and a unit

SkPaint fillPaint(uint32_t accent, U8CPU alpha)
{
    SkPaint paint;
    paint.setAntiAlias(true);
    paint.setColor((accent & 0xffffffu) | uint32_t(alpha) << 24);
    return paint;
}
} // namespace

KelNumberControl::ControlPainter::ControlPainter(const ControlTraits& traits, float normalisedValue, float cornerRadius)
    : KelControlPainter(traits, normalisedValue), mCornerRadius(cornerRadius), mShown(normalisedValue)
{
}

void KelNumberControl::ControlPainter::paintControl(SkCanvas* canvas, const Data& data)
{
    ControlAnimation& glide = animation(valueAnimation);
    float t = data.value;
    if (glide.active.load() && glide.progress.load() < 1.0f)
        t += glide.coefficient.load() * (mShown - t);
    mShown = std::clamp(t, 0.0f, 1.0f);

    const RectSpec& a = mTraits.valueArea;
    const SkRect area = SkRect::MakeXYWH(a.x, a.y, a.width, a.height);
    const uint32_t accent = accentArgb(mTraits, data.theme);
    const ControlTextBlock* block = data.text != nullptr ? &data.text->first : nullptr;

    if (mTraits.visualStyle == edgeBarStyle)
    {
        canvas->drawRect(SkRect::MakeXYWH(a.x, a.y + a.height / 2 + 4, mShown * a.width, 6), fillPaint(accent, 0xd9));
        if (block != nullptr)
            drawTextBlock(*block, a.x, a.y + a.height / 2 - 16, a.width, 12, 1.0f, canvas);
        return;
    }

    const int saveCount = canvas->save();
    canvas->clipRRect(SkRRect::MakeRectXY(area, mCornerRadius, mCornerRadius), true);
    if (mTraits.visualStyle == textOnlyStyle)
    {
        // A text wider than the field is set smaller about its anchor: clipped,
        // a right-justified "+30.0" lost its sign. Every value takes the size
        // the widest one needs, so neighbouring fields and a value being
        // dragged keep one size; only a longer typed text goes smaller still.
        if (block != nullptr)
        {
            const float room = std::max(0.0f, a.width - 4);
            const float width = std::max(textBlockInk(*block).width(), data.text->fitWidth);
            drawTextBlock(*block, a.x + 2, a.y, a.width - 4, a.height, width > room ? room / width : 1.0f, canvas);
        }
        canvas->restoreToCount(saveCount);
        return;
    }

    // The dot is largest at the ends of the range and smallest in the middle.
    // Its centre travels between the value area's ends inset by the largest
    // radius and a unit, so the field's rounded clip never cuts it and it
    // keeps off the field's edge (on the very edge it showed only its inner
    // half at the maximum).
    const float radius = 2.0f + 2.0f * std::sqrt(std::abs(1.0f - 2.0f * mShown));
    const bool horizontal = mTraits.horizontal;
    const float travel = std::max(0.0f, (horizontal ? a.width : a.height) - 2.0f * dotInset);
    const float fillEdge = horizontal ? a.x + dotInset + mShown * travel : a.y + dotInset + travel * (1.0f - mShown);
    canvas->drawRect(horizontal ? SkRect::MakeLTRB(a.x, a.y, fillEdge, a.y + a.height)
                                : SkRect::MakeLTRB(a.x, fillEdge, a.x + a.width, fillEdge + a.height),
                     fillPaint(accent, 0x26));

    canvas->save();
    if (block != nullptr)
    {
        const SkRect text = getTextBlockBounds(*block, a.x, a.y, a.width, a.height);
        canvas->clipRRect(SkRRect::MakeRectXY(text.makeOutset(4, horizontal ? 2 : 3), 2, 2), SkClipOp::kDifference,
                          true);
    }
    SkPath marker;
    if (horizontal)
    {
        marker.addRect(SkRect::MakeLTRB(fillEdge - 0.5f, a.y, fillEdge + 0.5f, a.y + a.height));
        marker.addCircle(fillEdge, a.y + a.height / 2, radius);
    }
    else
    {
        marker.addRect(SkRect::MakeLTRB(a.x, fillEdge - 0.5f, a.x + a.width, fillEdge + 0.5f));
        marker.addCircle(a.x + a.width / 2, fillEdge, radius);
    }
    canvas->drawPath(marker, fillPaint(accent, horizontal ? 0xcc : 0xb2));
    canvas->restore();

    if (block != nullptr)
        drawTextBlock(*block, a.x, a.y, a.width, a.height, 1.0f, canvas);
    canvas->restoreToCount(saveCount);
}
