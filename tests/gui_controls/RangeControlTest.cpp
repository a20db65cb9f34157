// The two-handle range control on two horizontal sliders ("Bass Freq" first,
// "Bass Slope" second): the handles' halves of the component, the band and
// focus ring between the thumbs, a press on the band dragging both values
// (sent through the window as a real press), the arrow keys stepping both,
// Tab, Shift+Tab and the backquote moving the focus, Escape giving it back,
// and clicks refused while either handle is disabled.
#include "ControlWindowFixture.h"
#include "HostGestureSpy.h"
#include "KelRangeControl.h"
#include "ParameterConversions.h"
#include "ParameterIndex.h"
#include "ParameterTable.h"

#include <stdexcept>

using namespace ParameterIndex;

// Checks the two-handle control by reading back what it does to two real parameters. A test calls
// range() first, which sets the parameters, places the control in the parent window and ticks it
// until the thumbs rest. It then acts through window mouse events, direct key calls or hand-made
// mouse events, and looks at the parameter values, the gesture spies, the painter's data or the
// focus. Window positions include the control's offset of 36 down the parent, while thumb centres
// and the centre line are in the control's own coordinates. The key tests click the band first,
// because a focus grabbed directly is passed on.
class RangeControlTest : public ControlWindowFixture
{
protected:
    std::unique_ptr<KelRangeControl> range(float first, float second)
    {
        // Both arguments are normalised values. They are set before the control is built, so a spy
        // attached after range() returns does not record this setup.
        processor.parameter(bassFreq).setValueNotifyingHost(first);
        processor.parameter(bassSlope).setValueNotifyingHost(second);
        auto r = std::make_unique<KelRangeControl>(&processor.parameter(bassFreq), bassFreq,
                                                   &processor.parameter(bassSlope), bassSlope);
        // The top edge at 36 is the amount added to centreLine() wherever a test sends a press
        // through the window; the left edge is 0, so x needs no correction.
        r->setBounds(0, 36, 175, 70);
        parent.addAndMakeVisible(*r);
        settle(*r);
        return r;
    }

    // Editor ticks until both thumbs rest on their values.
    void settle(KelRangeControl& r)
    {
        // A fixed number of frames, with no check that the thumbs have arrived. The range control
        // is refreshed last in each frame, after the handles' animations have advanced, so that
        // the band can be compared exactly with the resting thumb centres.
        for (int frame = 0; frame < 60; ++frame)
        {
            tick(r.firstHandle());
            tick(r.secondHandle());
            // The cast is unchecked: every animation in a handle's painter has to be a
            // ControlAnimation.
            for (KelSlider* h : {&r.firstHandle(), &r.secondHandle()})
                for (auto& a : h->painter().animations)
                    static_cast<ControlAnimation&>(*a).advance();
            r.refresh(false);
        }
    }

    // A press, a drag and a release sent through the window, as the pointer makes them.
    void dragInWindow(juce::Point<float> from, juce::Point<float> to)
    {
        juce::ComponentPeer* peer = parent.getPeer();
        // A failed assertion here leaves only this helper, not the test that called it. The parent
        // must already have a window.
        ASSERT_NE(peer, nullptr);
        const auto mouse = juce::MouseInputSource::InputSourceType::mouse;
        const juce::ModifierKeys down(juce::ModifierKeys::leftButtonModifier);
        int64_t t = juce::Time::currentTimeMillis();
        // A move without a button comes first, so that the pointer is already over the start point
        // when the press arrives. The times rise by 10 ms per event, and the empty modifiers in
        // the last event make it the release.
        peer->handleMouseEvent(mouse, from, {}, 1.0f, 0.0f, t);
        peer->handleMouseEvent(mouse, from, down, 1.0f, 0.0f, t + 10);
        peer->handleMouseEvent(mouse, (from + to) / 2.0f, down, 1.0f, 0.0f, t + 20);
        peer->handleMouseEvent(mouse, to, down, 1.0f, 0.0f, t + 30);
        peer->handleMouseEvent(mouse, to, {}, 1.0f, 0.0f, t + 40);
    }

    // Focus as a user gives it: a click on the band (a direct grab passes the focus on).
    void focusByClick(KelRangeControl& r)
    {
        // The band starts at the first thumb's centre x and lies around the centre line, so this
        // point is on the band's end at the height where the two handles meet. With equal start
        // and end points the drag has no travel.
        const juce::Point<float> onBand{r.firstHandle().getThumbCentreInParent().x, 36 + centreLine()};
        dragInWindow(onBand, onBand);
    }

    static bool key(juce::Component& c, KelKeyHandler& handler, const juce::KeyPress& k)
    {
        // Goes straight to the key handler, past the window's own key dispatch. The callers pass
        // the control twice, once as the component and once as the handler.
        return handler.keyPressed(k, &c);
    }

