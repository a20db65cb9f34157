// The control base with real parameters: every user action reaches the host
// as one gesture holding its values; resets, modifier clicks, drags, the
// wheel, keys and typed entry set the values they should.
#include "ControlFixture.h"
#include "HostGestureSpy.h"
#include "ParameterConversions.h"
#include "ParameterIndex.h"
#include "TestControlKind.h"

#include <cmath>

using namespace ParameterIndex;
using juce::ModifierKeys;

namespace
{
// The tests drive one control at a time with made-up mouse, wheel and key input, then check the
// plain value the processor ends up with and the gestures a HostGestureSpy recorded for that
// parameter. In a recorded pattern "[" opens a gesture, "v" is a value and "]" closes it, so "[v]"
// is one complete change and an empty pattern means the host heard nothing. Where a test needs a
// starting value it sets it before making the spy, which keeps the set-up out of the pattern.
// Event times are passed in or set on the control's own clock, so timing rules can be tested to
// the millisecond without waiting.
constexpr int ctrl = ModifierKeys::commandModifier, shift = ModifierKeys::shiftModifier, alt = ModifierKeys::altModifier;
} // namespace

class ControlBase : public ControlFixture
{
protected:
    // The index is used twice: it picks the parameter the control is bound to, and the slider
    // options are made for that same parameter. Passing two different indices would give a control
    // whose options belong to another parameter.
    std::unique_ptr<TestControlKind> slider(unsigned index) { return makeControl<TestControlKind>(index, TestControlKind::slider(index)); }
    // Unlike a slider, a control made with these options takes digits as one-based choices and
    // wraps at its ends when stepped.
    std::unique_ptr<TestControlKind> choice(unsigned index) { return makeControl<TestControlKind>(index, TestControlKind::choice(index)); }

    // Sets a parameter's plain value as the host would and lets the control see it.
    void setPlain(KelControl& control, float plain)
    {
        const int index = int(control.parameterIndex());
        // JUCE passes parameter values as 0 to 1, so the plain value is first converted with this
        // parameter's own range.
        processor.parameter(index).setValueNotifyingHost(plainToNormalised(index, plain));
        tick(control);
    }
};

TEST_F(ControlBase, ConstructionChecksTheIndexAndMirrorsTheParameter)
{
    // The parameter pointer is a real one, so the index alone causes the throw.
    EXPECT_THROW(KelBlankControl(&processor.parameter(0), 24), std::out_of_range);
    // This control is a temporary that is gone by the end of the line. The next one never gets a
    // tick, so it can only know 4.5 by reading the parameter while it is built.
    setPlain(*slider(bassGain), 4.5f);
    auto control = slider(bassGain);
    EXPECT_FLOAT_EQ(control->getPlainValue(), 4.5f);
    EXPECT_EQ(control->storedTooltip, "Bass Gain");
    // The text is stored from the start but is handed out only while the mouse is over the value
    // area, which has not happened yet.
    EXPECT_TRUE(control->getTooltip().isEmpty());
    EXPECT_TRUE(control->getWantsKeyboardFocus());
    EXPECT_EQ(control->focusData->focusId, int(bassGain));
}

TEST_F(ControlBase, DoubleClickResetsContinuousControlsInOneGesture)
{
    auto gain = slider(bassGain);
    setPlain(*gain, 6);
    HostGestureSpy spy(processor.parameter(bassGain));
    gain->mouseDown(mouseEvent(*gain, valueCentre(*gain), leftButton(), 2, 2000));
    gain->mouseUp(mouseEvent(*gain, valueCentre(*gain), {}, 2, 2050));
    // The press, the reset and the release together give a single value; an extra "v" would mean
    // that the press had also written the old one.
    EXPECT_EQ(spy.pattern(), "[v]");
    EXPECT_FLOAT_EQ(plainOf(bassGain), 0.0f);

    // A switch is not reset: the double-click is an ordinary press.
    auto lowCut = choice(lowCutOn);
    setPlain(*lowCut, 1);
    HostGestureSpy switchSpy(processor.parameter(lowCutOn));
    click(*lowCut, 0, 2);
    EXPECT_EQ(plainOf(lowCutOn), 1.0f);
    // The value check alone would also pass if the press wrote 1 again. The empty list rules that
    // out.
    EXPECT_EQ(switchSpy.values().size(), 0u);
}

