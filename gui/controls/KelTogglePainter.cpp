// The drawing of KelToggle: the on/off switch of style 7 (a knob over an "O"
// ring and an "I" bar) and the selection outline of the other styles.
// Render thread; reads the constant rectangle list and the atomic selection.
#include "KelToggle.h"

#include "ParameterConversions.h"
#include "ProductConstants.h"

#include "core/SkCanvas.h"
#include "core/SkColor.h"
#include "core/SkPaint.h"
#include "core/SkRRect.h"

#include <juce_graphics/juce_graphics.h>

#include <algorithm>

namespace
{
constexpr float markInset = 4.25f;
constexpr float ringWidth = 0.75f;
constexpr uint32_t onBarWhite = 0xd9ffffff;
constexpr float offKnobSaturation = 0.2f;
constexpr float offKnobBrightnessDark = 0.25f, offKnobBrightnessLight = 0.8f;
constexpr U8CPU outlineAlpha = 0xbf;

SkPaint fill(SkColor colour)
{
    SkPaint paint;
    paint.setAntiAlias(true);
    paint.setColor(colour);
    return paint;
}

SkPaint stroke(SkColor colour, float width)
{
    SkPaint paint = fill(colour);
    paint.setStyle(SkPaint::kStroke_Style);
    paint.setStrokeWidth(width);
    return paint;
}

// The off knob: the accent washed out toward grey, dark on dark panels.
SkColor offKnobColour(uint32_t accent, int theme)
{
    // Saturation is scaled, so 0.9 becomes 0.18, while brightness is replaced outright, so light
    // and dark accents give equally bright knobs. Alpha is forced to opaque whatever the accent
    // carried.
    const juce::Colour c = juce::Colour(accent).withMultipliedSaturation(offKnobSaturation);
    return c.withBrightness(theme == 1 ? offKnobBrightnessDark : offKnobBrightnessLight).withAlpha(uint8_t(255)).getARGB();
}
} // namespace

KelToggle::ControlPainter::ControlPainter(const ControlTraits& traits, float normalisedValue,
                                          const std::vector<SkRect>& stateRects,
                                          const std::vector<SkRect>& mirroredRects, float cornerRadius)
    : KelControlPainter(traits, normalisedValue), mStateRects(stateRects), mMirroredRects(mirroredRects),
      mCornerRadius(cornerRadius)
{
}

void KelToggle::ControlPainter::paintControl(SkCanvas* canvas, const Data& data)
{
    // Loaded once, so the whole paint works from one rectangle even if the selection changes
    // meanwhile.
    const SkRect selected = selection.load();
    if (mTraits.visualStyle == switchStyle)
    {
        paintSwitch(canvas, data, selected);
        return;
    }
    const SkRect outline = mTraits.controlKind == 8 ? selected.makeOutset(1, 1) : selected;
    canvas->drawRRect(SkRRect::MakeRectXY(outline, mCornerRadius, mCornerRadius),
                      stroke(SkColorSetA(accentArgb(mTraits, data.theme), outlineAlpha), 2.0f));
}

void KelToggle::ControlPainter::paintSwitch(SkCanvas* canvas, const Data& data, const SkRect& selected)
{
    const std::vector<SkRect>& rects = languageRunsRightToLeft(data.language) ? mMirroredRects : mStateRects;
    // In both lists entry 0 is the off side and entry 1 the on side; at() throws when a list is
    // shorter than that.
    const SkRect& off = rects.at(0);
    const SkRect& on = rects.at(1);
    const float offInnerWidth = std::max(0.0f, off.width() - 2 * markInset);
    const float offInnerHeight = std::max(0.0f, off.height() - 2 * markInset);
    // With an off rectangle 20 wide at x 0 the inner width is 11.5, so the ring is centred on 10
    // with radius 5.75. Below a width of 8.5 the radius is 0.
    const float ringX = off.x() + markInset + offInnerWidth / 2, ringY = off.y() + markInset + offInnerHeight / 2;
    const float ringRadius = offInnerWidth / 2;
    const float onInnerWidth = std::max(0.0f, on.width() - 2 * markInset);
    const float onInnerHeight = std::max(0.0f, on.height() - 2 * markInset);
    // The bar is one unit wide around the rectangle's middle: for x 20 and width 20, barLeft is 20
    // + 4.25 + 5.25 = 29.5 and the right edge 30.5.
    const float barLeft = on.x() + markInset + (onInnerWidth - 1) / 2, barTop = on.y() + 4.5f;
    const SkRect bar = SkRect::MakeLTRB(barLeft, barTop, barLeft + 1, barTop + onInnerHeight - 0.5f);

    const uint32_t accent = accentArgb(mTraits, data.theme);
    const float knobRadius = selected.width() / 2;
    // Exactly 1 counts as on; every other plain value takes the off drawing. This picks the
    // colours, while the knob's place comes from the selection.
    if (normalisedToPlain(mTraits.index, data.value) == 1.0f)
    {
        // The knob goes first, because it would cover the ring or the bar where they overlap.
        canvas->drawCircle(selected.centerX(), selected.centerY(), knobRadius, fill(accent));
        canvas->drawCircle(ringX, ringY, ringRadius, stroke(SkColorSetA(accent, 0x80), ringWidth));
        canvas->drawRect(bar, fill(onBarWhite));
        return;
    }
    const SkColor knob = offKnobColour(accent, data.theme);
    canvas->drawCircle(selected.centerX(), selected.centerY(), knobRadius, fill(knob));
    canvas->drawRect(bar, fill(knob));
    // The "O" is cut out of the knob, so the panel shows through it.
    SkPaint punch = stroke(SK_ColorBLACK, ringWidth);
    // Clear mode zeroes the pixels whatever the paint's colour, so the black has no effect. It
    // erases everything already on the canvas under the ring, so it has to come after the knob.
    punch.setBlendMode(SkBlendMode::kClear);
    canvas->drawCircle(ringX, ringY, ringRadius, punch);
}
