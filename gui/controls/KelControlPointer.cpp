// Presses, modifier clicks, drags, the wheel and taps of KelControl.
#include "KelControl.h"

#include "ParameterTable.h"

#include <cmath>
#include <utility>

namespace
{
constexpr int64_t wheelPauseMs = 151;    // a pause this long starts a new wheel movement
constexpr int hqModeIndex = 19;          // keeps double-click learning while MIDI learn is armed
constexpr int choiceWheelKind = 13;

int64_t eventMs(const juce::MouseEvent& event) { return event.eventTime.toMilliseconds(); }
} // namespace

void KelControl::mouseDown(const juce::MouseEvent& event) { handlePress(event); }

// True tells the kind not to start a drag. The start value is taken before the modifier click,
// which may change the parameter.
bool KelControl::openPress(const juce::MouseEvent& event)
{
    if (handlePress(event))
        return true;
    mDragStartValue = mValue.load();
    return handleModifierClick(keyModifiersOf(event.mods.getRawFlags()));
}

// Where this returns true, mMouseIsDown has not been set, so the matching mouseUp does nothing and
// no press gesture is left to close.
bool KelControl::handlePress(const juce::MouseEvent& event)
{
    // mouseUp passes this time to registerTap, so taps are measured from press to press however
    // long the button is held.
    mMouseDownTime = eventMs(event);
    mouseInside = false;
    clearTooltip();
    // Where a click taps, two quick taps look like a double-click and would otherwise reset the
    // value being tapped in.
    const bool resetAllowed = !mTraits.discrete && !(mTapOptions.enabled && mTapOptions.onClick);
    const auto current = settings();

    // The right button opens the parameter's menu in the editor; Ctrl-click is the fine click.
    if (event.mods.isPopupMenu())
    {
        // A press that began on a child is consumed but not forwarded; the parent receives the
        // event in its own coordinates.
        if (event.originalComponent == this)
            if (juce::Component* parent = getParentComponent())
                parent->mouseDown(event.getEventRelativeTo(parent));
        return true;
    }

    if (event.getNumberOfClicks() == 2)
    {
        if (current->doubleClickKeyEntry == 1 && !(current->midiLearnArmed && mParameterIndex == hqModeIndex))
        {
            grabKeyboardFocus();
            return true;
        }
        if (resetAllowed && !current->midiLearnArmed)
        {
            // The press is not marked as down yet, so this reset opens and closes its own gesture
            // here rather than leaving it to mouseUp.
            mParameter->beginGesture(juce::KelAudioParameter::pointerGesture);
            juce::ParameterGestureGuard guard(*mParameter, juce::KelAudioParameter::pointerGesture);
            setParameterValue(getDefaultNormalised());
            return true;
        }
    }

    if (current->midiLearnArmed)
        return true;

    // With double-click entry a single click must not leave the keyboard elsewhere in limbo:
    // unless this control already has the focus, it goes to the editor.
    if (current->doubleClickKeyEntry == 1 && !hasKeyboardFocus(false))
        moveFocusToEditor();

    // The press's gesture reaches the host with its first value (setParameterValue):
    // a click that changes nothing, such as a double-click's first, tells it nothing.
    mMouseIsDown = true;
    mDragStarted = false;
    mDragModifiers = int32_t(keyModifiersOf(event.mods.getRawFlags()));
    mWheelAccumulator = {};
    return false;
}

void KelControl::mouseUp(const juce::MouseEvent& event)
{
    if (!mMouseIsDown)
        return;
    // A tap needs a click without a drag. Alt is left out because an Alt-click resets or negates
    // the value.
    if (mTapOptions.onClick && mTap && !event.mouseWasDraggedSinceMouseDown() && !event.mods.isAltDown())
        registerTap(2, mMouseDownTime);
    mMouseIsDown = false;
    mDragStarted = false;
    mWheelAccumulator = {};
    mDragAnchor.reset();
    mDragStartValue.reset();
    mDragModifiers.reset();
    // The gesture is ended only if this press set a value; the flag is cleared in the same step,
    // so it cannot be ended twice.
    if (std::exchange(mPressGestureOpen, false))
        endGesture(juce::KelAudioParameter::pointerGesture);
}

