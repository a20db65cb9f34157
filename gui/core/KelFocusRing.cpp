/*
 * Strokes a dashed outline whose dashes creep along with each paint. refresh marks the layer dirty
 * while the current record is visible; paint then steps the phase, builds the path from the
 * painter's own record and stretches the dashes to fit its length. The phase moves per paint, not
 * by time, so the speed follows the frame rate.
 */
#include "KelFocusRing.h"

#include "core/SkCanvas.h"
#include "core/SkMatrix.h"
#include "core/SkPaint.h"
#include "core/SkPathMeasure.h"
#include "core/SkRRect.h"
#include "effects/SkDashPathEffect.h"

#include <cmath>

namespace
{
constexpr float ringInset = 8.0f;
constexpr float phaseStep = 1.0f / 90.0f;

// Nearest integer: 0.49999997 with the value's
// sign added, then truncated, in single precision (an exact half rounds up).
float roundPeriodCount(float value)
{
    // Adding 0.5 would round 0.49999997 up to 1, as the sum is not representable; with this
    // constant it gives 0, while 0.5 still gives 1.
    return std::trunc(value + std::copysign(0.49999997f, value));
}
} // namespace

SkPath focusRingPath(const KelFocusRing::Data& data)
{
    const float m = data.margin, r = data.cornerRadius;
    const float x = data.x, y = data.y, w = data.width, h = data.height;
    SkPath path;
    switch (data.shape)
    {
    case 0:
    {
        SkRRect rrect;
        rrect.setRectXY(SkRect::MakeLTRB(x, y, x + w, y + h), r, r);
        // outset grows nonzero radii along with the sides, so the outline keeps the same distance
        // round the corners.
        rrect.outset(m, m);
        path.addRRect(rrect, SkPathDirection::kCW);
        break;
    }
    case 2:
        // The left side stays open, and r is the radius of the outline itself, not enlarged by the
        // margin.
        path.moveTo(x, y - m);
        path.lineTo(x + w + m - r, y - m);
        path.conicTo(x + w + m, y - m, x + w + m, y - m + r, 0.5f);
        path.lineTo(x + w + m, y + h + m - r);
        path.conicTo(x + w + m, y + h + m, x + w + m - r, y + h + m, 0.5f);
        path.lineTo(x, y + h + m);
        break;
    case 3:
        path.moveTo(x, y - m);
        path.lineTo(x + w + m, y - m);
        path.moveTo(x + w + m, y + h + m + 2);
        path.lineTo(x, y + h + m + 2);
        break;
    default:
    {
        const SkPoint points[2] = {{x, y}, {x + w, y + h}};
        path = SkPath::Polygon(points, 2, false);
        break;
    }
    }
    return path;
}

FittedDash fitDashes(float length, float dashLength, float gapLength)
{
    const float period = dashLength + gapLength;
    const float n = roundPeriodCount(length / period);
    // For length 100 and dashes of 4 + 3, n is 14 and k is 100 / 98, giving about 4.08 on and 3.06
    // off, so the pattern ends exactly at the path's end.
    const float k = length / (n * period);
    return {n, dashLength * k, gapLength * k};
}

void KelFocusRingParent::Painter::paint(SkCanvas* canvas)
{
    if (!data.visible)
        return;
    canvas->save();
    canvas->translate(ringInset, ringInset);
    // fmod keeps the sign of its first argument, so the phase falls from 0 towards -1 and wraps
    // after about 90 paints.
    phase = std::fmod(phase - phaseStep, 1.0f);

    SkPaint paint;
    paint.setAntiAlias(true);
    paint.setColor4f({data.colour[0], data.colour[1], data.colour[2], data.colour[3] * 0.65f});
    paint.setStyle(SkPaint::kStroke_Style);
    paint.setStrokeWidth(data.strokeWidth);

    const SkPath path = focusRingPath(data);
    // getLength measures the first contour only; the two strokes of shape 3 are equally long, so
    // one fit serves both.
    SkPathMeasure measure(path, false, 1);
    const FittedDash dash = fitDashes(measure.getLength(), data.dashLength, data.gapLength);
    const float intervals[2] = {dash.on, dash.off};
    paint.setPathEffect(SkDashPathEffect::Make(intervals, 2, (dash.on + dash.off) * phase));

    const juce::AffineTransform& t = data.transform;
    // Applied after the 8 unit shift, so the record's transform does not scale that shift.
    canvas->concat(SkMatrix::MakeAll(t.mat00, t.mat01, t.mat02, t.mat10, t.mat11, t.mat12, 0, 0, 1));
    canvas->drawPath(path, paint);
    canvas->restore();
}

KelFocusRingParent::KelFocusRingParent()
{
    setInterceptsMouseClicks(false, false);
    setWantsKeyboardFocus(false);
    painter = std::make_shared<Painter>();
    painter->scaffold = scaffold.get();
    setPainter(painter);
}

bool KelFocusRingParent::refresh(bool force)
{
    const auto target = std::atomic_load(&currentData);
    if ((target != nullptr && target->visible) || focusChanged || force)
    {
        scaffold->markDirty();
        focusChanged = false;
        return true;
    }
    return false;
}
