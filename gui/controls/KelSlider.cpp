// Input, thumb placement and glide of KelSlider; its drawing is in KelSliderPainter.cpp.
#include "KelSlider.h"

#include "ParameterConversions.h"
#include "ParameterSteps.h"
#include "ParameterTable.h"
#include "ValueSteps.h"

#include <algorithm>
#include <cmath>

namespace
{
// Time constants for the thumb's glide: the shorter one keeps it closer to the pointer during a
// drag.
constexpr float dragGlideMs = 50.0f, glideMs = 100.0f;
constexpr int bracketShape = 3;


// Both sides take the values row by row, so the order carries over directly. The perspective row
// is dropped, which limits this to affine matrices.
juce::AffineTransform toJuce(const SkMatrix& m)
{
    return {m.getScaleX(), m.getSkewX(), m.getTranslateX(), m.getSkewY(), m.getScaleY(), m.getTranslateY()};
}

// Rounds to the nearest integer with halves toward zero.
float roundHalfTowardZero(float x) { return x >= 0 ? std::ceil(x - 0.5f) : std::floor(x + 0.5f); }
} // namespace

KelSlider::KelSlider(juce::KelAudioParameter* parameter, unsigned index, int role, unsigned thumbWidth)
    : KelSlider(parameter, controlTraits(int(std::min(index, unsigned(numControlParameters)))), role, thumbWidth)
{
}

// The initialisers depend on each other in member order: mTrack needs the base's mTraits, mThumb
// takes its size from mTrack, and mTarget copies mThumb. Reordering the declarations in the class
// would read unset members.
KelSlider::KelSlider(juce::KelAudioParameter* parameter, const ControlTraits& traits, int role, unsigned thumbWidth)
    : KelControl(parameter, traits, draggedValueOptions(unsigned(traits.index)), tapOptionsFor(unsigned(traits.index))),
      mTrack(SliderTrack::make(mTraits, role, float(thumbWidth), parameterSpec(traits.index).cornerRadius)),
      mThumb(SkRect::MakeWH(mTrack.thumbWidth, mTrack.thumbHeight)),
      mTarget(mThumb)
{
    if (role == SliderTrack::lowerHandle || role == SliderTrack::upperHandle)
        focusData->margin = 2.5f;
    // Tested after the role, so a style's own margin replaces the 2.5 of a range handle.
    if (mTraits.visualStyle == edgeLineStyle)
        focusData->margin = 1.0f;
    else if (mTraits.visualStyle == popUpStyle)
        focusData->margin = 2.0f;

    mSliderPainter = std::make_shared<ControlPainter>(mTraits, mValue.load(), mTrack);
    // The painter's rectangle starts empty; this gives it the thumb's size before the first
    // updatePainterData.
    mSliderPainter->thumb.store(mThumb);
    // The outlined style fills its thumb in a palette colour.
    mSliderPainter->scaffold = scaffold.get();
    replacePainter(mSliderPainter);
    settleNewKind();
}

void KelSlider::resized()
{
    // The painter cannot ask the component for its height, so it gets a copy here.
    // getThumbTransform uses the live height, and the two must agree for hits to land on the drawn
    // thumb.
    mSliderPainter->componentHeight = float(getHeight());
    markTextDirty();
}

SkMatrix KelSlider::getThumbTransform(bool withSkew) const
{
    return mTrack.thumbTransform(mThumb, float(getHeight()), withSkew);
}

juce::Point<float> KelSlider::getThumbCentreInParent() const
{
    SkRect box;
    getThumbTransform(false).mapRect(&box, mThumb);
    return juce::Point<float>(box.centerX(), box.centerY()) + getPosition().toFloat();
}

juce::Point<float> KelSlider::thumbCentreOnAxis() const
{
    return mTrack.horizontal ? juce::Point<float>(mThumb.centerX(), 0) : juce::Point<float>(0, mThumb.centerY());
}

// Uses the same tilt and corner radius as the painter, so the ends of a slanted thumb count and
// the empty corners of its bounding box do not.
bool KelSlider::containsValuePoint(juce::Point<float> point) const
{
    juce::Path thumb;
    thumb.addRoundedRectangle(mThumb.x(), mThumb.y(), mThumb.width(), mThumb.height(), mTrack.cornerRadius);
    thumb.applyTransform(toJuce(getThumbTransform(true)));
    return thumb.contains(point, 1.0f);
}

