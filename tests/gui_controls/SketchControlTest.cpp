// The display-drawn control: hits only inside the rounded rectangle the
// display placed (none while hidden), every mouse event handed to the display
// in the display's coordinates, keyboard focus by the key-entry preference,
// the base options by the parameter's unit, the tooltip with or without the
// value.
#include "BareXDisplay.h"
#include "ControlFixture.h"
#include "KelSketchControl.h"
#include "ParameterConversions.h"
#include "ParameterIndex.h"

#include <stdexcept>
#include <string>
#include <vector>

using namespace ParameterIndex;

namespace
{
// The display panel's stand-in: records each event it gets and where.
struct DisplayProbe : juce::Component
{
    // Appends to both vectors together, so events[i] and positions[i] describe the same event. The
    // component check fails if an event is passed on without being made relative to the display.
    void record(const char* what, const juce::MouseEvent& e)
    {
        events.push_back(what);
        positions.push_back(e.position);
        EXPECT_EQ(e.eventComponent, this);
    }
    void mouseDown(const juce::MouseEvent& e) override { record("down", e); }
    void mouseDrag(const juce::MouseEvent& e) override { record("drag", e); }
    void mouseUp(const juce::MouseEvent& e) override { record("up", e); }
    void mouseMove(const juce::MouseEvent& e) override { record("move", e); }
    void mouseEnter(const juce::MouseEvent& e) override { record("enter", e); }
    void mouseExit(const juce::MouseEvent& e) override { record("exit", e); }
    std::vector<std::string> events;
    std::vector<juce::Point<float>> positions;
};
} // namespace

class SketchControlTest : public ControlFixture
{
protected:
    // Without an X display the skip returns before anything is shown, and the test body does not
    // run. The static connection is opened once and shared by the tests of this class.
    void SetUp() override
    {
        static BareXDisplay display;
        if (!display.available())
            GTEST_SKIP() << "no X display";
        display_.setBounds(100, 50, 300, 200);
        parent.addAndMakeVisible(display_);
        showParent();
    }

    // Builds a control at (120, 60) in the parent, overlapping the display. The value rectangle is
    // in the control's own coordinates, x 40 to 100 and y 30 to 50; a radius of 10 is half its
    // height, so both ends are half circles.
    std::unique_ptr<KelSketchControl> sketch(unsigned index)
    {
        auto c = std::make_unique<KelSketchControl>(&processor.parameter(int(index)), index, &display_);
        c->useSettings(settings);
        c->setBounds(120, 60, 200, 120);
        parent.addAndMakeVisible(*c);
        c->sketchPainter().valueRect = SkRect::MakeXYWH(40, 30, 60, 20);
        c->sketchPainter().cornerRadius = 10;
        return c;
    }

    DisplayProbe display_;
};

TEST_F(SketchControlTest, HitsLandOnlyInsideTheRoundedValueRectangleWhileShown)
{
    auto c = sketch(bassFreq);
    struct Case
    {
        int x, y;
        bool hit;
    };
    // The end circles are centred on (50, 40) and (90, 40). (45, 40) is 5 from the left centre and
    // hits; (40, 31) is about 13.5 away and (99, 49) about 12.7 from the right centre, so both
    // miss although they lie within the plain rectangle. (70, 55) is below the bottom edge at 50.
    for (const Case& k : {Case{70, 40, true}, Case{45, 40, true}, Case{40, 31, false}, Case{99, 49, false},
                          Case{70, 55, false}, Case{10, 10, false}})
    {
        SCOPED_TRACE(testing::Message() << k.x << "," << k.y);
        EXPECT_EQ(c->hitTest(k.x, k.y), k.hit);
    }
    c->sketchPainter().hidden = true;
    EXPECT_FALSE(c->hitTest(70, 40)) << "hidden";
    c->mHitNeedsVisible = false;
    EXPECT_TRUE(c->hitTest(70, 40)) << "hidden, but hits allowed anyway";

    auto unplaced = sketch(bassGain);
    // An empty rectangle sits at the origin, so (0, 0) is the point most likely to be hit by
    // mistake.
    unplaced->sketchPainter().valueRect = SkRect::MakeEmpty();
    EXPECT_FALSE(unplaced->hitTest(0, 0));
}