// ctrl stands for JUCE's commandModifier, which is Ctrl on Windows and Linux and Command on macOS.
TEST_F(ControlBase, ModifierClicks)
{
    struct Case { unsigned index; float from; int keys; float to; };
    // Shift+Alt negates only where the range is bipolar, so 6 becomes -6 and -50 becomes 50, while
    // 500 on Bass Frequency falls back to its default of 200. Ctrl+Alt does neither on a bipolar
    // control and leaves 50 as it was.
    const Case cases[] = {
        {bassGain, 6, alt, 0},             // Alt-click: the table default
        {bassGain, 6, shift | alt, -6},    // Shift+Alt on a bipolar control: negated
        {masterMix, -50, shift | alt, 50},
        {bassFreq, 500, alt, 200},
        {bassFreq, 500, shift | alt, 200}, // not bipolar: any Alt combination resets
        {masterMix, 50, ctrl | alt, 50},   // bipolar: only Alt alone resets
    };
    for (const Case& c : cases)
    {
        // A fresh control per case keeps press state from carrying over. The processor is shared,
        // though, so each case must set its own starting value.
        auto control = slider(c.index);
        setPlain(*control, c.from);
        HostGestureSpy spy(processor.parameter(int(c.index)));
        click(*control, c.keys);
        EXPECT_FLOAT_EQ(plainOf(c.index), c.to) << c.index << " keys " << c.keys;
        // A click that changes nothing tells the host nothing.
        if (c.from != c.to)
        {
            EXPECT_TRUE(spy.isOneGestureWithValues()) << spy.pattern();
        }
        else
        {
            EXPECT_EQ(spy.pattern(), "") << c.index;
        }
    }
}

TEST_F(ControlBase, DragIsOneGestureAndRebasesOnModifierChange)
{
    auto control = slider(bassFreq); // horizontal, value area 125 wide
    setPlain(*control, 200);
    HostGestureSpy spy(processor.parameter(bassFreq));
    // A whole-pixel start makes the later offsets of 10, 20, 30 and 31 exact pixel distances.
    const juce::Point<float> start = valueCentre(*control).roundToInt().toFloat();
    control->mouseDown(mouseEvent(*control, start, leftButton(), 1, 1000));
    for (int i = 1; i <= 3; ++i)
    {
        control->mouseDrag(mouseEvent(*control, start + juce::Point<float>(10.0f * i, 0), leftButton(), 1, 1000 + 20 * i, true));
        tick(*control);
    }
    // This is the value the fine drag has to continue from, so it is read before any modifier
    // changes.
    const float afterPlainDrag = plainOf(bassFreq);
    EXPECT_GT(afterPlainDrag, 200.0f);

    // Ctrl pressed mid-drag: the drag starts again from where it is, with fine steps.
    control->mouseDrag(mouseEvent(*control, start + juce::Point<float>(30, 0), leftButton(ctrl), 1, 1100, true));
    // The pointer is still at 30 pixels and only the modifier differs, so the value must be
    // exactly equal. If the fine scale were applied to the whole distance from the press, the
    // value would jump back towards 200.
    EXPECT_EQ(plainOf(bassFreq), afterPlainDrag);
    control->mouseDrag(mouseEvent(*control, start + juce::Point<float>(31, 0), leftButton(ctrl), 1, 1120, true));
    const float oneFinePixel = plainOf(bassFreq);
    EXPECT_GT(oneFinePixel, afterPlainDrag);
    // One fine pixel must move the value, but by less than 5 %: from 400, for example, it would
    // have to stay below 420.
    EXPECT_LT(oneFinePixel, afterPlainDrag * 1.05f);
    control->mouseUp(mouseEvent(*control, start + juce::Point<float>(31, 0), juce::ModifierKeys(ctrl), 1, 1150, true));

    // Starting the drag again on a modifier change must not close the gesture and open another, or
    // the host would see one drag as two edits.
    EXPECT_EQ(spy.begins(), 1) << spy.pattern();
    EXPECT_EQ(spy.ends(), 1) << spy.pattern();
    EXPECT_TRUE(spy.isOneGestureWithValues()) << spy.pattern();
}