bool KelSlider::hitTest(int x, int y)
{
    if (mTrack.role == SliderTrack::standAlone)
        return KelControl::hitTest(x, y);
    // All four edges count as excluded. Entries without a positive width and height are skipped,
    // since a zero-sized one would still block a single point.
    for (const RectSpec& r : mTraits.excludedHitRects)
        if (r.width > 0 && r.height > 0 && float(x) >= r.x && float(y) >= r.y && float(x) <= r.x + r.width
            && float(y) <= r.y + r.height)
            return false;
    bool interceptsSelf = true, interceptsChildren = true;
    getInterceptsMouseClicks(interceptsSelf, interceptsChildren);
    if (!interceptsSelf)
        return interceptsChildren && juce::Component::hitTest(x, y);
    const RectSpec& a = mTraits.valueArea;
    const float centreLine = a.y + a.height / 2;
    if (x < 0 || x >= getWidth())
        return false;
    // The two handles of a range split the value area at its centre line, each giving up half of
    // roleGap. With the area at y 10, height 20 and a gap of 4, the centre is 20 and the lower
    // handle takes y below 18. The upper handle subtracts its own position: placed at y 20, it
    // takes local y from 2 on.
    if (mTrack.role == SliderTrack::lowerHandle)
        return y >= 0 && float(y) < centreLine - mTrack.roleGap / 2;
    return float(y) >= mTrack.roleGap / 2 + centreLine - float(getY()) && y < getHeight();
}

void KelSlider::mouseDown(const juce::MouseEvent& event)
{
    if (openPress(event))
        return;
    const int modifiers = keyModifiersOf(event.mods.getRawFlags());
    const bool growKeys = (modifiers & (juce::ModifierKeys::shiftModifier | juce::ModifierKeys::commandModifier)) != 0;
    if (mTraits.visualStyle == popUpStyle && growKeys)
        showPopUp();
    const juce::Point<int> position = event.getPosition();
    // A press on the thumb only records the anchor, so the value does not jump when the pointer is
    // off centre. A range handle treats a press that began on another component the same way.
    if (containsValuePoint(event.position) || (event.originalComponent != this && mTrack.role != SliderTrack::standAlone))
    {
        mDragAnchor = position;
        return;
    }

    const int index = int(mParameterIndex);
    // Command alone skips the label bands and goes on to the track click. Band edges are
    // exclusive: with a band from 40 to 60, a press at 50 sets its value, while one at 40 falls
    // through.
    if (modifiers != juce::ModifierKeys::commandModifier)
    {
        const float along = mTrack.horizontal ? event.position.x : event.position.y;
        for (const ScaleLabelSpec& band : parameterSpec(index).scaleLabels)
        {
            if (band.start < along && along < band.end)
            {
                setPlainValue(false, band.value);
                // The value is read back because mDragStartValue is normalised while band.value is
                // plain, and the drag must continue from what the parameter actually holds.
                mDragStartValue = mParameter->getValue();
                mDragAnchor = position;
                return;
            }
        }
    }

    // A track click: the thumb centre jumps under the pointer.
    mDragAnchor = position;
    const juce::Point<float> delta = event.position - thumbCentreOnAxis();
    if (delta.isOrigin())
        return;
    // With the thumb centre at 80 and a press at 120 on a horizontal track, the travel is 40. The
    // result becomes the drag's start value, so later travel, measured from the press, adds to the
    // jumped value instead of repeating the jump.
    mDragStartValue = applyDragDelta(stepClassFor(modifiers), mDragStartValue.get(), delta);
}

void KelSlider::mouseDrag(const juce::MouseEvent& event)
{
    const int modifiers = keyModifiersOf(event.mods.getRawFlags());
    // The anchor and start value are read only after this call, and a true result ends the event
    // here.
    if (rebaseDrag(modifiers, true, thumbCentreOnAxis().roundToInt()))
        return;
    const juce::Point<int> anchor = mDragAnchor.get();
    const bool growKeys = (modifiers & (juce::ModifierKeys::shiftModifier | juce::ModifierKeys::commandModifier)) != 0;
    if (mTraits.visualStyle == popUpStyle && !mPopUp && !mTyping && growKeys)
        showPopUp();
    const juce::Point<int> delta = event.getPosition() - anchor;
    const StepClass stepClass = stepClassFor(modifiers);
    if (stepClass != StepClass::fine)
    {
        // Each event applies the whole travel since the anchor to an unchanged start value, so
        // rounding errors do not build up over a long drag.
        applyDragDelta(stepClass, mDragStartValue.get(), delta.toFloat());
        return;
    }
    fineDrag(delta, event.getPosition());
}