    static float centreLine()
    {
        // Taken from the first parameter's traits, and relative to the control's top rather than
        // the window's.
        const RectSpec& a = controlTraits(bassFreq).valueArea;
        return a.y + a.height / 2;
    }
};

TEST_F(RangeControlTest, TheHandlesShareTheComponentAtTheCentreLine)
{
    auto r = range(0.2f, 0.8f);
    // The split falls on a whole pixel. The second handle starts at the same truncated value and
    // takes the remaining 70 - c, so the halves neither overlap nor leave a gap.
    const int c = int(centreLine());
    EXPECT_EQ(r->firstHandle().getBounds(), juce::Rectangle<int>(0, 0, 175, c));
    EXPECT_EQ(r->secondHandle().getBounds(), juce::Rectangle<int>(0, c, 175, 70 - c));
    EXPECT_LT(r->firstHandle().getThumbCentreInParent().y, centreLine());
    EXPECT_GT(r->secondHandle().getThumbCentreInParent().y, centreLine());
    EXPECT_EQ(r->focusData->margin, 2.5f);
    // The throw comes out of the constructor, so no control exists afterwards.
    EXPECT_THROW(KelRangeControl(&processor.parameter(0), 24, &processor.parameter(1), 1), std::out_of_range);
}

TEST_F(RangeControlTest, TheBandAndFocusRingSpanTheThumbsAndTheRingHidesWhenTheyCross)
{
    struct Case
    {
        float first, second;
        bool ringShown;
    };
    // Equal values count as crossed for the ring: it shows only when the second thumb is to the
    // right of the first.
    for (const Case& k : {Case{0.2f, 0.8f, true}, Case{0.8f, 0.2f, false}, Case{0.5f, 0.5f, false}})
    {
        SCOPED_TRACE(testing::Message() << k.first << " to " << k.second);
        auto r = range(k.first, k.second);
        const juce::Point<float> a = r->firstHandle().getThumbCentreInParent();
        const juce::Point<float> b = r->secondHandle().getThumbCentreInParent();
        // A copy of the painter's data, so all the checks below look at one state.
        const KelRangeControl::Painter::Data d = *r->painter().data.read();
        // The band's ends are not sorted. With 0.8 and 0.2 the first x is larger than the second,
        // and the band is still described from the first thumb to the second.
        EXPECT_EQ(d.band[0], a.x);
        EXPECT_EQ(d.band[2], b.x);
        EXPECT_EQ(d.band[1], centreLine() - 5.5f);
        EXPECT_EQ(d.band[3], centreLine() + 5.5f);
        EXPECT_EQ(d.firstCentre[1], a.y);
        EXPECT_EQ(d.secondCentre[1], b.y);
        EXPECT_EQ(d.colour, accentArgb(controlTraits(bassFreq), 2));
        EXPECT_EQ(r->focusData->visible, k.ringShown);
        // The ring's geometry is checked only while it is visible, since crossed thumbs would give
        // b.x - a.x a negative width. Its height of 11 equals the band's 5.5 above and 5.5 below
        // the centre line.
        if (k.ringShown)
        {
            EXPECT_EQ(r->focusData->x, a.x);
            EXPECT_EQ(r->focusData->width, b.x - a.x);
            EXPECT_EQ(r->focusData->height, 11.0f);
        }
    }
}

TEST_F(RangeControlTest, APressOnTheBandDragsBothValuesTogether)
{
    auto r = range(0.2f, 0.6f);
    HostGestureSpy first(processor.parameter(bassFreq)), second(processor.parameter(bassSlope));
    const float startFirst = processor.parameter(bassFreq).getValue();
    const float startSecond = processor.parameter(bassSlope).getValue();
    // Halfway between the thumbs, so the press lands on the band and not on a thumb.
    const float x = (r->firstHandle().getThumbCentreInParent().x + r->secondHandle().getThumbCentreInParent().x) / 2;
    const juce::Point<float> onBand{x, 36 + centreLine()};
    dragInWindow(onBand, onBand + juce::Point<float>(25, 0));
    // Only the direction is checked, for each parameter against its own start value.
    EXPECT_GT(processor.parameter(bassFreq).getValue(), startFirst);
    EXPECT_GT(processor.parameter(bassSlope).getValue(), startSecond);
    // One pointer drag has to give each parameter a complete gesture of its own.
    EXPECT_TRUE(first.isOneGestureWithValues()) << first.pattern();
    EXPECT_TRUE(second.isOneGestureWithValues()) << second.pattern();
    EXPECT_FALSE(r->isPressed());
}