TEST_F(SketchControlTest, EveryMouseEventReachesTheDisplayInItsCoordinates)
{
    auto c = sketch(bassFreq);
    // The display's point is the control's offset plus the local point minus the display's offset:
    // 120 + 50 - 100 = 70 and 60 + 35 - 50 = 45.
    const juce::Point<float> at{50, 35}, inDisplay{70, 45}; // control at (120, 60), display at (100, 50)
    c->mouseEnter(mouseEvent(*c, at, {}, 0, 1000));
    c->mouseMove(mouseEvent(*c, at, {}, 0, 1010));
    c->mouseDown(mouseEvent(*c, at, leftButton(), 1, 1020));
    c->mouseDrag(mouseEvent(*c, at + juce::Point<float>(5, 0), leftButton(), 1, 1030, true));
    c->mouseUp(mouseEvent(*c, at, {}, 1, 1040));
    c->mouseExit(mouseEvent(*c, at, {}, 0, 1050));
    EXPECT_EQ(display_.events, (std::vector<std::string>{"enter", "move", "down", "drag", "up", "exit"}));
    // Stops the test here if an event went missing, because the lines below index the press at 2
    // and the drag at 3.
    ASSERT_EQ(display_.positions.size(), 6u);
    EXPECT_EQ(display_.positions[2], inDisplay);
    EXPECT_EQ(display_.positions[3], inDisplay + juce::Point<float>(5, 0));
    EXPECT_EQ(processor.parameter(bassFreq).mGestureCounts.at(0), 0) << "the display, not the control, edits";
}

TEST_F(SketchControlTest, APressTakesKeyboardFocusByTheKeyEntryPreference)
{
    struct Case
    {
        int doubleClickKeyEntry;
        int clicks;
        bool focused;
    };
    // With preference 0 a single click takes the focus; with 1 a single click leaves it alone and
    // the second click takes it.
    for (const Case& k : {Case{0, 1, true}, Case{1, 1, false}, Case{1, 2, true}})
    {
        SCOPED_TRACE(testing::Message() << "key entry " << k.doubleClickKeyEntry << ", clicks " << k.clicks);
        // A new control for each case, so focus won by one case cannot carry over into the next.
        auto c = sketch(bassFreq);
        // The preference changes after the control was given the settings, so the press has to go
        // by the current value.
        settings->update([&](ControlSettings& next) { next.doubleClickKeyEntry = k.doubleClickKeyEntry; });
        c->mouseDown(mouseEvent(*c, {50, 35}, leftButton(), k.clicks, 1000));
        EXPECT_EQ(c->hasKeyboardFocus(false), k.focused);
    }
}

TEST_F(SketchControlTest, TheParameterUnitChoosesEntryAndWrapping)
{
    struct Case
    {
        unsigned index;
        EntryMode entry;
        bool wraps;
    };
    for (const Case& k : {Case{processingMode, EntryMode::choice, true}, Case{bassFreq, EntryMode::numberOrNote, false},
                          Case{bassGain, EntryMode::number, false}})
    {
        SCOPED_TRACE(k.index);
        auto c = sketch(k.index);
        EXPECT_EQ(c->options().entryMode, k.entry);
        EXPECT_EQ(c->options().wrapAround, k.wraps);
        EXPECT_TRUE(c->options().gestureOnPress);
        EXPECT_FALSE(c->options().invertWheel);
    }
    // The parameter pointer is valid here; it is the index 24 that the constructor must refuse.
    EXPECT_THROW(KelSketchControl(&processor.parameter(0), 24, &display_), std::out_of_range);
}

TEST_F(SketchControlTest, TheTooltipAddsTheValueOnlyWhenAsked)
{
    processor.parameter(bassGain).setValueNotifyingHost(plainToNormalised(bassGain, 3.5f));
    auto c = sketch(bassGain);
    tick(*c);
    EXPECT_EQ(c->storedTooltip, "Bass Gain");
    c->mValueInTooltip = true;
    // The tooltip is read again only after a forced refresh that follows the change of the flag.
    c->refresh(true);
    EXPECT_EQ(c->storedTooltip, "Bass Gain: " + processor.parameter(bassGain).getTextWithUnit(0, 3.5f));
    // The expected text above comes from the parameter itself, so this line makes sure it really
    // holds the number and is not blank.
    EXPECT_TRUE(c->storedTooltip.contains("3.5"));
}
