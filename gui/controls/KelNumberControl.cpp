// Input and state of KelNumberControl; its drawing is in KelNumberControlPainter.cpp.
#include "KelNumberControl.h"

#include "ParameterConversions.h"
#include "ParameterSteps.h"
#include "ParameterTable.h"
#include "TextBlockDrawing.h"
#include "ValueSteps.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float minimumDragLength = 124.0f;
constexpr float glideMs = 150.0f;
constexpr float pixelsPerFineStep = 3.0f;
constexpr int textOnlyStyle = 9, edgeBarStyle = 11;

// The pointer travel that covers the whole normalised range: the longer side of the value area,
// but at least 124, so a 60 by 24 field is not too sensitive. A side of 200 gives 200.
float dragLengthOf(unsigned index)
{
    const RectSpec& a = controlTraits(int(index)).valueArea;
    return std::max({a.width, a.height, minimumDragLength});
}

// Rounds to the nearest whole number with halves going towards zero: 2.5 gives 2, 2.6 gives 3 and
// -2.5 gives -2. A drag of exactly half a step therefore does not move the value.
float roundHalfTowardZero(float x) { return x >= 0 ? std::ceil(x - 0.5f) : std::floor(x + 0.5f); }
} // namespace

KelNumberControl::KelNumberControl(juce::KelAudioParameter* parameter, unsigned index)
    : KelControl(parameter, index, draggedValueOptions(index), tapOptionsFor(index)), mDragLength(dragLengthOf(index))
{
    const float cornerRadius = parameterSpec(int(index)).cornerRadius;
    mNumberPainter = std::make_shared<ControlPainter>(mTraits, mValue.load(), cornerRadius);
    replacePainter(mNumberPainter);

    // The outline sits on the value area and is set once.
    const RectSpec& a = mTraits.valueArea;
    KelFocusRing::Data& ring = *focusData;
    if (mTraits.visualStyle == textOnlyStyle)
        ring.margin = 2.0f;
    else if (a.y > 0)
    {
        // The label sits in the band above the field: a finer ring on the
        // field's own edge stays clear of the label's descenders.
        ring.margin = 0.5f;
        ring.strokeWidth = 1.5f;
    }
    const bool edge = mTraits.visualStyle == edgeBarStyle;
    // For the edge-bar style the ring is 2 wider on each side and 2 shorter at top and bottom: a
    // field of 100 by 20 at (0, 0) gets x = -2, y = 2, width 104 and height 16, before the shift
    // of 1 upwards for shapes 1 and 3.
    ring.x = edge ? a.x - 2 : a.x;
    ring.y = (edge ? a.y + 2 : a.y) - (ring.shape == 1 || ring.shape == 3 ? 1.0f : 0.0f);
    ring.width = edge ? a.width + 4 : a.width;
    ring.height = edge ? a.height - 4 : a.height;
    ring.cornerRadius = cornerRadius;
    const uint32_t accent = accentArgb(mTraits, mPainter->staging.theme);
    ring.colour[0] = float(accent >> 16 & 0xff) / 255.0f;
    ring.colour[1] = float(accent >> 8 & 0xff) / 255.0f;
    ring.colour[2] = float(accent & 0xff) / 255.0f;
    ring.colour[3] = 1.0f;
    ring.visible = true;

    settleNewKind();
}

void KelNumberControl::updateMouseCursor()
{
    if (midiLearnArmed())
    {
        juce::Component* parent = getParentComponent();
        setMouseCursor(parent != nullptr ? parent->getMouseCursor() : juce::MouseCursor::NormalCursor);
        return;
    }
    setMouseCursor(mTraits.horizontal ? juce::MouseCursor::LeftRightResizeCursor
                                      : juce::MouseCursor::UpDownResizeCursor);
}

void KelNumberControl::mouseDown(const juce::MouseEvent& event)
{
    // A press that openPress() has dealt with leaves the drag anchor as it was.
    if (openPress(event))
        return;
    mDragAnchor = event.getPosition();
}

