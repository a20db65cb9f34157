/*
 * Moves a bar towards a target and redraws it only when the picture would differ. receive or the
 * owner sets the target, advance steps the value, clip light and fade through stepped, and draw
 * records the look it put on the canvas. advance and wantsFrame compare with that drawn look
 * rather than with the previous step, so tiny movements add up until a pixel or colour step
 * changes. stepUnseen takes the steps that need no frame.
 */
#include "MRVLevelMeter.h"

#include "Accelerate.h"
#include "ParameterConversions.h"
#include "ParameterTable.h"
#include "PeakLevels.h"

#include <algorithm>
#include <cmath>
#include <limits>

MRVLevelMeter::MRVLevelMeter(int elementId, ColorPreset)
    : MRVSketch(elementId)
{
    if (spec->overlaysControl)
    {
        const int parameter = spec->overlayParameter;
        // An index outside the table leaves the range at 0 to 0, which pins received levels to 0.
        if (parameter >= 0 && parameter < int(parameterTable.size()))
        {
            rangeMin = parameterTable[size_t(parameter)].minValue;
            rangeMax = parameterTable[size_t(parameter)].maxValue;
        }
        else
            rangeMin = rangeMax = 0;
    }
    target = current = rangeMin;
    lightLow = lightHigh = {0, 0, 0, 0.5f};
    lightClip = {1, 0, 0, 0.5f};
    darkLow = darkHigh = {1, 1, 1, 0.5f};
    darkClip = {1, 0.5f, 0.5f, 0.6f};
    setLayerContent(0, [this](SkCanvas* c) { draw(c); });
}

MRVLevelMeter::~MRVLevelMeter() = default;

unsigned MRVLevelMeter::receive(const MeterData& data)
{
    const auto& peaks = dynamic_cast<const SharedMeterTypes::PeakLevels&>(data);
    float peak = peaks.largest();
    // The factor is 20 / ln 10, so a peak of 0.5 reads about -6.02 dB. A peak of 0 gives minus
    // infinity, which the clamp turns into rangeMin.
    if (convertToDb)
        peak = std::log(peak) * 8.685889f;
    // A NaN peak reads as the top of the range, so the bar never sticks at NaN.
    const float value = std::isnan(peak) ? rangeMax : std::clamp(peak, rangeMin, rangeMax);
    // Every item since the last step counts: the step shows the loudest.
    target = mReceivedSinceStep ? std::max(targetRead(), value) : value;
    // Until a step clears this, -20, -6 and -12 dB in turn leave the target at -6; the first item
    // after a step replaces the target even when it is lower.
    mReceivedSinceStep = true;
    return peaks.numSamples;
}

MRVLevelMeter::Motion MRVLevelMeter::stepped(Motion m, float to, float seconds) const
{
    if (smoothing)
    {
        // For an inverted meter a falling value is the attack.
        const bool rising = inverted ? to < m.current : to > m.current;
        const float tau = rising ? attackMs : releaseMs;
        // Exponential approach, with tau in milliseconds and seconds scaled to match. At 1/60 s
        // and a release of 250 ms about 0.94 of the distance remains, so a fall from 0 towards -60
        // reaches about -3.9.
        m.current = to + (m.current - to) * std::exp(-1000.0f * seconds / tau);
        if (clipLightEnabled)
            m.clipLight = to >= 0 ? 1 + (m.clipLight - 1) * std::exp(-100.0f * seconds) : m.clipLight * std::exp(-seconds);
    }
    else
        m.current = to;
    if (m.visibility != visibilityTarget)
    {
        // The approach alone would only creep towards its end; the snap within 0.01 yields the
        // exact 0 on which advance hides the layers.
        m.visibility = visibilityTarget + (m.visibility - visibilityTarget) * std::exp(-4.0f * seconds);
        if (std::abs(m.visibility - visibilityTarget) < 0.01f)
            m.visibility = visibilityTarget;
    }

    // A movement ends where the picture is already the target's. The light's
    // colour shows at every level, so it rests only within a colour step of
    // its resting value.
    if (m.current != to && lookAt(levelOf(m.current), m.clipLight, m.visibility)
                               == lookAt(levelOf(to), m.clipLight, m.visibility))
        m.current = to;
    const float rest = to >= 0 ? 1.0f : 0.0f;
    if (smoothing && clipLightEnabled && m.clipLight != rest && std::abs(m.clipLight - rest) < 1.0f / 512.0f
        && lookAt(levelOf(m.current), m.clipLight, m.visibility) == lookAt(levelOf(m.current), rest, m.visibility))
        m.clipLight = rest;
    return m;
}

void MRVLevelMeter::advance(float seconds)
{
    if (std::isnan(target))
        target = rangeMax;
    // Taken before the step, so the step that completes the fade still updates hidden and redraws.
    const bool fading = visibility != visibilityTarget;
    const Motion m = stepped({current, clipLight, visibility}, target, seconds);
    current = m.current;
    clipLight = m.clipLight;
    visibility = m.visibility;
    level = levelOf(current);
    if (fading)
    {
        for (SkiaDrawLayer& layer : layers)
            layer.hidden = visibility == 0;
        redrawAll = true;
    }
    if (!mHasDrawn || !(lookAt(level, clipLight, visibility) == mDrawnLook))
        markDirty(0);
    mReceivedSinceStep = false;
}

float MRVLevelMeter::levelOf(float value) const
{
    float v = value;
    // valueTransform takes precedence and replaces the parameter's own scale.
    if (valueTransform)
        v = valueTransform(v);
    else if (spec->overlaysControl && !targetIsNormalised)
        v = plainToNormalised(spec->overlayParameter, v);
    return clampLevel ? std::clamp(v, 0.0f, 1.0f) : v;
}

