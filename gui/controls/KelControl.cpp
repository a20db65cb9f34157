/*
 * Connects one parameter to its on-screen control. Setters compare against the painter's staging
 * data or the shown value, change it, push it and flag or animate what changed; refresh later
 * turns those flags into painter data and marks the scaffold dirty. User edits go the other way,
 * through setParameterValue to the parameter and its listeners, and setNormalisedValue is what
 * changes the shown value. Construction does not finish the setup: the concrete class must still
 * update its state and force a first refresh, as KelBlankControl does.
 */
#include "KelControl.h"

#include "ParameterConversions.h"
#include "ParameterTable.h"
#include "ValueSteps.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace
{
constexpr float tapFlashMs = 90.0f;
constexpr int unitHz = 5, unitPeriodHz = 6, unitTime = 8;

// Ratio between the parameter's range end and its tap factor, used to size the longest tap
// interval. A tap factor of 60 over a minimum of 20 gives 3; for kind 8 a maximum of 2000 over a
// factor of 1000 gives 2. The zero tests keep the divisions valid, and other cases get 5.
double tapRangeFactor(const ControlTraits& traits)
{
    const ParameterSpec& spec = parameterSpec(traits.index);
    if ((traits.unitType == unitHz || traits.unitType == unitPeriodHz) && spec.minValue != 0.0f)
        return traits.tapScale / spec.minValue;
    if (traits.unitType == unitTime && traits.tapScale != 0.0f)
        return spec.maxValue / traits.tapScale;
    return 5.0;
}
} // namespace

int keyModifiersOf(int modifierFlags)
{
    return modifierFlags & ~(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::rightButtonModifier
                             | juce::ModifierKeys::middleButtonModifier);
}

KelControlOptions draggedValueOptions(unsigned index)
{
    const ControlTraits traits = controlTraits(int(index));
    return {entryModeFor(traits), false, true, false, traits.tapScale != 0.0f};
}

KelControlTapOptions tapOptionsFor(unsigned index)
{
    const ControlTraits traits = controlTraits(int(index));
    const bool tap = traits.tapScale != 0.0f;
    // The second option needs a tap factor as well as a control kind other than 0.
    return {tap, tap && traits.controlKind != 0};
}

KelControl::KelControl(juce::KelAudioParameter* parameter, unsigned index, Options options, TapOptions tapOptions)
    : KelControl(parameter, controlTraits(int(std::min(index, unsigned(numControlParameters)))), options, tapOptions)
{
}

KelControl::KelControl(juce::KelAudioParameter* parameter, const ControlTraits& traits, Options options,
                       TapOptions tapOptions)
    : mParameter(parameter),
      mParameterIndex(unsigned(traits.index)),
      mOptions(options),
      mTapOptions(tapOptions),
      mTraits(traits)
{
    focusData->focusId = int32_t(mParameterIndex);
    mValue = mParameter->getValue();
    for (const auto& [controller, enabled] : anyOfControllers(mTraits))
        mControllers[controller] = enabled;
    if (mTapOptions.enabled)
    {
        mTap = std::make_unique<TapState>();
        // A factor of 2 gives 2.4, while the fallback factor 5 would give 6 and is capped at 5.
        mTap->maxInterval = std::min(1.2 * tapRangeFactor(mTraits), 5.0);
    }
    addKeyListener(this);
    swallowRepeats = mOptions.swallowKeyRepeats;
    storedTooltip = mTraits.name;

    mPainter = std::make_shared<Painter>(mTraits, mValue.load());
    setPainter(mPainter);
    mPainter->animation(Painter::tapAnimation).setTimeConstant(tapFlashMs);
    setWantsKeyboardFocus(true);
    mPainter->contentChanged = true;
    mTextDirty = true;
}

KelControl::~KelControl() { removeKeyListener(this); }

std::shared_ptr<const ControlSettings> KelControl::settings() const
{
    // Created once and shared by controls that have no holder yet, so callers never get null.
    static const auto defaults = std::make_shared<const ControlSettings>();
    return mSettings ? mSettings->current() : defaults;
}