TEST_F(ControlBase, RightClickGoesToTheParentAndChangesNothing)
{
    auto control = slider(bassGain);
    setPlain(*control, 3);
    HostGestureSpy spy(processor.parameter(bassGain));
    const auto at = valueCentre(*control);
    control->mouseDown(mouseEvent(*control, at, juce::ModifierKeys(ModifierKeys::rightButtonModifier), 1, 1000));
    control->mouseUp(mouseEvent(*control, at, {}, 1, 1050));
    // The press is handed to the parent instead of being dropped, so the parent can act on it.
    EXPECT_EQ(parent.pressesReceived, 1);
    EXPECT_EQ(spy.pattern(), "");
    EXPECT_FLOAT_EQ(plainOf(bassGain), 3.0f);

    // Ctrl is the fine modifier here, not the menu: a Ctrl-click is a press of
    // the control, which moves nothing and so opens no gesture.
    click(*control, ctrl);
    // The count still includes the earlier right-click, so staying at 1 shows that the Ctrl-click
    // was not passed on.
    EXPECT_EQ(parent.pressesReceived, 1);
    EXPECT_EQ(spy.pattern(), "");
}

// The gesture is opened by the first value and not by the button going down. Otherwise the first
// click of each double-click would send the host an empty "[]" before the reset.
TEST_F(ControlBase, APressOpensItsGestureWithItsFirstValue)
{
    auto gain = slider(bassGain);
    setPlain(*gain, 3);
    HostGestureSpy spy(processor.parameter(bassGain));
    const auto at = valueCentre(*gain);

    // A double-click: its first click moves nothing, its second resets.
    gain->mouseDown(mouseEvent(*gain, at, leftButton(), 1, 1000));
    gain->mouseUp(mouseEvent(*gain, at, {}, 1, 1040));
    EXPECT_EQ(spy.pattern(), "") << "the first click of a double-click";
    gain->mouseDown(mouseEvent(*gain, at, leftButton(), 2, 1080));
    gain->mouseUp(mouseEvent(*gain, at, {}, 2, 1120));
    // The pattern covers both clicks, so the reset is the only thing the host sees of the
    // double-click.
    EXPECT_EQ(spy.pattern(), "[v]");
    EXPECT_FLOAT_EQ(plainOf(bassGain), 0.0f);

    // A press that then drags is one gesture from its first value to the release.
    spy.clear();
    gain->mouseDown(mouseEvent(*gain, at, leftButton(), 1, 3000));
    // The button is down but nothing has moved, so no gesture is open yet.
    EXPECT_EQ(spy.pattern(), "");
    for (int i = 1; i <= 2; ++i)
        gain->mouseDrag(mouseEvent(*gain, at - juce::Point<float>(0, 10.0f * float(i)), leftButton(), 1, 3000 + 20 * i, true));
    // The parameter counts open gestures by kind. The pointer's count is 1 while the button is
    // held, however many moves have been made.
    EXPECT_EQ(processor.parameter(bassGain).mGestureCounts.at(juce::KelAudioParameter::pointerGesture), 1);
    gain->mouseUp(mouseEvent(*gain, at - juce::Point<float>(0, 20), {}, 1, 3100, true));
    EXPECT_TRUE(spy.isOneGestureWithValues()) << spy.pattern();
    // The count has to return to 0 on release, or the parameter would still be held as if being
    // edited.
    EXPECT_EQ(processor.parameter(bassGain).mGestureCounts.at(juce::KelAudioParameter::pointerGesture), 0);
}

// While MIDI learn is armed, clicks, resets and wheel turns all leave the parameter alone.
TEST_F(ControlBase, MidiLearnArmingBlocksInput)
{
    auto control = slider(bassGain);
    setPlain(*control, 3);
    settings->update([](ControlSettings& next) {
        // The wheel is off by default, so it is switched on here to make sure that arming is what
        // silences it.
        next.wheelEnabled = true;
        next.midiLearnArmed = true;
    });
    HostGestureSpy spy(processor.parameter(bassGain));
    click(*control);
    click(*control, 0, 2);
    click(*control, alt);
    // Half a unit is far above the distances that move a control in the wheel tests, so these
    // events are not ignored for being too small.
    wheel(*control, 0.5f, false, 1000);
    wheel(*control, 0.5f, true, 1200);
    EXPECT_EQ(spy.pattern(), "");
    EXPECT_FLOAT_EQ(plainOf(bassGain), 3.0f);

    settings->update([](ControlSettings& next) { next.midiLearnArmed = false; });
    click(*control, 0, 2);
    // The same control answers again as soon as the new settings are published, and the single
    // "[v]" shows that none of the blocked input was kept for later.
    EXPECT_EQ(spy.pattern(), "[v]");
}