float MRVLevelMeter::targetRead() const
{
    return std::isnan(target) ? rangeMax : target;
}

bool MRVLevelMeter::moving() const
{
    const float to = targetRead();
    const float rest = to >= 0 ? 1.0f : 0.0f;
    return current != to || (smoothing && clipLightEnabled && clipLight != rest) || visibility != visibilityTarget;
}

bool MRVLevelMeter::wantsFrame(float seconds)
{
    if (MRVSketch::wantsFrame(seconds))
        return true;
    // Not drawn while metering is off, nor without a canvas.
    if ((spec->meterLayer && !meteringEnabled) || canvas == nullptr || !canvas->isUsable() || !moving())
        return false;
    // Before the first draw there is no look to compare with, and a fade redraws in any case.
    if (!mHasDrawn || visibility != visibilityTarget)
        return true;
    // Tries the step advance would take, without storing it.
    const Motion m = stepped({current, clipLight, visibility}, targetRead(), seconds);
    return !(lookAt(levelOf(m.current), m.clipLight, m.visibility) == mDrawnLook);
}

void MRVLevelMeter::stepUnseen(float seconds)
{
    if (moving())
        advance(seconds);
    // Cleared at rest too, so the next item starts a new maximum.
    mReceivedSinceStep = false;
}

void MRVLevelMeter::reset()
{
    // An inverted bar has no length at the top of its range, so that is where it rests.
    target = current = inverted ? rangeMax : rangeMin;
    mReceivedSinceStep = false;
}

SketchColour MRVLevelMeter::barColour() const
{
    return barColourAt(level, clipLight, visibility);
}

SketchColour MRVLevelMeter::barColourAt(float levelValue, float light, float shown) const
{
    const float t = inverted ? 1 - levelValue : levelValue;
    const SketchColour& low = darkMode ? darkLow : lightLow;
    const SketchColour& high = darkMode ? darkHigh : lightHigh;
    const SketchColour& clip = darkMode ? darkClip : lightClip;
    SketchColour c = blendHsl(blendHsl(low, high, t), clip, light);
    c.alpha *= shown;
    return c;
}

SkRect MRVLevelMeter::barRect() const
{
    return barRectAt(level);
}

SkRect MRVLevelMeter::barRectAt(float levelValue) const
{
    // at() throws std::out_of_range unless overlayParameter is an index into the table, so drawing
    // needs a valid one.
    const ParameterSpec& p = parameterTable.at(size_t(spec->overlayParameter));
    const float ax = p.bounds.x - spec->x + p.innerBounds.x + offsetX;
    const float ay = p.bounds.y - spec->y + p.innerBounds.y;
    const float aw = p.innerBounds.width, ah = p.innerBounds.height;
    const float t = inverted ? 1 - levelValue : levelValue;
    // An inner height of 100 at level 0.25 gives 25, or 75 when inverted. Only the upper end is
    // capped: with clampLevel off the length can be negative, and the bar then extends to the
    // other side of its base.
    const float length = std::min(ah * t, ah);
    if (length == 0 || std::isnan(length))
        return SkRect::MakeEmpty();
    const float x = p.controlKind == 11 ? ax : ax + (aw - thickness) / 2;
    if (inverted)
    {
        const float top = ay - offsetY;
        return SkRect::MakeLTRB(x, std::min(top, top + length), x + thickness, std::max(top, top + length));
    }
    const float base = ay + ah - offsetY;
    if (length >= 0)
        return SkRect::MakeLTRB(x, base - length, x + thickness, base);
    return SkRect::MakeLTRB(x, base, x + thickness, base - length);
}

MRVLevelMeter::Look MRVLevelMeter::lookAt(float levelValue, float light, float shown) const
{
    // Filled without anti-aliasing: a pixel is in when its centre is.
    Look look;
    const SkRect bar = mDeviceMatrix.mapRect(barRectAt(levelValue));
    // A left edge at 10.4 includes pixel 10, whose centre is 10.5, while one at 10.6 starts at 11.
    // right and bottom are the first pixels outside.
    look.left = int32_t(std::floor(bar.left() + 0.5f));
    look.top = int32_t(std::floor(bar.top() + 0.5f));
    look.right = int32_t(std::floor(bar.right() + 0.5f));
    look.bottom = int32_t(std::floor(bar.bottom() + 0.5f));
    // A bar without pixels looks the same in any colour.
    if (look.left >= look.right || look.top >= look.bottom)
        return Look{};
    const SketchColour c = barColourAt(levelValue, light, shown);
    const auto byte = [](float v) { return uint32_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    look.argb = byte(c.alpha) << 24 | byte(c.red) << 16 | byte(c.green) << 8 | byte(c.blue);
    return look;
}

void MRVLevelMeter::draw(SkCanvas* canvas)
{
    drawn = true;
    // Stored before lookAt, which maps through it. The look is recorded ahead of the early return
    // so that an empty bar counts as drawn too.
    mDeviceMatrix = canvas->getLocalToDeviceAs3x3();
    mDrawnLook = lookAt(level, clipLight, visibility);
    mHasDrawn = true;
    const SkRect bar = barRect();
    if (bar.isEmpty())
        return;
    SkPaint paint;
    // Anti-aliasing would tint partly covered pixels, which lookAt does not account for.
    paint.setAntiAlias(false);
    paint.setStyle(SkPaint::kFill_Style);
    paint.setColor(barColour().toSk());
    canvas->drawRect(bar, paint);
}