// Turns travel into whole fine steps. The step's normalised size times the track length, doubled,
// gives the pixels per step, with a minimum of 1. If a step covers 0.01 of a 100 pixel track, that
// is 2 pixels: a travel of 5 gives 2.5, which rounds toward zero to 2 steps, and a travel of 1
// gives none.
void KelSlider::fineDrag(juce::Point<int> delta, juce::Point<int> position)
{
    // Upward travel is to the right or up the screen.
    const float travel = mTrack.horizontal ? float(delta.x) : -float(delta.y);
    if (travel == 0.0f)
        return;
    const int index = int(mParameterIndex);
    const float start = mDragStartValue.get();
    const float p = snapToStep(index, StepClass::fine, normalisedToPlain(index, start));
    const bool up = travel > 0;
    const float ratio = fineStepFrom(index, up, p).ratio.value();
    const float candidate = plainToNormalised(index, up ? p + ratio : p - ratio);
    const float length = mTrack.horizontal ? mTraits.valueArea.width : mTraits.valueArea.height;
    const float pixelsPerStep = std::max(1.0f, 2.0f * std::abs((candidate - start) * length));
    const float k = roundHalfTowardZero(travel / pixelsPerStep);
    if (k == 0.0f)
        return; // the travel accumulates against the unchanged anchor
    const float next = p + k * ratio;
    if (next == p)
        return;
    setPlainValue(false, next);
    // After a move, value and anchor are taken afresh together, so the next step size is computed
    // from the new value. Updating just one of them would count the same travel twice or lose it.
    mDragStartValue = mParameter->getValue();
    mDragAnchor = position;
}

void KelSlider::updatePainterData()
{
    const bool textRebuilt = mTextDirty.exchange(false) || mTypedText.isNotEmpty();
    if (textRebuilt)
    {
        // Must precede targetFor, which sizes the grown pop-up thumb from mTextSize.
        mTextSize = updateValueText();
        if (mTraits.visualStyle == popUpStyle)
        {
            const int index = int(mParameterIndex);
            const float plain = snapToStep(index, StepClass::fine, normalisedToPlain(index, mValue.load()));
            const juce::String tooltip =
                juce::String::fromUTF8(mTraits.name) + ": " + mParameter->getTextWithUnit(0, plain);
            if (tooltip != storedTooltip)
                storedTooltip = tooltip;
        }
    }

    ControlAnimation& glide = mPainter->animation(Painter::valueAnimation);
    // Outside a glide the old target stays valid, except that a pop-up thumb changes width with
    // its text.
    if (glide.active.load() || (mTraits.visualStyle == popUpStyle && textRebuilt))
        mTarget = targetFor(mValue.load());
    glide.setTimeConstant(mDragStarted ? dragGlideMs : glideMs);

    const bool gliding = glide.active.load() && glide.progress.load() < 1.0f;
    const float c = glide.coefficient.load();
    auto follow = [&](float current, float goal) {
        // Moves a fraction of the way: with c at 0.5, a current 10 and a goal of 30 give 20. Once
        // the glide has ended the goal is returned exactly, so no small remainder is left.
        return current != goal && gliding ? c * (current - goal) + goal : goal;
    };
    const float width = follow(mThumb.width(), mTarget.width());
    const float height = follow(mThumb.height(), mTarget.height());
    // Only the centre on the value axis glides; across it the thumb sits on its target.
    float cx = mTarget.centerX(), cy = mTarget.centerY();
    if (mTrack.horizontal)
        cx = follow(mThumb.centerX(), cx);
    else
        cy = follow(mThumb.centerY(), cy);
    // Rebuilt from the centre, so a thumb that changes size grows evenly to both sides.
    const SkRect moved = SkRect::MakeXYWH(cx - width / 2, cy - height / 2, width, height);
    const bool changed = moved != mThumb;
    mThumb = moved;
    mSliderPainter->thumb.store(mThumb);
    // Emitted after mThumb and the painter's copy are stored, so listeners that query the thumb
    // get its new place.
    if (changed)
        thumbMoved.emit();

    KelFocusRing::Data& ring = *focusData;
    ring.transform = toJuce(getThumbTransform(true));
    ring.x = mThumb.x();
    ring.y = mThumb.y() - (ring.shape == 1 || ring.shape == 3 ? 1.0f : 0.0f);
    ring.width = mThumb.width();
    ring.height = mThumb.height();
    ring.cornerRadius = mTrack.cornerRadius;
    uint32_t accent = accentArgb(mTraits, mPainter->staging.theme);
    if (mTraits.visualStyle == edgeLineStyle)
    {
        ring.shape = bracketShape;
        accent = valueTextColour(mTraits, mPainter->staging.theme, mPainter->staging.accentHidden);
    }
    // Splits the ARGB value into fractions: 0xff336699 gives 0.2, 0.4 and 0.6. The ring is opaque
    // whatever the accent's alpha.
    ring.colour[0] = float(accent >> 16 & 0xff) / 255.0f;
    ring.colour[1] = float(accent >> 8 & 0xff) / 255.0f;
    ring.colour[2] = float(accent & 0xff) / 255.0f;
    ring.colour[3] = 1.0f;
    ring.visible = true;
}

