// The number field on the real parameters: a plain drag covers the whole
// range in 124 px and follows the travel from the press; a fine (Command)
// drag has a 1-pixel dead zone and counts 3 px per step, starting again from
// the pointer after each step; the cursor shows the drag axis except while
// MIDI learn is armed. Each drag reaches the host as one gesture.
#include "ControlFixture.h"
#include "HostGestureSpy.h"
#include "KelNumberControl.h"
#include "ParameterConversions.h"
#include "ParameterIndex.h"

using namespace ParameterIndex;

namespace
{
constexpr int command = juce::ModifierKeys::commandModifier;
} // namespace

class NumberControlTest : public ControlFixture
{
protected:
    std::unique_ptr<KelNumberControl> field(unsigned index, float plain)
    {
        processor.parameter(int(index)).setValueNotifyingHost(plainToNormalised(int(index), plain));
        return makeControl<KelNumberControl>(index);
    }

    // A press at the value area's centre, drags by each offset, and a release.
    void dragBy(KelControl& c, std::initializer_list<juce::Point<int>> offsets, int keys = 0)
    {
        const juce::Point<float> at = valueCentre(c).toInt().toFloat();
        c.mouseDown(mouseEvent(c, at, leftButton(keys), 1, 10'000));
        int64_t time = 10'010;
        for (juce::Point<int> offset : offsets)
            c.mouseDrag(mouseEvent(c, at + offset.toFloat(), leftButton(keys), 1, time += 10, true));
    }
    static void release(KelControl& c) { c.mouseUp(mouseEvent(c, valueCentre(c), {}, 1, 11'000, true)); }
};

TEST_F(NumberControlTest, PlainDragsCoverTheRangeIn124PixelsAndReturnWithThePointer)
{
    struct Case
    {
        unsigned index;
        float from;
        juce::Point<int> across;
        float to;
    };
    const Case cases[] = {
        {lowCutSlope, 6, {124, 0}, 48},           // horizontal
        {lowCutSlope, 48, {-124, 0}, 6},
        {preprocessInputGain, -30, {0, -124}, 30}, // vertical: up raises
        {postprocessOutputGain, 30, {0, 124}, -30},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.index << " from " << c.from);
        auto f = field(c.index, c.from);
        EXPECT_EQ(f->dragLength(), 124.0f);
        HostGestureSpy spy(processor.parameter(int(c.index)));
        dragBy(*f, {c.across / 2, c.across});
        EXPECT_FLOAT_EQ(plainOf(c.index), c.to);
        release(*f);
        EXPECT_TRUE(spy.isOneGestureWithValues()) << spy.pattern();
    }

    // Back at the press point the press value returns.
    auto f = field(lowCutSlope, 24);
    dragBy(*f, {{40, 0}, {0, 0}});
    EXPECT_FLOAT_EQ(plainOf(lowCutSlope), 24.0f);
    release(*f);
}

TEST_F(NumberControlTest, FineDragsCountThreePixelsPerStepAfterADeadZone)
{
    // Low Cut Slope: a 0.1 dB/oct step spans 0.3 px of 124, so 3 px make a step.
    struct Case
    {
        std::initializer_list<juce::Point<int>> path;
        float expected;
    };
    const Case cases[] = {
        {{{1, 0}}, 24.0f},                  // the dead zone
        {{{2, 0}}, 24.1f},                  // two thirds of a step round to one
        {{{4, 0}}, 24.1f},
        {{{5, 0}}, 24.2f},
        {{{-2, 0}}, 23.9f},
        {{{0, 9}}, 24.0f},                  // off the axis
        {{{2, 0}, {3, 0}}, 24.1f},          // counting restarts at the pointer: 1 px is in the dead zone
        {{{2, 0}, {4, 0}}, 24.2f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "ends at " << (c.path.end() - 1)->x);
        auto f = field(lowCutSlope, 24);
        dragBy(*f, c.path, command);
        EXPECT_NEAR(plainOf(lowCutSlope), c.expected, 1e-4f);
        release(*f);
    }

    // On a vertical field upward travel raises the value.
    auto gain = field(preprocessInputGain, 0);
    dragBy(*gain, {{0, -5}}, command);
    EXPECT_NEAR(plainOf(preprocessInputGain), 0.2f, 1e-4f);
    release(*gain);
}

TEST_F(NumberControlTest, CursorShowsTheAxisExceptWhileMidiLearnIsArmed)
{
    auto cut = field(lowCutFreq, 20);
    auto gain = field(preprocessInputGain, 0);
    EXPECT_TRUE(cut->getMouseCursor() == juce::MouseCursor(juce::MouseCursor::LeftRightResizeCursor));
    EXPECT_TRUE(gain->getMouseCursor() == juce::MouseCursor(juce::MouseCursor::UpDownResizeCursor));
    parent.setMouseCursor(juce::MouseCursor::CrosshairCursor);
    settings->update([](ControlSettings& next) { next.midiLearnArmed = true; });
    gain->updateMouseCursor();
    EXPECT_TRUE(gain->getMouseCursor() == juce::MouseCursor(juce::MouseCursor::CrosshairCursor));
}