TEST_F(ControlBase, WheelTimingAndThresholds)
{
    // smooth separates trackpad-like events, which gather distance until a threshold, from wheel
    // notches, which step at once.
    struct Event { int64_t timeMs; float deltaY; bool smooth; int keys; };
    struct Case { const char* what; unsigned index; float from; bool coarsePreference; std::vector<Event> events; float to; int gestures; };
    // On Bass Gain a fine step is 0.1, a normal one 0.5 and a coarse one 3. One smooth event of
    // 0.003 is too short to step, but two make 0.006 and give 0.5. If the second comes 151 ms
    // later, the first is forgotten and the value stays 0. At the maximum of 15 the value cannot
    // rise, yet both events still count as gestures, unlike a click that changes nothing.
    const Case cases[] = {
        {"notch up: one normal step", bassGain, 0, false, {{1000, 0.01f, false, 0}}, 0.5f, 1},
        {"notch with Ctrl: a fine step", bassGain, 0, false, {{1000, 0.01f, false, ctrl}}, 0.1f, 1},
        {"notch with Shift: a coarse step", bassGain, 0, false, {{1000, 0.01f, false, shift}}, 3, 1},
        {"Shift under the coarse preference: normal", bassGain, 0, true, {{1000, 0.01f, false, shift}}, 0.5f, 1},
        {"no modifier under the coarse preference: coarse", bassGain, 0, true, {{1000, 0.01f, false, 0}}, 3, 1},
        {"notch down", bassGain, 0, false, {{1000, -0.01f, false, 0}}, -0.5f, 1},
        {"a big notch moves by distance", bassGain, 0, false, {{1000, 0.1f, false, 0}}, 1, 1},
        {"same millisecond: ignored", bassGain, 0, false, {{1000, 0.01f, false, 0}, {1000, 0.01f, false, 0}}, 0.5f, 1},
        {"two notches", bassGain, 0, false, {{1000, 0.01f, false, 0}, {1001, 0.01f, false, 0}}, 1, 2},
        {"smooth below the threshold", bassGain, 0, false, {{1000, 0.003f, true, 0}}, 0, 0},
        {"smooth gathers to the threshold", bassGain, 0, false, {{1000, 0.003f, true, 0}, {1020, 0.003f, true, 0}}, 0.5f, 1},
        {"a 151 ms pause clears the gathered distance", bassGain, 0, false, {{1000, 0.003f, true, 0}, {1151, 0.003f, true, 0}}, 0, 0},
        {"a 150 ms pause keeps it", bassGain, 0, false, {{1000, 0.003f, true, 0}, {1150, 0.003f, true, 0}}, 0.5f, 1},
        {"smooth up at the maximum stays there", bassGain, 15, false, {{1000, 0.01f, true, 0}, {1020, 0.01f, true, 0}}, 15, 2},
    };
    for (const Case& c : cases)
    {
        // Each case begins at 1000 ms. A reused control would take that for a repeat of an earlier
        // event or add distance left from the case before.
        auto control = slider(c.index);
        settings->update([&](ControlSettings& next) {
            // The settings outlive each case, so both fields are written every time; otherwise the
            // coarse preference would leak into the cases after it.
            next.wheelEnabled = true;
            next.granularity = c.coarsePreference ? 1 : 0;
        });
        setPlain(*control, c.from);
        HostGestureSpy spy(processor.parameter(int(c.index)));
        for (const Event& e : c.events)
        {
            wheel(*control, e.deltaY, e.smooth, e.timeMs, e.keys);
            tick(*control);
        }
        EXPECT_FLOAT_EQ(plainOf(c.index), c.to) << c.what;
        // Each wheel event that steps is a complete gesture of its own, so two notches give two
        // begins and two ends.
        EXPECT_EQ(spy.begins(), c.gestures) << c.what << " " << spy.pattern();
        EXPECT_EQ(spy.ends(), c.gestures) << c.what << " " << spy.pattern();
    }
}