TEST_F(RangeControlTest, ArrowKeysStepBothParametersAtOnce)
{
    auto r = range(0.2f, 0.6f);
    // The click comes before the spies are attached and the start values are read, so neither
    // includes anything the click does.
    focusByClick(*r);
    ASSERT_TRUE(r->hasKeyboardFocus(false));
    HostGestureSpy first(processor.parameter(bassFreq)), second(processor.parameter(bassSlope));
    const float before[2] = {plainOf(bassFreq), plainOf(bassSlope)};
    EXPECT_TRUE(key(*r, *r, juce::KeyPress(juce::KeyPress::rightKey)));
    // False means a key went up. The patterns are read only after this release, so they cover the
    // whole key stroke.
    EXPECT_TRUE(static_cast<KelKeyHandler&>(*r).keyStateChanged(false, r.get()));
    EXPECT_GT(plainOf(bassFreq), before[0]);
    EXPECT_GT(plainOf(bassSlope), before[1]);
    EXPECT_EQ(first.pattern(), "[v]");
    EXPECT_EQ(second.pattern(), "[v]");
}

TEST_F(RangeControlTest, TabShiftTabAndTheBackquoteMoveTheFocusOntoTheHandlesAndEscapeGivesItUp)
{
    auto r = range(0.2f, 0.6f);
    struct Case
    {
        juce::KeyPress key;
        juce::Component* focused;
    };
    // While the range control has the focus its traverser offers the handles.
    const Case cases[] = {
        {juce::KeyPress(juce::KeyPress::tabKey), &r->secondHandle()},
        {juce::KeyPress(juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier, 0), &r->firstHandle()},
        {juce::KeyPress('`', 0, '`'), &r->firstHandle()},
        {juce::KeyPress(juce::KeyPress::escapeKey), nullptr},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.key.getTextDescription());
        // The key of the previous case has moved the focus away, so each case has to take it back
        // first.
        focusByClick(*r);
        ASSERT_TRUE(r->hasKeyboardFocus(false));
        EXPECT_TRUE(key(*r, *r, k.key));
        EXPECT_FALSE(r->hasKeyboardFocus(false));
        // For Escape this expects null: no component at all holds the focus, rather than a handle
        // or the parent.
        EXPECT_EQ(juce::Component::getCurrentlyFocusedComponent(), k.focused);
        // Keeps a key pressed in one case from still counting as held in the next.
        static_cast<KelKeyHandler&>(*r).releaseAllKeys();
    }
    // A disabled handle is not offered.
    r->secondHandle().setEnabled(false);
    focusByClick(*r);
    EXPECT_EQ(r->createKeyboardFocusTraverser()->getNextComponent(r.get()), nullptr);
    r->secondHandle().setEnabled(true);
    // Focus given directly, not by a click or Tab, is passed on at once.
    r->firstHandle().grabKeyboardFocus();
    r->grabKeyboardFocus();
    EXPECT_FALSE(r->hasKeyboardFocus(false));
}

TEST_F(RangeControlTest, ADisabledHandleOrAncestorMakesTheWholeControlRefuseClicks)
{
    auto r = range(0.2f, 0.6f);
    // Reads both of the component's flags and requires them to agree, so a refusal covers the
    // handles inside as well as the band. One flag can then stand for both.
    auto clicks = [&] {
        bool self = false, children = false;
        r->getInterceptsMouseClicks(self, children);
        EXPECT_EQ(self, children);
        return self;
    };
    EXPECT_TRUE(clicks());
    r->secondHandle().setEnabled(false);
    EXPECT_FALSE(clicks());
    // Each cause is undone before the next is tried, so every refusal below has a single reason.
    r->secondHandle().setEnabled(true);
    EXPECT_TRUE(clicks());
    r->firstHandle().setEnabled(false);
    EXPECT_FALSE(clicks());
    r->firstHandle().setEnabled(true);
    // Both handles are enabled again by now, so the refusal can come only from the ancestor.
    parent.setEnabled(false);
    EXPECT_FALSE(clicks());
    parent.setEnabled(true);
    EXPECT_TRUE(clicks());
}

TEST_F(RangeControlTest, TheRightButtonGoesToTheEditorAndAPressIsTracked)
{
    auto r = range(0.2f, 0.6f);
    const juce::Point<float> at{80, centreLine()};
    // The event is built by hand and given to the control directly, so its position is local and
    // has no 36 added.
    auto event = [&](juce::ModifierKeys mods) {
        return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at, mods,
                                juce::MouseInputSource::defaultPressure, 0, 0, 0, 0, r.get(), r.get(),
                                juce::Time(1000), at, juce::Time(1000), 1, false);
    };
    r->mouseDown(event(juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier)));
    // The right press reaches the parent and leaves the control unpressed. The left press further
    // down does the opposite: the parent's count stays at 1.
    EXPECT_EQ(parent.pressesReceived, 1);
    EXPECT_FALSE(r->isPressed());
    r->mouseDown(event(juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier)));
    EXPECT_TRUE(r->isPressed());
    EXPECT_EQ(parent.pressesReceived, 1);
    r->mouseUp(event({}));
    EXPECT_FALSE(r->isPressed());
}
