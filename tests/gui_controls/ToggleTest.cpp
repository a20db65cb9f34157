// The switch control's behaviour on the real on/off parameters: presses on
// either box, the release rule with its focus-click window, drags across the
// boxes, Return and the arrows, spatial arrows over a row of value boxes, the
// per-box tooltips and the knob's glide; each action reaches the host as one
// gesture.
#include "ControlWindowFixture.h"
#include "HostGestureSpy.h"
#include "KelToggle.h"
#include "ParameterConversions.h"
#include "ParameterIndex.h"
#include "ParameterTable.h"

#include "core/SkCanvas.h"
#include "core/SkImageInfo.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

using namespace ParameterIndex;

namespace
{
// The toggle with the focus-click time under the test's control.
struct ToggleProbe : KelToggle
{
    using KelToggle::KelToggle;
    void setFocusClickTime(int64_t ms) { mFocusClickTime = ms; }
};

// "Bass On/Off" sits at the editor's origin: its boxes are local as given.
const juce::Point<float> onBox{10.5f, 8.0f}, offBox{10.5f, 28.0f}, overlap{10.5f, 18.0f}, outside{100.0f, 10.0f};
} // namespace

class ToggleTest : public ControlWindowFixture
{
protected:
    std::unique_ptr<ToggleProbe> toggle(unsigned index, float plain)
    {
        return toggle(index, plain, parameterSpec(int(index)).valueRects);
    }
    std::unique_ptr<ToggleProbe> toggle(unsigned index, float plain, std::vector<RectSpec> rects)
    {
        processor.parameter(int(index)).setValueNotifyingHost(plainToNormalised(int(index), plain));
        return makeControl<ToggleProbe>(index, std::move(rects));
    }

    static void press(KelControl& c, juce::Point<float> at, int64_t timeMs, int keys = 0)
    {
        c.mouseDown(mouseEvent(c, at, leftButton(keys), 1, timeMs));
    }
    static void release(KelControl& c, juce::Point<float> from, juce::Point<float> at, int64_t timeMs, bool dragged)
    {
        c.mouseUp(juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at, {},
                                   juce::MouseInputSource::defaultPressure, 0, 0, 0, 0, &c, &c, juce::Time(timeMs),
                                   from, juce::Time(timeMs - 40), 1, dragged));
    }

    static bool key(KelControl& c, int code)
    {
        return static_cast<KelKeyHandler&>(c).keyPressed(juce::KeyPress(code), &c);
    }
    static bool releaseKeys(KelControl& c) { return static_cast<KelKeyHandler&>(c).keyStateChanged(false, &c); }
    static KelKeyHandler::HeldKey held(int code) { return {juce::KeyPress(code), 0, 0, false, nullptr}; }

    // One render frame, then one editor tick.
    void frame(KelToggle& t)
    {
        const auto info = SkImageInfo::Make(245, 36, kBGRA_8888_SkColorType, kPremul_SkAlphaType);
        std::vector<uint32_t> pixels(245 * 36);
        t.painter().paint(SkCanvas::MakeRasterDirect(info, pixels.data(), 245 * 4).get());
        tick(t);
    }
};