void KelControl::replacePainter(std::shared_ptr<Painter> painter)
{
    // Read from the old painter before it is replaced. This is the one setting carried over here;
    // the new painter's staging data must already be right.
    painter->animation(Painter::tapAnimation).setTimeConstant(mPainter->animation(Painter::tapAnimation).timeConstantMs);
    mPainter = std::move(painter);
    setPainter(mPainter);
    mPainter->contentChanged = true;
}

void KelControl::settleNewKind()
{
    // The state and value must be current before the forced refresh builds the first picture from
    // them.
    updateMouseCursor();
    updateParameterState();
    valueChanged();
    refresh(true);
}

// --- state from the parameter and the editor

void KelControl::updateParameterState()
{
    const bool active = mParameter->mEditable.load() && mParameter->mEnabled.load();
    mParameterActive = active;
    setEnabled(active);
    // The exchange returns the previous switch-off, so the disabled state is worked out again only
    // when this parameter's own flag flips.
    if (mSwitchedOff[mParameterIndex].exchange(!active) != !active)
        updateDisabledState();
    const bool lockAllowed = mParameterIndex != 0 && !mTraits.momentary;
    if (lockAllowed != mPainter->staging.lockAllowed)
    {
        mPainter->staging.lockAllowed = lockAllowed;
        mPainter->push();
        mNeedsRefresh = true;
    }
}

void KelControl::updateDisabledState()
{
    // The flags are atomics and are loaded one by one into plain copies, which lets
    // isControlDisabled work on values that hold still.
    std::array<bool, numControlParameters> switchedOff{};
    for (size_t i = 0; i < switchedOff.size(); ++i)
        switchedOff[i] = mSwitchedOff[i].load();
    std::map<unsigned, bool> controllers;
    for (const auto& [index, enabled] : mControllers)
        controllers[index] = enabled.load();
    const bool disabled = isControlDisabled(mTraits, switchedOff, controllers);
    // Starts the fade only on a real change; repeating the same state would otherwise restart it.
    if (mDisabled.exchange(disabled) != disabled)
    {
        startAnimation(Painter::disabledAnimation);
        // The fade record does not animate, so a control the render thread
        // repaints every frame (a hover fading) can see it end before the next
        // refresh looks at it: the flag makes that refresh take the new fade.
        mNeedsRefresh = true;
    }
}

bool KelControl::setNormalisedValue(float value)
{
    const float shown = mValue.load();
    // NaN compares unequal even to itself, so it counts as a change each time.
    if (value == shown && !std::isnan(value))
        return false;
    // Stored before valueChanged runs, so code reached from there that calls getPlainValue sees
    // the new value.
    mValue = value;
    mPainter->staging.value = value;
    mPainter->push();
    startAnimation(Painter::valueAnimation);
    valueChanged();
    mPainter->contentChanged = true;
    mTextDirty = true;
    return true;
}

void KelControl::setLocked(bool locked)
{
    // The same two exceptions as lockAllowed in updateParameterState: parameter 0 and momentary
    // controls take no lock.
    if (mParameterIndex == 0 || mTraits.momentary || locked == mPainter->staging.locked)
        return;
    mPainter->staging.locked = locked;
    mPainter->push();
    mNeedsRefresh = true;
}

void KelControl::setAccentHidden(bool hidden)
{
    if (hidden == mPainter->staging.accentHidden)
        return;
    mPainter->staging.accentHidden = hidden;
    mPainter->push();
    startAnimation(Painter::accentAnimation);
}

void KelControl::setLanguage(int32_t language, int32_t theme, bool hoverMarkers)
{
    Painter::Data& data = mPainter->staging;
    data.language = language;
    data.theme = theme;
    data.hoverMarkers = hoverMarkers;
    // mouseExit does nothing to the hover flag while markers are off, so a flag left set here
    // would stay on after the pointer leaves.
    if (!hoverMarkers)
        data.hovered = false;
    mPainter->push();
    markTextDirty();
}