TEST_F(ControlBase, WheelIsIgnoredDuringAPressAndWhenDisabled)
{
    auto control = slider(bassGain);
    HostGestureSpy spy(processor.parameter(bassGain));
    wheel(*control, 0.01f, false, 1000); // wheel input is off until the editor enables it
    EXPECT_EQ(spy.pattern(), "");
    settings->update([](ControlSettings& next) { next.wheelEnabled = true; });
    const auto at = valueCentre(*control);
    control->mouseDown(mouseEvent(*control, at, leftButton(), 1, 2000));
    wheel(*control, 0.01f, false, 2010);
    control->mouseUp(mouseEvent(*control, at, {}, 1, 2020));
    // This is checked after the release, so it also shows that the notch was dropped and not held
    // back until the press ended.
    EXPECT_EQ(spy.pattern(), "");
    EXPECT_FLOAT_EQ(plainOf(bassGain), 0.0f);
}

// The control is told nothing directly. It has to pick up each change from the shared settings.
TEST_F(ControlBase, TheWheelFollowsEachPublishedSettingsSnapshot)
{
    auto control = slider(bassGain);
    struct Step
    {
        bool wheelOn;
        float to;
    };
    // One notch up at each step; the window's switch changes only through the holder.
    int64_t timeMs = 1000;
    // The value goes 0.5, 0.5, 1.0, 1.0. The third step reaches 1.0 and not 1.5, which shows that
    // a notch made while the wheel is off is not saved up.
    for (const Step& step : {Step{true, 0.5f}, Step{false, 0.5f}, Step{true, 1.0f}, Step{false, 1.0f}})
    {
        SCOPED_TRACE(testing::Message() << "wheel " << (step.wheelOn ? "on" : "off"));
        settings->update([&](ControlSettings& next) { next.wheelEnabled = step.wheelOn; });
        EXPECT_EQ(control->wheelEnabled(), step.wheelOn);
        // The time moves on by a second each step, because a second notch in the same millisecond
        // would be ignored.
        wheel(*control, 0.01f, false, timeMs += 1000);
        tick(*control);
        EXPECT_FLOAT_EQ(plainOf(bassGain), step.to);
    }
}

TEST_F(ControlBase, TypedNumbersAndNotes)
{
    struct Case { unsigned index; const char* typed; float value; };
    // The entry is read first, then limited and rounded for the parameter: "2.5k" is 2500, which
    // Treble Frequency keeps and Bass Frequency cuts to 2000. A note without an octave is taken
    // near A4, so "A" gives 440 and "Bb" 466. "c4" is 261.63 Hz and rounds to 262, and -2.25
    // rounds away from zero to -2.3.
    const Case cases[] = {
        {bassFreq, "2.5k", 2000},  // clamped to the range
        {bassFreq, "a#3", 233},    // 233.08 Hz at the 1 Hz step
        {bassFreq, "A", 440},
        {bassFreq, "Bb", 466},
        {trebleFreq, "2.5k", 2500},
        {bassGain, "-5", -5},
        {bassGain, "-2.25", -2.3f},
        {lowCutFreq, "c4", 262},
    };
    for (const Case& c : cases)
    {
        auto control = slider(c.index);
        HostGestureSpy spy(processor.parameter(int(c.index)));
        for (const char* p = c.typed; *p != 0; ++p)
            EXPECT_TRUE(control->typeCharacter(juce::juce_wchar(*p))) << c.typed;
        // The text is kept just as typed, in its own letter case; it is turned into a value only
        // on commit.
        EXPECT_EQ(control->typedText(), c.typed);
        EXPECT_TRUE(control->commitTypedEntry());
        EXPECT_TRUE(control->typedText().isEmpty());
        EXPECT_FLOAT_EQ(plainOf(c.index), c.value) << c.typed;
        // One value for the whole entry shows that the characters typed on the way sent nothing.
        EXPECT_EQ(spy.pattern(), "[v]") << c.typed;
    }
}

