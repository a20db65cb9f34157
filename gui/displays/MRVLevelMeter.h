#pragma once
// One value drawn as a bar over a parameter control's value area: the output
// meter (peak levels of the processed audio, in dB) and the gain indicators
// (a value the product display computes each frame). The value follows its
// target with separate attack and release times, is put on the overlaid
// parameter's normalised scale, lights a clip colour at 0 dB and fades in and
// out as a whole. One layer, one rectangle, redrawn every frame.
//
// Threads: the render thread (the meter hub delivers there too), so nothing
// here is locked. Owned by the display scene.

#include "MRVSketch.h"
#include "MeterData.h"
#include "SketchColour.h"

#include <functional>

class MRVLevelMeter : public MRVSketch
{
public:
    enum ColorPreset : int
    {
        monochrome = 0
    };

    // Throws the base's errors for an unknown element id.
    MRVLevelMeter(int elementId, ColorPreset preset);
    ~MRVLevelMeter() override;

    // Meter-hub callback for one audio block; the payload must be a
    // SharedMeterTypes::MRVAudioBufferMeter<float> (else std::bad_cast).
    // Returns the block's sample count.
    unsigned receive(const MeterData& block);

    void advance(float seconds) override;
    void reset() override;

    float rangeMin = 0, rangeMax = 1;
    bool drawn = false;
    bool clampLevel = true;
    bool clipLightEnabled = true;
    bool smoothing = true;
    bool targetIsNormalised = false;
    bool convertToDb = true;
    int32_t style = 0;
    int32_t inverted = 0;
    int32_t roundCaps = 0;
    float thickness = 8.0f;
    float offsetX = 0, offsetY = 0;
    float target = 0;
    float current = 0;
    float clipLight = 0;
    float level = 0;
    float visibilityTarget = 1.0f;
    float visibility = 1.0f;
    SketchColour lightLow, lightHigh, lightClip, darkLow, darkHigh, darkClip;
    std::function<float(float)> valueTransform;
    float attackMs = 10.0f, releaseMs = 250.0f;

    // The bar of the current level in element coordinates; empty when nothing is drawn.
    SkRect barRect() const;
    // The colour the bar is drawn with now.
    SketchColour barColour() const;

private:
    void draw(SkCanvas* canvas);
};
