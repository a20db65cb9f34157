// Keys on a focused control, through JUCE's key-listener callbacks: arrow
// keys held or repeated step inside one gesture, focus changes end it, and
// Return, Escape, Tab and the backquote move the focus as users expect.
#include "ControlWindowFixture.h"
#include "HostGestureSpy.h"
#include "ParameterConversions.h"
#include "ParameterIndex.h"
#include "TestControlKind.h"

#include "core/SkCanvas.h"
#include "core/SkImageInfo.h"

#include <vector>

using namespace ParameterIndex;

class ControlKeys : public ControlWindowFixture
{
protected:
    void setPlain(KelControl& control, float plain)
    {
        const int index = int(control.parameterIndex());
        processor.parameter(index).setValueNotifyingHost(plainToNormalised(index, plain));
        tick(control);
    }

    // A key press as the peer delivers it to the focused control's listeners.
    static bool press(KelControl& control, int keyCode, int keys = 0, juce::juce_wchar text = 0)
    {
        return static_cast<KelKeyHandler&>(control).keyPressed(juce::KeyPress(keyCode, juce::ModifierKeys(keys), text), &control);
    }
    // All keys up (none is down on the virtual display).
    static bool releaseKeys(KelControl& control) { return static_cast<KelKeyHandler&>(control).keyStateChanged(false, &control); }
};

TEST_F(ControlKeys, HeldArrowStepsInsideOneGesture)
{
    auto slider = makeControl<TestControlKind>(bassGain, TestControlKind::slider(bassGain));
    slider->grabKeyboardFocus();
    ASSERT_TRUE(slider->hasKeyboardFocus(false));
    HostGestureSpy spy(processor.parameter(bassGain));
    for (int repeat = 0; repeat < 3; ++repeat)
    {
        EXPECT_TRUE(press(*slider, juce::KeyPress::upKey));
        tick(*slider);
    }
    EXPECT_TRUE(releaseKeys(*slider));
    EXPECT_EQ(spy.pattern(), "[vvv]");
    EXPECT_FLOAT_EQ(plainOf(bassGain), 1.5f);

    // A choice control swallows the repeats: one step.
    auto mode = makeControl<TestControlKind>(processingMode, TestControlKind::choice(processingMode));
    mode->grabKeyboardFocus();
    HostGestureSpy modeSpy(processor.parameter(processingMode));
    for (int repeat = 0; repeat < 3; ++repeat)
        EXPECT_TRUE(press(*mode, juce::KeyPress::rightKey));
    releaseKeys(*mode);
    EXPECT_EQ(modeSpy.pattern(), "[v]");
    EXPECT_EQ(plainOf(processingMode), 1.0f);
}

TEST_F(ControlKeys, FocusLossEndsTheArrowGestureOnce)
{
    auto slider = makeControl<TestControlKind>(bassGain, TestControlKind::slider(bassGain));
    auto other = makeControl<TestControlKind>(trebleGain, TestControlKind::slider(trebleGain));
    slider->grabKeyboardFocus();
    HostGestureSpy spy(processor.parameter(bassGain));
    press(*slider, juce::KeyPress::downKey);
    other->grabKeyboardFocus();
    EXPECT_EQ(spy.pattern(), "[v]");
    EXPECT_EQ(processor.parameter(bassGain).mGestureCounts.at(1), 0);
    EXPECT_FALSE(releaseKeys(*slider)); // nothing held any more
}

TEST_F(ControlKeys, ReturnEscapeAndTyping)
{
    auto slider = makeControl<TestControlKind>(bassFreq, TestControlKind::slider(bassFreq));
    slider->grabKeyboardFocus();
    HostGestureSpy spy(processor.parameter(bassFreq));

    // Single-click key entry: Return with nothing typed goes on to other listeners.
    EXPECT_FALSE(press(*slider, juce::KeyPress::returnKey));
    EXPECT_FALSE(press(*slider, ' ', 0, ' '));
    for (const char c : juce::String("a#3"))
        EXPECT_TRUE(press(*slider, c, 0, juce::juce_wchar(c)));
    EXPECT_TRUE(press(*slider, juce::KeyPress::returnKey));
    tick(*slider);
    EXPECT_FLOAT_EQ(plainOf(bassFreq), 233.0f);
    EXPECT_EQ(spy.pattern(), "[v]");
    EXPECT_TRUE(slider->hasKeyboardFocus(false));

    // Escape throws the entry away and leaves the control.
    spy.clear();
    press(*slider, '5', 0, '5');
    EXPECT_TRUE(press(*slider, juce::KeyPress::escapeKey));
    EXPECT_TRUE(slider->typedText().isEmpty());
    EXPECT_FALSE(slider->hasKeyboardFocus(false));
    EXPECT_EQ(spy.pattern(), "");

    // An arrow key during an entry cancels it and steps from the shown value.
    slider->grabKeyboardFocus();
    press(*slider, '9', 0, '9');
    press(*slider, juce::KeyPress::upKey);
    releaseKeys(*slider);
    EXPECT_FLOAT_EQ(plainOf(bassFreq), 234.0f);
    EXPECT_TRUE(slider->typedText().isEmpty());
}

TEST_F(ControlKeys, DoubleClickKeyEntryMovesTheFocus)
{
    auto first = makeControl<TestControlKind>(bassGain, TestControlKind::slider(bassGain));
    auto second = makeControl<TestControlKind>(bassSlope, TestControlKind::slider(bassSlope));
    settings->update([](ControlSettings& next) { next.doubleClickKeyEntry = 1; });
    setPlain(*first, 4);
    HostGestureSpy spy(processor.parameter(bassGain));

    click(*first);
    EXPECT_EQ(juce::Component::getCurrentlyFocusedComponent(), nullptr); // a single click leaves no control focused
    click(*first, 0, 2);
    EXPECT_TRUE(first->hasKeyboardFocus(false));                         // a double-click takes it, value unchanged
    EXPECT_FLOAT_EQ(plainOf(bassGain), 4.0f);
    EXPECT_EQ(spy.pattern(), "");                                        // neither click tells the host anything

    // Return gives the focus back even with nothing typed; the backquote goes to the previous control.
    EXPECT_TRUE(press(*first, juce::KeyPress::returnKey));
    EXPECT_FALSE(first->hasKeyboardFocus(false));
    second->grabKeyboardFocus();
    EXPECT_TRUE(press(*second, '`', 0, '`'));
    EXPECT_TRUE(first->hasKeyboardFocus(false));
}

TEST_F(ControlKeys, RefreshIsIdleWhenNothingChanged)
{
    auto gain = makeControl<TestControlKind>(bassGain, TestControlKind::slider(bassGain));
    ASSERT_TRUE(gain->isShowing());
    // Let the painter run the start-up animations to their end, as frames would.
    std::vector<uint32_t> pixels(size_t(70 * 140));
    const auto info = SkImageInfo::Make(70, 140, kBGRA_8888_SkColorType, kPremul_SkAlphaType);
    for (int frame = 0; frame < 40; ++frame) // the longest, hover, lasts 30 frames
    {
        gain->painter().paint(SkCanvas::MakeRasterDirect(info, pixels.data(), 70 * 4).get());
        gain->refresh(false);
    }
    EXPECT_FALSE(gain->refresh(false));
    EXPECT_FALSE(gain->setNormalisedValue(gain->shownValue()));
    EXPECT_TRUE(gain->setNormalisedValue(0.75f));
    EXPECT_TRUE(gain->refresh(false)); // the value animation runs
    gain->setLocked(true);
    EXPECT_TRUE(gain->refreshRequested());
}