void KelNumberControl::mouseDrag(const juce::MouseEvent& event)
{
    const int modifiers = keyModifiersOf(event.mods.getRawFlags());
    const RectSpec& a = mTraits.valueArea;
    if (rebaseDrag(modifiers, true, juce::Point<float>(a.x + a.width / 2, a.y + a.height / 2).roundToInt()))
        return;
    const juce::Point<int> delta = event.getPosition() - mDragAnchor.get();
    // An exact comparison: the command key together with another modifier takes the ordinary path.
    // That path leaves the anchor and start value alone, so each event is worked out from the
    // whole travel and rounding does not build up; fineDrag() moves both after each change.
    if (modifiers == juce::ModifierKeys::commandModifier)
        fineDrag(delta, event.getPosition());
    else
        applyDragDelta(stepClassFor(modifiers), mDragStartValue.get(), delta.toFloat());
}

// Moves the value by whole fine steps, counted from the snapped start value, and sets a new start
// after each change.
void KelNumberControl::fineDrag(juce::Point<int> delta, juce::Point<int> position)
{
    const float d = float(mTraits.horizontal ? delta.x : delta.y);
    if (std::abs(d) <= 1.0f)
        return; // a dead zone against a trembling hand
    const int index = int(mParameterIndex);
    const float start = mDragStartValue.get();
    const float p = snapToStep(index, StepClass::fine, normalisedToPlain(index, start));
    const float travel = mTraits.horizontal ? d : -d; // upward travel is positive
    const bool up = travel > 0;
    const float ratio = fineStepFrom(index, up, p).ratio.value();
    const float candidate = plainToNormalised(index, up ? p + ratio : p - ratio);
    // s is the distance an ordinary drag would need for one fine step. With a length of 124 and a
    // step of 0.01 it is 1.24, so a step takes 3.72 pixels here and a travel of 8 gives 2 steps.
    // For steps worth 1 pixel or less the cost stays at 3 pixels.
    const float s = std::abs(mDragLength * (candidate - start));
    const float pixelsPerStep = s > 1.0f ? pixelsPerFineStep * s : pixelsPerFineStep;
    const float k = roundHalfTowardZero(travel / pixelsPerStep);
    // The anchor is not moved, so slow travel adds up over several events until it is enough for a
    // step.
    if (k == 0.0f)
        return;
    const float next = p + k * ratio;
    if (next == p)
        return;
    setPlainValue(false, next);
    // The new base is read back from the parameter, so the next step starts from the value it
    // really holds. It has to move together with the anchor, or the same travel would be counted
    // twice.
    mDragStartValue = mParameter->getValue();
    mDragAnchor = position;
}

float KelNumberControl::applyDragDelta(StepClass stepClass, float startValue, juce::Point<float> delta)
{
    // Screen y grows downwards, hence the minus: from 0.5, a drag of 31 upwards over a length of
    // 124 gives 0.75. The result is limited to 0 to 1 before it is quantised.
    float x = mTraits.horizontal ? startValue + delta.x / mDragLength : startValue - delta.y / mDragLength;
    x = std::clamp(x, 0.0f, 1.0f);
    const float q = quantiseNormalised(int(mParameterIndex), stepClass, x);
    setParameterValue(q);
    return q;
}

void KelNumberControl::updatePainterData()
{
    mPainter->animation(Painter::valueAnimation).setTimeConstant(glideMs);
    // Clearing the flag before the text is built means that a change arriving meanwhile is picked
    // up by the next call.
    if (mTextDirty.exchange(false))
    {
        // The widest value changes only with the language its digits are set in.
        const int32_t language = mPainter->staging.language;
        if (mTraits.visualStyle == textOnlyStyle && language != mValueFitLanguage)
        {
            mValueFitWidth = widestValueInk();
            mValueFitLanguage = language;
        }
        updateValueText();
    }
}

// Builds the text of both range limits and returns the larger ink width, without measuring the
// values in between. The caller keeps the result per language, as this is too much work to repeat
// for each new text.
float KelNumberControl::widestValueInk()
{
    // The ends of the range carry the most digits and a sign.
    const ParameterSpec& spec = parameterSpec(int(mParameterIndex));
    float widest = 0;
    for (float plain : {spec.minValue, spec.maxValue})
    {
        ControlTextData text;
        buildValueBlock(text.first, {0, false, {}, plain});
        widest = std::max(widest, textBlockInk(text.first).width());
    }
    return widest;
}
