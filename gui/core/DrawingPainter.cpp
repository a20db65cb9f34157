// KeDrawingData::Drawing: drawing and measuring prepared elements.

#include "KeDrawingData.h"

#include "core/SkCanvas.h"
#include "core/SkPaint.h"
#include "core/SkRect.h"
#include "effects/SkBlurMask.h"

#include <algorithm>

namespace
{
void drawFill(SkCanvas& canvas, const KeDrawingData::Element& element)
{
    SkPaint paint;
    paint.setAntiAlias(true);
    paint.setStyle(SkPaint::kFill_Style);
    // Zero means no flat fill, so a colour whose four bytes are all zero falls through to the
    // gradient or to nothing.
    if (element.fillColour != 0)
    {
        paint.setColor(element.fillColour);
        paint.setShader(element.fillShader);
        paint.setPathEffect(element.pathEffect);
        paint.setMaskFilter(element.maskFilter);
    }
    else if (element.fillShader)
    {
        // A gradient is drawn alone: no path effect, no blur.
        paint.setShader(element.fillShader);
    }
    else
    {
        return;
    }
    canvas.drawPath(element.path, paint);
}

void drawElement(SkCanvas& canvas, const KeDrawingData::Element& element)
{
    if (element.shadow)
    {
        const KeDrawingData::Shadow& shadow = *element.shadow;
        const juce::Rectangle<int>& clip = element.shadowClip;
        // The clip covers just the fill and the shadow. It is restored before the stroke, which is
        // therefore drawn unclipped, without the shadow's offset and on top.
        canvas.save();
        canvas.clipRect(SkRect::MakeLTRB(float(clip.getX()), float(clip.getY()), float(clip.getX()) + float(clip.getWidth()),
                                         float(clip.getY()) + float(clip.getHeight())),
                        SkClipOp::kIntersect, true);
        drawFill(canvas, element);
        SkPaint paint;
        paint.setAntiAlias(true);
        paint.setColor(shadow.colour);
        paint.setStyle(SkPaint::kFill_Style);
        // The radius is halved before Skia's conversion, 0.57735 * r + 0.5 for a positive r: a
        // radius of 8 becomes 4 and a sigma of about 2.81. A radius of 0 gives no filter, so the
        // shadow has hard edges.
        paint.setMaskFilter(SkMaskFilter::MakeBlur(
            kNormal_SkBlurStyle, SkBlurMask::ConvertRadiusToSigma(float(shadow.radius) * 0.5f), true));
        if (shadow.offsetX != 0 || shadow.offsetY != 0)
            canvas.translate(float(shadow.offsetX), float(shadow.offsetY));
        canvas.drawPath(element.path, paint);
        canvas.restore();
    }
    else
    {
        drawFill(canvas, element);
    }

    // The stroke takes the path effect but not the mask filter, so a blurred element keeps a sharp
    // outline.
    if (element.stroke)
    {
        SkPaint paint;
        paint.setAntiAlias(true);
        paint.setColor(element.stroke->colour);
        paint.setStyle(SkPaint::kStroke_Style);
        paint.setStrokeWidth(element.stroke->width);
        paint.setPathEffect(element.pathEffect);
        canvas.drawPath(element.path, paint);
    }
}
} // namespace

void KeDrawingData::Drawing::draw(SkCanvas* canvas) const
{
    const int saveCount = canvas->save();
    if (opacity != 1.0f)
    {
        // NaN counts as transparent.
        const float alpha = opacity > 0 ? std::min(opacity, 1.0f) : 0.0f;
        // One layer fades the finished drawing as a whole, so overlapping elements do not show
        // through each other. Adding 0.5 makes the cast round: an opacity of 0.5 gives 128.
        canvas->saveLayerAlpha(nullptr, U8CPU(alpha * 255.0f + 0.5f));
    }
    for (const Element& element : elements)
        drawElement(*canvas, element);
    canvas->restoreToCount(saveCount);
}

// Unites the bounds stored with the elements; stroke widths, blur and shadows add nothing to them.
juce::Rectangle<float> KeDrawingData::Drawing::getBounds() const
{
    bool any = false;
    float left = 0, top = 0, right = 0, bottom = 0;
    for (const Element& element : elements)
    {
        const float x = element.bounds[0], y = element.bounds[1], w = element.bounds[2], h = element.bounds[3];
        // Written as a negation so that a NaN size is skipped along with empty ones.
        if (!(w > 0 && h > 0))
            continue;
        // The first counted element sets the edges outright. Joining it with the initial zeros
        // would stretch the box to the origin, so an element at 10, 10 would appear to start at 0,
        // 0.
        left = any ? std::min(left, x) : x;
        top = any ? std::min(top, y) : y;
        right = any ? std::max(right, x + w) : x + w;
        bottom = any ? std::max(bottom, y + h) : y + h;
        any = true;
    }
    return any ? juce::Rectangle<float>::leftTopRightBottom(left, top, right, bottom) : juce::Rectangle<float>();
}