TEST_F(ToggleTest, PressesOnTheBoxesAndTheReleaseRule)
{
    struct Case
    {
        const char* what;
        float start;
        juce::Point<float> at;
        int keys;
        bool changesAtPress;
        float after;
    };
    const Case cases[] = {
        {"the other box switches at once", 1, offBox, 0, true, 0},
        {"the other box, from off", 0, onBox, 0, true, 1},
        {"the own box switches on release", 1, onBox, 0, false, 0},
        {"the own box, from off", 0, offBox, 0, false, 1},
        {"the overlap lies in the own on box", 1, overlap, 0, false, 0},
        {"the overlap lies in the own off box", 0, overlap, 0, false, 1},
        {"outside every box a switch advances", 1, outside, 0, true, 0},
        {"Alt resets to the default and does not advance", 0, offBox, juce::ModifierKeys::altModifier, true, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto t = toggle(bassOn, c.start);
        t->setFocusClickTime(0);
        HostGestureSpy spy(processor.parameter(bassOn));
        press(*t, c.at, 10'000, c.keys);
        EXPECT_EQ(plainOf(bassOn) != c.start, c.changesAtPress);
        // No tick between press and release: a click faster than the editor's timer.
        release(*t, c.at, c.at, 10'060, false);
        tick(*t);
        EXPECT_EQ(plainOf(bassOn), c.after);
        EXPECT_EQ(spy.pattern(), "[v]");
    }
}

TEST_F(ToggleTest, AClickThatTookTheFocusDoesNotToggle)
{
    struct Case
    {
        int64_t sinceFocus;
        float after;
    };
    for (const Case& c : {Case{0, 1}, Case{50, 1}, Case{51, 0}, Case{400, 0}})
    {
        SCOPED_TRACE(c.sinceFocus);
        auto t = toggle(bassOn, 1);
        t->setFocusClickTime(20'000);
        HostGestureSpy spy(processor.parameter(bassOn));
        press(*t, onBox, 20'000 + c.sinceFocus);
        release(*t, onBox, onBox, 20'050 + c.sinceFocus, false);
        EXPECT_EQ(plainOf(bassOn), c.after);
        EXPECT_EQ(spy.pattern(), c.after == 1 ? "" : "[v]");
    }

    // A real focus change by a click stamps the time the window is measured from.
    auto t = toggle(lowCutOn, 1);
    const int64_t before = juce::Time::currentTimeMillis();
    t->focusGained(juce::Component::focusChangedByMouseClick);
    const juce::Point<float> lowCutOnBox{126.5f, 8.0f};
    press(*t, lowCutOnBox, before + 10);
    release(*t, lowCutOnBox, lowCutOnBox, before + 40, false);
    EXPECT_EQ(plainOf(lowCutOn), 1);
}

TEST_F(ToggleTest, DraggingPicksTheBoxUnderThePointer)
{
    auto t = toggle(bassOn, 1);
    t->setFocusClickTime(0);
    HostGestureSpy spy(processor.parameter(bassOn));
    press(*t, onBox, 10'000);
    // Where the boxes overlap the first in the list, "Off", is picked.
    t->mouseDrag(mouseEvent(*t, overlap, leftButton(), 1, 10'020, true));
    EXPECT_EQ(plainOf(bassOn), 0);
    t->mouseDrag(mouseEvent(*t, outside, leftButton(), 1, 10'030, true));
    EXPECT_EQ(plainOf(bassOn), 0);
    t->mouseDrag(mouseEvent(*t, onBox, leftButton(), 1, 10'040, true));
    EXPECT_EQ(plainOf(bassOn), 1);
    // The drag ends on the own box but moved: no advance on release.
    release(*t, onBox, onBox, 10'060, true);
    EXPECT_EQ(plainOf(bassOn), 1);
    EXPECT_EQ(spy.pattern(), "[vv]");
}

TEST_F(ToggleTest, ReturnAndEveryArrowToggleInOneKeyboardGesture)
{
    for (int code : {int(juce::KeyPress::returnKey), int(juce::KeyPress::upKey), int(juce::KeyPress::downKey),
                     int(juce::KeyPress::leftKey), int(juce::KeyPress::rightKey)})
    {
        SCOPED_TRACE(code);
        auto t = toggle(trebleOn, 1);
        t->grabKeyboardFocus();
        ASSERT_TRUE(t->hasKeyboardFocus(false));
        HostGestureSpy spy(processor.parameter(trebleOn));
        // Held: the repeats are swallowed.
        for (int repeat = 0; repeat < 3; ++repeat)
            EXPECT_TRUE(key(*t, code));
        EXPECT_TRUE(releaseKeys(*t));
        EXPECT_EQ(plainOf(trebleOn), 0);
        EXPECT_EQ(spy.pattern(), "[v]");
        EXPECT_EQ(processor.parameter(trebleOn).mGestureCounts.at(1), 0);
    }
}

TEST_F(ToggleTest, ArrowsOverARowOfBoxesStepTowardTheNeighbourInThatDirection)
{
    // Five choices of "Processing Mode" laid out as a row, and as a column
    // whose values run upward.
    std::vector<RectSpec> row, upward;
    for (int i = 0; i < 5; ++i)
    {
        row.push_back({569.0f + 30 * float(i), 49, 26, 26});
        upward.push_back({569, 90.0f - 12 * float(i), 26, 10});
    }
    struct Case
    {
        const std::vector<RectSpec>* rects;
        float start;
        int code;
        float after;
    };
    const Case cases[] = {
        {&row, 2, juce::KeyPress::rightKey, 3},
        {&row, 2, juce::KeyPress::leftKey, 1},
        {&row, 2, juce::KeyPress::upKey, 3},    // no neighbour above: up increments
        {&row, 2, juce::KeyPress::downKey, 1},  // nor below: down decrements
        {&row, 0, juce::KeyPress::leftKey, 0},  // at the minimum, without wrapping
        {&upward, 2, juce::KeyPress::upKey, 3},
        {&upward, 2, juce::KeyPress::downKey, 1},
        {&upward, 4, juce::KeyPress::upKey, 4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << (c.rects == &row ? "row " : "column ") << c.start << " key " << c.code);
        auto t = toggle(processingMode, c.start, *c.rects);
        HostGestureSpy spy(processor.parameter(processingMode));
        t->arrowKeyDown(held(c.code));
        t->keyUp(held(c.code));
        EXPECT_EQ(plainOf(processingMode), c.after);
        EXPECT_EQ(spy.begins(), 1);
        EXPECT_EQ(spy.ends(), 1);
    }
}

TEST_F(ToggleTest, ValuesWithoutABoxAreRefusedNotReadPastTheList)
{
    const std::vector<RectSpec> two{{569, 49, 26, 26}, {599, 49, 26, 26}};
    auto t = toggle(processingMode, 1, two);
    processor.parameter(processingMode).setValueNotifyingHost(plainToNormalised(processingMode, 3));
    t->setNormalisedValue(processor.parameter(processingMode).getValue());
    EXPECT_THROW(t->arrowKeyDown(held(juce::KeyPress::rightKey)), std::out_of_range);
    EXPECT_THROW(t->refresh(true), std::out_of_range);
    EXPECT_THROW(press(*t, {20, 20}, 10'000), std::out_of_range);

    EXPECT_THROW(ToggleProbe(&processor.parameter(0), 24, {}), std::out_of_range);
}

TEST_F(ToggleTest, HoveringEachBoxShowsItsValueAsTooltip)
{
    auto t = toggle(lowCutOn, 0);
    settings->update([](ControlSettings& next) { next.tooltipsEnabled = true; });
    const juce::Point<float> upper{126.5f, 8.0f}, lower{126.5f, 28.0f};
    t->mouseEnter(mouseEvent(*t, upper, {}, 0, 1000));
    t->mouseMove(mouseEvent(*t, upper, {}, 0, 1010));
    EXPECT_EQ(t->getTooltip(), "Low Cut On/Off: On");
    t->mouseMove(mouseEvent(*t, lower, {}, 0, 1020));
    EXPECT_EQ(t->getTooltip(), "Low Cut On/Off: Off");
    // Outside the value area the tooltip goes away.
    t->mouseMove(mouseEvent(*t, {40, 10}, {}, 0, 1030));
    EXPECT_EQ(t->getTooltip(), "");
}

TEST_F(ToggleTest, TheKnobGlidesTheThirteenPixelsInFiveFramesAndRestsOnTheBox)
{
    // The first update puts the knob straight on its box (inset by 2.25).
    auto t = toggle(bassOn, 0);
    EXPECT_EQ(t->selectionRect(), SkRect::MakeXYWH(4.25f, 18.75f, 12.5f, 12.5f));
    EXPECT_EQ(t->focusData->y, 18.75f);
    EXPECT_EQ(t->focusData->cornerRadius, 6.0f);
    EXPECT_EQ(t->focusData->dashLength, 3.0f);

    processor.parameter(bassOn).setValueNotifyingHost(1.0f);
    tick(*t);
    std::vector<float> path{t->selectionRect().y()};
    for (int i = 0; i < 8 && path.back() != 5.75f; ++i)
    {
        frame(*t);
        path.push_back(t->selectionRect().y());
    }
    ASSERT_EQ(path.size(), 6u) << "five frames after the change";
    EXPECT_EQ(path.back(), 5.75f);
    for (size_t i = 1; i < path.size(); ++i)
        EXPECT_LT(path[i], path[i - 1]);
    EXPECT_GT(path.front(), 5.75f);
    EXPECT_LT(path.front(), 18.75f);
    EXPECT_EQ(t->focusData->y, 5.75f);
}

// "Master On/Off" switched off while the High Cut switch is still repainted
// every frame (its hover fading after a click): the render thread may finish
// the non-animated fade record twice before the editor's next tick looks at it.
// The switch must still fade and be drawn again, and come back when switched on.
TEST_F(ToggleTest, ASwitchedOffControlFadesEvenWhenFramesEndTheFadeRecordFirst)
{
    auto t = toggle(highCutOn, 1);
    const auto info = SkImageInfo::Make(137, 36, kBGRA_8888_SkColorType, kPremul_SkAlphaType);
    std::vector<uint32_t> pixels(137 * 36);
    const auto paint = [&] {
        std::fill(pixels.begin(), pixels.end(), 0u);
        t->painter().paint(SkCanvas::MakeRasterDirect(info, pixels.data(), 137 * 4).get());
    };
    // The knob's most opaque pixel: the switch's strength on screen.
    const auto strongest = [&] {
        uint32_t alpha = 0;
        for (uint32_t p : pixels)
            alpha = std::max(alpha, p >> 24);
        return alpha;
    };
    for (int i = 0; i < 40; ++i)
        frame(*t);
    paint();
    const uint32_t bright = strongest();

    for (bool off : {true, false})
    {
        SCOPED_TRACE(off ? "off" : "on again");
        t->setSwitchedOff(masterOnOff, off);
        t->updateDisabledState();
        paint(); // two frames before the tick
        paint();
        t->scaffold->dirty = false;
        t->refresh(false);
        EXPECT_EQ(t->painter().staging.fade, off ? 1.0f : 0.0f);
        EXPECT_TRUE(t->scaffold->dirty.load()) << "the layer is not drawn again";
        paint();
        if (off)
        {
            EXPECT_LT(strongest(), bright * 3 / 4);
        }
        else
        {
            EXPECT_EQ(strongest(), bright);
        }
    }
}
