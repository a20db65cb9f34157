#pragma once
// One value drawn as a bar over a parameter control's value area: the output
// meter (the largest peak of the processed audio since its last step, in dB;
// a step takes every item received since the one before) and the gain indicators
// (a value the product display computes each frame). The value follows its
// target with separate attack and release times, is put on the overlaid
// parameter's normalised scale, lights a clip colour at 0 dB and fades in and
// out as a whole. One layer, one rectangle, redrawn only when the bar's
// pixels or colour change. A movement ends at its target as soon as the
// picture is the target's, and a frame's step that would change no pixel is
// taken without a frame: the fall-back and the clip light run to their end,
// but only the frames that show them are drawn, and a settled meter asks for
// none however often its target is received again.
//
// Threads: the render thread, or between frames the message thread while the
// editor keeps frames out (the hub's delivery, wantsFrame, stepUnseen); one at
// a time, so nothing here is locked. Owned by the display scene.

#include "MRVSketch.h"
#include "MeterData.h"
#include "SketchColour.h"
#include "core/SkMatrix.h"

#include <cstdint>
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

    // Meter-hub callback for the output's peaks; the payload must be a
    // SharedMeterTypes::PeakLevels (else std::bad_cast). The target becomes
    // the largest level of the items received since the last step (advance,
    // stepUnseen or reset). Returns the item's sample count.
    unsigned receive(const MeterData& peaks);

    void advance(float seconds) override;
    void reset() override;
    // Also when the next frame would move or fade the bar by a pixel or a
    // colour step.
    bool wantsFrame(float seconds) override;
    // A frame's movement that changes no pixel, taken without a frame.
    void stepUnseen(float seconds) override;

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
    // What a frame shows of the bar: its rectangle in whole device pixels
    // (through the canvas's matrix at the last draw) and its colour in 8 bits;
    // a bar without pixels looks the same in any colour.
    struct Look
    {
        int32_t left = 0, top = 0, right = 0, bottom = 0;
        uint32_t argb = 0;
        bool operator==(const Look&) const = default;
    };
    // What moves from frame to frame.
    struct Motion
    {
        float current, clipLight, visibility;
    };

    void draw(SkCanvas* canvas);
    // One frame of attack or release, clip light and fade towards a target.
    Motion stepped(Motion m, float to, float seconds) const;
    // The target, with NaN read as the top of the range.
    float targetRead() const;
    // Whether the level, the clip light or the fade still moves.
    bool moving() const;
    // The level a value of the meter's own scale is drawn at.
    float levelOf(float value) const;
    SkRect barRectAt(float levelValue) const;
    SketchColour barColourAt(float levelValue, float light, float shown) const;
    Look lookAt(float levelValue, float light, float shown) const;

    SkMatrix mDeviceMatrix;
    Look mDrawnLook;
    bool mHasDrawn = false;
    bool mReceivedSinceStep = false;
};