// The return values decide where a key goes: true means the control has used it, false lets other
// listeners have it. During an entry even an unusable character returns true, so that it cannot
// set off a shortcut elsewhere.
TEST_F(ControlBase, TypedEntryEditing)
{
    auto control = slider(bassGain);
    setPlain(*control, 3);
    HostGestureSpy spy(processor.parameter(bassGain));
    EXPECT_FALSE(control->typeCharacter(' '));   // no entry running: passed on
    EXPECT_TRUE(control->typeCharacter('5'));
    EXPECT_TRUE(control->typeCharacter('-'));    // swallowed during an entry, not added
    EXPECT_EQ(control->typedText(), "5");
    EXPECT_TRUE(control->eraseLastCharacter());
    EXPECT_TRUE(control->typedText().isEmpty());
    // With the entry already empty there is nothing to erase, so the key is passed on.
    EXPECT_FALSE(control->eraseLastCharacter());
    // A minus is accepted here because it comes first; after the "5" it was not.
    EXPECT_TRUE(control->typeCharacter('-'));
    EXPECT_TRUE(control->typeCharacter('x'));    // rejected but swallowed
    EXPECT_EQ(control->typedText(), "-");
    EXPECT_TRUE(control->commitTypedEntry());    // nothing meant: handled, no change
    EXPECT_FALSE(control->commitTypedEntry());   // nothing typed
    control->typeCharacter('7');
    control->cancelTypedEntry();
    EXPECT_TRUE(control->typedText().isEmpty());
    // The spy has watched every step above, so neither a lone "-" nor a cancelled "7" reached the
    // host.
    EXPECT_EQ(spy.pattern(), "");
    EXPECT_FLOAT_EQ(plainOf(bassGain), 3.0f);
}

TEST_F(ControlBase, ChoiceDigits)
{
    // Five choices: a digit commits at once (1-based).
    auto mode = choice(processingMode);
    HostGestureSpy spy(processor.parameter(processingMode));
    EXPECT_TRUE(mode->typeCharacter('3'));
    EXPECT_EQ(plainOf(processingMode), 2.0f);
    EXPECT_EQ(spy.pattern(), "[v]");
    // No entry is running, because the "3" was committed at once, so the letter is passed on.
    EXPECT_FALSE(mode->typeCharacter('x'));

    // A choice entry over 101 values waits 250 ms for a further digit.
    auto many = makeControl<TestControlKind>(bassSlope, KelControlOptions{EntryMode::choice, true, false, true, true});
    HostGestureSpy manySpy(processor.parameter(bassSlope));
    // The control reads its time from this field, in nanoseconds, so the test can place each digit
    // exactly.
    many->nowNs = 1'000'000'000;
    many->typeCharacter('1');
    many->nowNs += 200'000'000;
    many->typeCharacter('2');
    // The wait restarts with each digit. The "1" is now 450 ms old but the "2" only 250 ms, so the
    // entry is still open.
    many->nowNs += 250'000'000;
    many->refresh(true);
    EXPECT_EQ(manySpy.pattern(), "");             // exactly 250 ms: not yet
    many->nowNs += 1;
    many->refresh(true);
    EXPECT_EQ(plainOf(bassSlope), 11.0f);         // "12": the twelfth value
    EXPECT_EQ(manySpy.pattern(), "[v]");

    manySpy.clear();
    many->typeCharacter('4');
    // The gap of 300 ms is longer than the wait, so the two digits stay apart: "4" sets 3, then
    // "2" sets 1. Joined as "42" they would have set 41.
    many->nowNs += 300'000'000;
    many->refresh(true);                          // commits "4"
    many->typeCharacter('2');
    many->nowNs += 300'000'000;
    many->refresh(true);                          // "2" on its own
    EXPECT_EQ(plainOf(bassSlope), 1.0f);
    EXPECT_EQ(manySpy.pattern(), "[v][v]");
}