bool KelControl::refresh(bool force)
{
    // Returns before the request flag is taken, so a change made while hidden is still pending
    // when the control shows again.
    if (!showsInItsWindow() && !force)
        return false;
    // Taken before the work starts, so a request arriving during this refresh is kept for the next
    // one.
    const bool flagged = mNeedsRefresh.exchange(false);
    ControlAnimation& fadeAnimation = mPainter->animation(Painter::disabledAnimation);
    if (force || flagged || fadeAnimation.active.load())
    {
        Painter::Data& data = mPainter->staging;
        const float target = mDisabled.load() ? 1.0f : 0.0f;
        // Moves from the old fade towards the target, with the coefficient as the share of
        // distance left: from 0 to 1 with coefficient 0.25 gives 0.75. A finished or inactive
        // animation lands exactly on the target.
        data.fade = fadeAnimation.active.load() && fadeAnimation.progress.load() != 1.0f
                        ? target + fadeAnimation.coefficient.load() * (data.fade - target)
                        : target;
        const uint32_t accent = accentArgb(mTraits, data.theme);
        focusData->colour[0] = float(accent >> 16 & 0xff) / 255.0f;
        focusData->colour[1] = float(accent >> 8 & 0xff) / 255.0f;
        focusData->colour[2] = float(accent & 0xff) / 255.0f;
        focusData->colour[3] = 1.0f;
        mPainter->push();
    }
    if (mPainter->animation(Painter::accentAnimation).active.load())
    {
        // The text colour can depend on the accent, so the text is rebuilt for as long as the
        // accent fades.
        mPainter->contentChanged = true;
        mTextDirty = true;
    }

    bool typing = false;
    // A typed choice number is committed by this poll once no key has come for the delay, which
    // leaves time for a second digit.
    if (mOptions.entryMode == EntryMode::choice && mAutoCommitPending
        && steadyNowNs() - mLastTypedTimeNs > choiceCommitDelayNs)
    {
        commitTypedEntry();
        mAutoCommitPending = false;
    }
    else if (mOptions.entryMode != EntryMode::none && mOptions.entryMode != EntryMode::choice)
    {
        // Pending text keeps refreshes coming although nothing else changes, which the blinking
        // caret needs.
        typing = mTypedText.isNotEmpty();
    }

    bool animating = false;
    for (auto& record : mPainter->animations)
        animating = animating || static_cast<ControlAnimation&>(*record).active.load();
    if (!force && !flagged && !typing && !animating)
        return false;

    updatePainterData();
    scaffold->markDirty();
    for (auto& record : mPainter->animations)
    {
        auto& animation = static_cast<ControlAnimation&>(*record);
        // The exchange takes the flag, so each end of an animation is signalled once.
        if (animation.finished.exchange(false))
            animation.finishedSignal.emit();
        animation.jump = false;
        animation.restart = false;
    }
    return true;
}

// --- visibility, hit test, focus, hover

void KelControl::setVisible(bool shouldBeVisible)
{
    mRequestedVisible = shouldBeVisible;
    juce::Component::setVisible(shouldBeVisible);
}

bool KelControl::hitTest(int x, int y)
{
    // Edges count as inside, and rectangles without area are skipped because they would otherwise
    // still catch a point. Returning false lets JUCE offer the click to what lies behind.
    for (const RectSpec& r : mTraits.excludedHitRects)
        if (r.width > 0 && r.height > 0 && float(x) >= r.x && float(y) >= r.y && float(x) <= r.x + r.width
            && float(y) <= r.y + r.height)
            return false;
    return juce::Component::hitTest(x, y);
}

void KelControl::focusGained(FocusChangeType cause)
{
    if (cause == focusChangedByMouseClick)
        mFocusClickTime = juce::Time::currentTimeMillis();
    dropHeldKeys();
    mNeedsRefresh = true;
}