SkRect KelSlider::targetFor(float v) const
{
    float width = mTrack.thumbWidth, height = mTrack.thumbHeight;
    if (mTraits.visualStyle == popUpStyle && (mPopUp || mTyping))
    {
        // With a corner radius of 8 and text 30 wide and 12 high, the grown thumb is 40 wide and
        // 19 high, the minimum height.
        width = std::max(mTrack.cornerRadius + 2, 6.0f) + mTextSize.getWidth();
        height = std::max(mTextSize.getHeight() + 6, 19.0f);
    }
    SkRect target = mTrack.thumbAt(v, width, height);
    if (mTraits.visualStyle == popUpStyle && mTrack.horizontal)
    {
        // The grown thumb stays inside the control near the ends of the track.
        const RectSpec& a = mTraits.valueArea;
        const float margin = std::min(a.x, mTraits.bounds.width - (a.x + a.width));
        const float reach = focusData->margin + width / 2;
        // The shift is largest at the ends and zero in the middle. With a margin of 10 and a reach
        // of 22, the thumb moves 12 right at v = 0, 6 left at 0.75 and 12 left at 1.
        if (margin < reach)
            target.offset((v - 0.5f) * -2.0f * (reach - margin), 0);
    }
    return target;
}

// Showing or hiding the pop-up changes the thumb's size without changing its text, so the glide is
// started to have updatePainterData work out a new target. The jump flag is set first, so it is in
// place when the glide starts.
void KelSlider::restartGlideAtOnce()
{
    ControlAnimation& glide = mPainter->animation(Painter::valueAnimation);
    glide.jump = true;
    glide.start();
    mNeedsRefresh = true;
}

void KelSlider::showPopUp()
{
    mPopUp = true;
    mSliderPainter->showText = true;
    restartGlideAtOnce();
}

void KelSlider::hidePopUp()
{
    mPopUp = false;
    // Text being typed stays visible after the pop-up closes, matching targetFor, which keeps the
    // thumb large while mTyping is set.
    mSliderPainter->showText = mTyping;
    restartGlideAtOnce();
}

void KelSlider::mouseUp(const juce::MouseEvent& event)
{
    // With keyboard focus the pop-up outlasts the release, and focusLost closes it instead.
    if (mTraits.visualStyle == popUpStyle && mPopUp && doubleClickKeyEntry() == 1 && !hasKeyboardFocus(false))
        hidePopUp();
    KelControl::mouseUp(event);
}

void KelSlider::focusLost(FocusChangeType cause)
{
    if (mTraits.visualStyle == popUpStyle)
        hidePopUp();
    KelControl::focusLost(cause);
}

void KelSlider::arrowKeyDown(const HeldKey& held)
{
    // Opened before the base handles the key, so the grown thumb is already requested when the
    // value changes.
    if (mTraits.visualStyle == popUpStyle && hasKeyboardFocus(false))
        showPopUp();
    KelControl::arrowKeyDown(held);
}

void KelSlider::typedTextChanged(const juce::String& text)
{
    if (mTraits.visualStyle != popUpStyle)
        return;
    mTyping = text.isNotEmpty();
    // Clearing the typed text hides the value only if the pop-up is not holding it open.
    mSliderPainter->showText = mTyping || mPopUp;
}