TEST_F(ControlBase, ArrowStepsAndWrap)
{
    struct Case { unsigned index; bool choiceKind; float from; bool up; int keys; float to; };
    // Sliders stop at their ends, so Bass Gain stays at 15, while choices wrap from 4 to 0 and
    // from 0 to 4. A choice with two values simply toggles, as 1 going up to 0 shows. Shift takes
    // the coarse step, from 230 to 250 where a plain arrow moves by 1.
    const Case cases[] = {
        {bassFreq, false, 980, true, 0, 981},      {bassFreq, false, 1000, false, 0, 999},
        {bassFreq, false, 230, true, shift, 250},  {masterMix, false, 20, false, 0, 15},
        {bassGain, false, 15, true, 0, 15},        {bassGain, false, 0, true, ctrl, 0.1f},
        {processingMode, true, 4, true, 0, 0},     {processingMode, true, 0, false, 0, 4},
        {hqMode, true, 1, true, 0, 0},
    };
    for (const Case& c : cases)
    {
        auto control = c.choiceKind ? choice(c.index) : slider(c.index);
        setPlain(*control, c.from);
        const float v = c.up ? control->incrementValue(c.keys) : control->decrementValue(c.keys);
        EXPECT_FLOAT_EQ(v, c.to) << c.index << " from " << c.from;
        // There is no tick between the step and this check, so the step itself must have written
        // the parameter and not just returned the new value.
        EXPECT_FLOAT_EQ(plainOf(c.index), c.to) << c.index << " from " << c.from;
    }
}

TEST_F(ControlBase, LockAndEnablement)
{
    auto power = choice(masterOnOff);
    power->setLocked(true);
    // Master On/Off cannot be locked: the request is dropped, and the painter is also told that no
    // lock may be drawn.
    EXPECT_FALSE(power->painter().staging.locked);
    EXPECT_FALSE(power->painter().staging.lockAllowed);

    auto lowCut = choice(lowCutOn);
    lowCut->setLocked(true);
    EXPECT_TRUE(lowCut->painter().staging.locked);
    EXPECT_TRUE(lowCut->painter().staging.lockAllowed);

    auto frequency = slider(lowCutFreq);
    EXPECT_FALSE(frequency->isDisabled());
    // The switch that caused the change is passed along with the state, and the test then calls
    // updateDisabledState before it looks at the result.
    frequency->setSwitchedOff(lowCutOn, true);
    frequency->updateDisabledState();
    EXPECT_TRUE(frequency->isDisabled());
    frequency->refresh(true);
    // The painter gets the fade through refresh: 1 is fully faded and 0 is normal.
    EXPECT_EQ(frequency->painter().staging.fade, 1.0f);
    frequency->setSwitchedOff(lowCutOn, false);
    frequency->updateDisabledState();
    frequency->refresh(true);
    EXPECT_FALSE(frequency->isDisabled());
    EXPECT_EQ(frequency->painter().staging.fade, 0.0f);

    // A parameter the channel layout fixes switches its own control off.
    processor.parameter(bassGain).mEditable = false;
    // The control is made after the parameter became fixed, so it must find this out while it is
    // built.
    auto gain = slider(bassGain);
    EXPECT_TRUE(gain->isDisabled());
    // The JUCE component itself is disabled too, not only the control's own flag.
    EXPECT_FALSE(gain->isEnabled());
}

TEST_F(ControlBase, TooltipOnlyOverTheValueAreaWithThePreference)
{
    auto gain = slider(bassGain);
    const auto inside = valueCentre(*gain);
    // This point is near the control's corner, away from the value area, so the tooltip has to go
    // although the pointer has not left the control.
    const juce::Point<float> outside{1, 1};
    gain->mouseEnter(mouseEvent(*gain, inside, {}, 0, 1000));
    gain->mouseMove(mouseEvent(*gain, inside, {}, 0, 1010));
    EXPECT_TRUE(gain->getTooltip().isEmpty()); // the Tooltips preference is off

    settings->update([](ControlSettings& next) { next.tooltipsEnabled = true; });
    // The new preference takes effect at the next mouse move, without a new control or another
    // enter.
    gain->mouseMove(mouseEvent(*gain, inside, {}, 0, 1020));
    EXPECT_EQ(gain->getTooltip(), "Bass Gain");
    gain->mouseMove(mouseEvent(*gain, outside, {}, 0, 1030));
    EXPECT_TRUE(gain->getTooltip().isEmpty());
    gain->mouseMove(mouseEvent(*gain, inside, {}, 0, 1040));
    EXPECT_EQ(gain->getTooltip(), "Bass Gain");
    click(*gain);
    EXPECT_TRUE(gain->getTooltip().isEmpty());   // a press clears it
    gain->mouseEnter(mouseEvent(*gain, inside, {}, 0, 2000));
    gain->mouseMove(mouseEvent(*gain, inside, {}, 0, 2010));
    gain->mouseExit(mouseEvent(*gain, outside, {}, 0, 2020));
    EXPECT_TRUE(gain->getTooltip().isEmpty());
}