void KelControl::focusLost(FocusChangeType)
{
    if (mTap)
    {
        // Losing focus clears the tap history, but the longest interval comes from the traits and
        // is worked out only in the constructor, so it must survive the reset.
        const double maxInterval = mTap->maxInterval;
        *mTap = TapState{};
        mTap->maxInterval = maxInterval;
    }
    cancelTypedEntry();
    releaseAllKeys();
    // Checked after the keys are released: a keyboard gesture still open at this point is closed,
    // so it does not stay open at the parameter.
    if (mParameter->mGestureCounts.at(juce::KelAudioParameter::keyboardGesture) > 0)
        endGesture(juce::KelAudioParameter::keyboardGesture);
    mNeedsRefresh = true;
}

void KelControl::mouseEnter(const juce::MouseEvent&)
{
    if (mPainter->staging.hoverMarkers)
    {
        mPainter->staging.hovered = true;
        mPainter->push();
        startAnimation(Painter::hoverAnimation);
    }
    mouseInside = true;
}

void KelControl::mouseExit(const juce::MouseEvent&)
{
    if (mPainter->staging.hoverMarkers)
    {
        mPainter->staging.hovered = false;
        mPainter->push();
        startAnimation(Painter::hoverAnimation);
    }
    clearTooltip();
    mouseInside = false;
}

void KelControl::resetHover()
{
    // Unlike mouseExit this ignores the marker setting and animates only if the hover was on, so
    // it can be called at any time without an event.
    if (mPainter->staging.hovered)
    {
        mPainter->staging.hovered = false;
        mPainter->push();
        startAnimation(Painter::hoverAnimation);
    }
    clearTooltip();
    mouseInside = false;
}

void KelControl::mouseMove(const juce::MouseEvent& event)
{
    if (containsValuePoint(event.position) && tooltipsEnabled())
    {
        // mouseMove repeats while the pointer rests on the value, so the tooltip is requested only
        // if it is not up yet and the pointer has entered.
        if (!tooltipShown && mouseInside)
            showTooltip();
    }
    else
    {
        clearTooltip();
    }
}

bool KelControl::containsValuePoint(juce::Point<float> p) const
{
    const RectSpec& a = mTraits.valueArea;
    // Left and top edges are inside, right and bottom ones are not: an area at 10 with width 40
    // takes x from 10 to just under 50.
    return p.x >= a.x && p.y >= a.y && p.x < a.x + a.width && p.y < a.y + a.height;
}

// --- values

float KelControl::getPlainValue() const
{
    // Converting back from the normalised value can leave a small rounding error, which the fine
    // snap removes.
    return snapToStep(int(mParameterIndex), StepClass::fine, normalisedToPlain(int(mParameterIndex), mValue.load()));
}

float KelControl::nextValueUp(StepClass stepClass, float plain) const
{
    // The leading colons reach the free function; the member of the same name would hide it.
    return ::nextValueUp(int(mParameterIndex), stepClass, plain, mOptions.wrapAround);
}

float KelControl::nextValueDown(StepClass stepClass, float plain) const
{
    return ::nextValueDown(int(mParameterIndex), stepClass, plain, mOptions.wrapAround);
}

void KelControl::setParameterValue(float normalised)
{
    // The gesture opens at the first change and not at the press, so a click that changes nothing
    // opens none. The flag keeps later changes of the same press in that one gesture.
    if (mOptions.gestureOnPress && mMouseIsDown && !mPressGestureOpen)
    {
        beginGesture(juce::KelAudioParameter::pointerGesture);
        mPressGestureOpen = true;
    }
    mParameter->setValue(normalised);
    mParameter->sendValueChangedMessageToListeners(normalised);
}

void KelControl::setPlainValue(bool refreshAfter, float plain)
{
    const int index = int(mParameterIndex);
    // Snapped in plain units first, so a typed or computed value lands on the fine grid before it
    // is normalised.
    setParameterValue(plainToNormalised(index, snapToStep(index, StepClass::fine, plain)));
    if (refreshAfter)
        markTextDirty();
}