// True means the drag must not apply this event. Holding Alt alone pauses the drag without moving
// its anchor.
bool KelControl::rebaseDrag(int modifiers, bool dragActive, juce::Point<int> rebasePoint)
{
    if (!mMouseIsDown || !dragActive || modifiers == juce::ModifierKeys::altModifier)
        return true;
    if (modifiers == mDragModifiers.get())
    {
        mDragStarted = true;
        return false;
    }
    mDragStarted = true;
    mDragModifiers = int32_t(modifiers);
    // When the modifiers change in mid-drag, anchor and start value move to the present ones, so
    // switching between coarse and fine causes no jump. If the value is 0.6 at x = 150, a
    // horizontal control goes on from (150, 0) and 0.6.
    mDragAnchor = mTraits.horizontal ? juce::Point<int>(rebasePoint.x, 0) : juce::Point<int>(0, rebasePoint.y);
    mDragStartValue = mValue.load();
    return true;
}

bool KelControl::handleModifierClick(int modifiers)
{
    const int shiftAlt = juce::ModifierKeys::shiftModifier | juce::ModifierKeys::altModifier;
    const bool alt = (modifiers & juce::ModifierKeys::altModifier) != 0;
    // A bipolar control tells the two clicks apart by exact modifiers: Shift+Alt turns 12 into
    // -12, Alt alone resets. For the others any combination containing Alt resets.
    if (mTraits.bipolar && modifiers == shiftAlt)
    {
        const float negated = -getPlainValue();
        withGesture(juce::KelAudioParameter::pointerGesture, [&] { setPlainValue(false, negated); });
        return true;
    }
    if (mTraits.bipolar ? modifiers == juce::ModifierKeys::altModifier : alt)
    {
        withGesture(juce::KelAudioParameter::pointerGesture, [&] { setParameterValue(getDefaultNormalised()); });
        return true;
    }
    return false;
}

void KelControl::mouseWheelMove(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    if (!wheelEnabled() || midiLearnArmed())
        return;
    if (!hasKeyboardFocus(false) && getMouseClickGrabsKeyboardFocus() && isShowing())
        grabKeyboardFocus();

    const int64_t time = eventMs(event);
    const int64_t gap = time - mLastWheelTime;
    // A second event with the same timestamp is dropped, and so is the wheel during a press, where
    // it would fight the drag.
    if (gap == 0 || mMouseIsDown)
        return;
    // Leftover movement too small for a step must not count towards a later, separate one.
    if (gap >= wheelPauseMs)
        mWheelAccumulator = {};
    mLastWheelTime = time;

    // Undoing the system's reversed scrolling first gives invertWheel the same meaning under
    // either setting.
    juce::Point<float> d(wheel.deltaX, wheel.isReversed ? -wheel.deltaY : wheel.deltaY);
    if (mOptions.invertWheel)
        d.y = -d.y;
    mWheelModifiers = keyModifiersOf(event.mods.getRawFlags());
    const StepClass c = stepClassFor(mWheelModifiers);
    // The factors combine: a delta of 0.2 that is both fine and inertial becomes 0.025.
    d *= (c == StepClass::fine ? 0.25f : 1.0f) * (wheel.isInertial ? 0.5f : 1.0f);

    if (wheel.isSmooth)
        wheelSmooth(time, d, c, mValue.load());
    else
        wheelNotched(time, d, c);
}

void KelControl::wheelStep(bool up, int modifiers, int64_t time)
{
    if (up)
        incrementValue(modifiers);
    else
        decrementValue(modifiers);
    mLastWheelStepTime = time;
}

