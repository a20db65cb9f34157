#include "MRVLevelMeter.h"

#include "Accelerate.h"
#include "MRVAudioBufferMeter.h"
#include "ParameterConversions.h"
#include "ParameterTable.h"

#include <algorithm>
#include <cmath>
#include <limits>

MRVLevelMeter::MRVLevelMeter(int elementId, ColorPreset)
    : MRVSketch(elementId)
{
    if (spec->overlaysControl)
    {
        const int parameter = spec->overlayParameter;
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
    const auto& block = dynamic_cast<const SharedMeterTypes::MRVAudioBufferMeter<float>&>(data);
    const unsigned samples = std::min(block.numSamples, block.buffer.getNumSamples());
    float peak = 0;
    for (unsigned channel = 0; channel < block.buffer.getNumChannels(); ++channel)
    {
        const float* samplesOfChannel = block.buffer.getChannel(channel);
        float channelPeak = 0, channelSum = 0;
        vDSP_maxmgv(samplesOfChannel, 1, &channelPeak, samples);
        // The peak search passes over NaN; the sum does not (nor over +inf with -inf).
        vDSP_sve(samplesOfChannel, 1, &channelSum, samples);
        if (std::isnan(channelPeak) || std::isnan(channelSum))
        {
            peak = std::numeric_limits<float>::quiet_NaN();
            break;
        }
        peak = std::max(peak, channelPeak);
    }
    if (convertToDb)
        peak = std::log(peak) * 8.685889f;
    // A NaN peak reads as the top of the range, so the bar never sticks at NaN.
    target = std::isnan(peak) ? rangeMax : std::clamp(peak, rangeMin, rangeMax);
    return block.numSamples;
}

void MRVLevelMeter::advance(float seconds)
{
    if (std::isnan(target))
        target = rangeMax;
    if (smoothing)
    {
        const bool rising = inverted ? target < current : target > current;
        const float tau = rising ? attackMs : releaseMs;
        current = target + (current - target) * std::exp(-1000.0f * seconds / tau);
        if (clipLightEnabled)
            clipLight = target >= 0 ? 1 + (clipLight - 1) * std::exp(-100.0f * seconds)
                                    : clipLight * std::exp(-seconds);
    }
    else
        current = target;

    float v = current;
    if (valueTransform)
        v = valueTransform(v);
    else if (spec->overlaysControl && !targetIsNormalised)
        v = plainToNormalised(spec->overlayParameter, v);
    level = clampLevel ? std::clamp(v, 0.0f, 1.0f) : v;

    if (visibility != visibilityTarget)
    {
        visibility = visibilityTarget + (visibility - visibilityTarget) * std::exp(-4.0f * seconds);
        if (std::abs(visibility - visibilityTarget) < 0.01f)
            visibility = visibilityTarget;
        for (SkiaDrawLayer& layer : layers)
            layer.hidden = visibility == 0;
        redrawAll = true;
    }
    markDirty(0);
}

void MRVLevelMeter::reset() { target = current = inverted ? rangeMax : rangeMin; }

SketchColour MRVLevelMeter::barColour() const
{
    const float t = inverted ? 1 - level : level;
    const SketchColour& low = darkMode ? darkLow : lightLow;
    const SketchColour& high = darkMode ? darkHigh : lightHigh;
    const SketchColour& clip = darkMode ? darkClip : lightClip;
    SketchColour c = blendHsl(blendHsl(low, high, t), clip, clipLight);
    c.alpha *= visibility;
    return c;
}

SkRect MRVLevelMeter::barRect() const
{
    const ParameterSpec& p = parameterTable.at(size_t(spec->overlayParameter));
    const float ax = p.bounds.x - spec->x + p.innerBounds.x + offsetX;
    const float ay = p.bounds.y - spec->y + p.innerBounds.y;
    const float aw = p.innerBounds.width, ah = p.innerBounds.height;
    const float t = inverted ? 1 - level : level;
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

void MRVLevelMeter::draw(SkCanvas* canvas)
{
    drawn = true;
    const SkRect bar = barRect();
    if (bar.isEmpty())
        return;
    SkPaint paint;
    paint.setAntiAlias(false);
    paint.setStyle(SkPaint::kFill_Style);
    paint.setColor(barColour().toSk());
    canvas->drawRect(bar, paint);
}