TEST_F(ControlBase, HoverFollowsTheMarkersPreference)
{
    auto gain = slider(bassGain);
    // The third argument is the hover markers preference and the second is the theme.
    gain->setLanguage(0, 0, false);
    gain->mouseEnter(mouseEvent(*gain, valueCentre(*gain), {}, 0, 1000));
    EXPECT_FALSE(gain->painter().staging.hovered);
    gain->setLanguage(0, 0, true);
    gain->mouseEnter(mouseEvent(*gain, valueCentre(*gain), {}, 0, 1100));
    EXPECT_TRUE(gain->painter().staging.hovered);
    gain->setLanguage(0, 0, false); // switching the markers off drops the hover at once
    // No mouse event comes between the two calls, so the change of preference alone must clear the
    // hover.
    EXPECT_FALSE(gain->painter().staging.hovered);
}

TEST_F(ControlBase, StepsSkipExcludedChoicesAndStopAtTheEnd)
{
    // With 2 and 4 excluded, going up from 1 passes over 2 to 3, and from 3 passes over 4 and
    // wraps to 0. Going down from 0 wraps to 4, which is excluded, and so ends at 3.
    processor.parameter(processingMode).mExcludedValues = {2.0f, 4.0f};
    auto wrapping = choice(processingMode);
    setPlain(*wrapping, 1);
    EXPECT_EQ(wrapping->incrementValue(0), 3.0f);
    tick(*wrapping);
    EXPECT_EQ(wrapping->incrementValue(0), 0.0f); // 4 is excluded: wraps on to 0
    tick(*wrapping);
    EXPECT_EQ(wrapping->decrementValue(0), 3.0f);

    // Without wrap a step onto an excluded maximum sets nothing.
    auto plain = makeControl<TestControlKind>(processingMode, KelControlOptions{EntryMode::choice, false, true, false, true});
    setPlain(*plain, 3);
    HostGestureSpy spy(processor.parameter(processingMode));
    // The only value above 3 is excluded and this control may not wrap, so the step returns the
    // current value and opens no gesture.
    EXPECT_EQ(plain->incrementValue(0), 3.0f);
    EXPECT_EQ(spy.pattern(), "");
}

TEST_F(ControlBase, TheLookAndFeelColoursAControlWithItsParametersAccent)
{
    KelLookAndFeel lookAndFeel;
    // The colour is asked for through the interface that controls declare for their look and feel,
    // which also checks that KelLookAndFeel implements it.
    const KelControl::LookAndFeelMethods& methods = lookAndFeel;
    for (int theme : {0, 1})
    {
        lookAndFeel.setTheme(theme);
        for (unsigned index : {masterOnOff, bassGain, processingMode})
        {
            auto control = slider(index);
            EXPECT_EQ(methods.getControlColour(*control), lookAndFeel.accentColourOf(int(index)))
                << "parameter " << index << " theme " << theme;
        }
    }
    // The loop has left theme 1 set, so this pins Master On/Off to opaque white in that theme.
    EXPECT_EQ(methods.getControlColour(*slider(masterOnOff)), juce::Colour(0xffffffff));
}

TEST_F(ControlBase, RefreshColoursTheFocusRingWithTheThemesAccent)
{
    auto gain = slider(bassGain);
    for (int theme : {0, 1})
    {
        // The theme is only stored by this call as far as the test relies on it; the ring's colour
        // is checked after the refresh that follows.
        gain->setLanguage(0, theme, true);
        gain->refresh(true);
        const uint32_t accent = accentArgb(gain->traits(), theme);
        // The accent is packed with red in bits 16 to 23 and blue in the lowest eight, while the
        // ring wants parts from 0 to 1 in the order red, green, blue, alpha. A red byte of 128,
        // for example, becomes 128 / 255, about 0.502.
        EXPECT_FLOAT_EQ(gain->focusData->colour[0], float(accent >> 16 & 0xff) / 255.0f) << theme;
        EXPECT_FLOAT_EQ(gain->focusData->colour[2], float(accent & 0xff) / 255.0f) << theme;
        EXPECT_EQ(gain->focusData->colour[3], 1.0f);
    }
}