void KelControl::wheelSmooth(int64_t time, juce::Point<float> d, StepClass c, float startValue)
{
    // Small deltas add up until they reach the threshold: 0.002 counts as 0.256, so two such
    // events pass 0.5. No gesture opens before that, and the host hears nothing of the smaller
    // movements.
    mWheelAccumulator += d * 128.0f;
    const float a = std::abs(mWheelAccumulator.x) > std::abs(mWheelAccumulator.y) ? mWheelAccumulator.x
                                                                                   : mWheelAccumulator.y;
    const bool choiceWheel = mTraits.controlKind == choiceWheelKind;
    const float threshold = choiceWheel ? 3.0f : 0.5f;
    if (std::abs(a) < threshold)
        return;

    withGesture(juce::KelAudioParameter::pointerGesture, [&] {
        const float current = mValue.load();
        bool step = false;
        if (choiceWheel)
        {
            if (std::isnan(current))
            {
                mWheelAccumulator = {};
                return;
            }
            // Choices move at most one step per 151 ms, however fast the wheel turns.
            step = time - mLastWheelStepTime >= wheelPauseMs;
        }
        else
        {
            // If the movement yields a new value through the drag rule, it is spent. If it is too
            // small for that, one plain step follows, so a slow wheel still moves the control.
            if (applyDragDelta(c, current, {a, -a}) != current)
            {
                mWheelAccumulator = {};
                return;
            }
            step = true;
        }
        if (step)
        {
            wheelStep(a >= threshold, mWheelModifiers, time);
            mWheelAccumulator = {};
        }
        // Movement pushing past an end of the range is discarded, so turning back takes effect
        // without first working it off.
        if ((a > 0 && startValue >= 1.0f) || (a < 0 && startValue <= 0.0f))
            mWheelAccumulator = {};
    });
}

void KelControl::wheelNotched(int64_t time, juce::Point<float> d, StepClass c)
{
    const juce::Point<float> r = d * 25.6f;
    const float a = std::abs(r.x) > std::abs(r.y) ? -r.x : r.y;
    // A zero movement leaves before any gesture is opened.
    if (a == 0.0f)
    {
        mWheelAccumulator = {};
        return;
    }
    withGesture(juce::KelAudioParameter::pointerGesture, [&] {
        const float current = mValue.load();
        // Each notch is judged alone, with no threshold: a choice steps unless its value is NaN or
        // the last step is under 151 ms old; other kinds step only when the drag rule left the
        // value unchanged.
        const bool step = mTraits.controlKind == choiceWheelKind
                              ? !std::isnan(current) && time - mLastWheelStepTime >= wheelPauseMs
                              : applyDragDelta(c, current, {a, -a}) == current;
        if (step)
            wheelStep(a > 0, mWheelModifiers, time);
    });
    mWheelAccumulator = {};
}

void KelControl::registerTap(int source, int64_t timeMs)
{
    if (!mTap)
        return;
    TapState& tap = *mTap;
    const double t = double(timeMs) * 0.001;
    // The first tap, or one from the other source, only starts a series; a value needs a second
    // tap.
    if (source != tap.source || !tap.started)
    {
        tap.source = source;
        tap.started = true;
        tap.firstTapTime = tap.lastTapTime = t;
        tap.hasSmoothed = false;
        return;
    }
    double interval = t - tap.lastTapTime;
    tap.lastTapTime = t;
    // A pause over maxInterval, or no time passing at all, makes this tap the first of a new
    // series.
    if (!(interval > 0.0 && interval <= tap.maxInterval))
    {
        tap.firstTapTime = t;
        tap.hasSmoothed = false;
        return;
    }
    if (tap.hasSmoothed)
    {
        // The longer the series, up to 4 s, the more the earlier average counts. Taps at 0, 0.5
        // and 1.1 s give a new interval of 0.6, a weight of about 0.58 and a result of about 0.54.
        const double w = std::exp(-1.2039728043259357 * tap.smoothedInterval / std::min(t - tap.firstTapTime, 4.0));
        interval += (tap.smoothedInterval - interval) * w;
    }
    tap.smoothedInterval = interval;
    tap.hasSmoothed = true;

    float value = 0;
    // Types 5 and 6 rise with faster taps, type 8 with slower ones: at a tapScale of 60, an
    // interval of 0.5 gives 120 or 30. Other types set nothing and show no flash.
    if (mTraits.unitType == 5 || mTraits.unitType == 6)
        value = float(mTraits.tapScale / interval);
    else if (mTraits.unitType == 8)
        value = float(interval * mTraits.tapScale);
    else
        return;
    startAnimation(Painter::tapAnimation);
    // mouseUp calls this while the press still counts as down; the keyboard source makes
    // withGesture open a gesture of its own for mouse taps too.
    withGesture(juce::KelAudioParameter::keyboardGesture, [&] { setPlainValue(false, value); });
}