float KelControl::getDefaultNormalised() const
{
    return plainToNormalised(int(mParameterIndex), parameterSpec(int(mParameterIndex)).defaultValue);
}

StepClass KelControl::stepClassFor(int modifiers) const { return ::stepClassFor(modifiers, granularity() == 1); }

namespace
{
// Enough to pass every value of the largest choice list twice.
constexpr int maxDiscreteSkips = 64;
} // namespace

// Steps up and returns the plain value reached. A discrete control passes over refused values:
// from 1 with 2 refused it lands on 3, and if 3 is the maximum and refused too, it stays at 1 and
// writes nothing.
float KelControl::incrementValue(int modifiers)
{
    cancelTypedEntry();
    const StepClass c = stepClassFor(modifiers);
    const float x = getPlainValue();
    float v = nextValueUp(c, x);
    if (mTraits.discrete)
    {
        const float maximum = parameterSpec(int(mParameterIndex)).maxValue;
        for (int i = 0; !mParameter->isValueAllowed(v) || !isValueAllowed(c, x, v); ++i)
        {
            // Without wrap-around the maximum ends the search. With it there is no end to reach,
            // so the skip limit stops a list in which each candidate is refused.
            if ((!mOptions.wrapAround && v >= maximum) || i == maxDiscreteSkips)
                return x;
            v = nextValueUp(c, v);
        }
    }
    setPlainValue(false, v);
    return v;
}

float KelControl::decrementValue(int modifiers)
{
    cancelTypedEntry();
    const StepClass c = stepClassFor(modifiers);
    const float x = getPlainValue();
    float v = nextValueDown(c, x);
    if (mTraits.discrete)
    {
        const float minimum = parameterSpec(int(mParameterIndex)).minValue;
        for (int i = 0; !mParameter->isValueAllowed(v) || !isValueAllowed(c, x, v); ++i)
        {
            // The mirror of incrementValue: the minimum ends the search, and the parameter keeps
            // its value.
            if ((!mOptions.wrapAround && v <= minimum) || i == maxDiscreteSkips)
                return x;
            v = nextValueDown(c, v);
        }
    }
    setPlainValue(false, v);
    return v;
}

// The delta is the whole distance from where startValue was taken, not the step since the last
// event. With a width of 200, moving 50 right from 0.5 gives 0.75.
float KelControl::applyDragDelta(StepClass stepClass, float startValue, juce::Point<float> delta)
{
    // An inverted control is mirrored, moved and mirrored back: 0.25 becomes 0.75, a move of 0.1
    // makes 0.85, and the result is 0.15.
    float v = mTraits.inverted ? 1.0f - startValue : startValue;
    const RectSpec& area = mTraits.valueArea;
    // Screen y grows downwards, so dragging up must raise the value.
    v = mTraits.horizontal ? v + delta.x / area.width : v - delta.y / area.height;
    // The negated comparisons also catch NaN, as from a zero distance over an area of zero size,
    // and turn it into 0.
    v = !(v > 0.0f) ? 0.0f : !(v < 1.0f) ? 1.0f : v;
    if (mTraits.inverted)
        v = 1.0f - v;
    const float q = quantiseNormalised(int(mParameterIndex), stepClass, v);
    setParameterValue(q);
    return q;
}

void KelControl::markTextDirty()
{
    mPainter->contentChanged = true;
    mTextDirty = true;
    mNeedsRefresh = true;
}

int64_t KelControl::steadyNowNs() const
{
    // The steady clock ignores changes to the system time. Its values suit differences only and
    // cannot be compared with mFocusClickTime, which is wall-clock milliseconds.
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

KelBlankControl::KelBlankControl(juce::KelAudioParameter* parameter, unsigned index)
    : KelControl(parameter, index, Options{EntryMode::none, false, true, false, false})
{
    // Done here and not in the base constructor, where a virtual call would not yet reach the
    // derived class.
    updateMouseCursor();
    updateParameterState();
    valueChanged();
    refresh(true);
}
