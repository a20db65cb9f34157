// The display panel without a GL context: set-up records making, keeping and
// removing the product display and its hub subscriptions, the mirrored
// settings and values reaching the display at the next frame, the elements'
// parameter states, and mouse and dropped-file input turned into host
// gestures (also across MIDI learn and a display going away).
#include "BareXDisplay.h"
#include "DisplayPanelPeer.h"
#include "HostGestureSpy.h"
#include "KelControl.h"
#include "KelSketchPublic.h"
#include "MessageLoop.h"
#include "ParameterConversions.h"
#include "ParameterIndex.h"
#include "ParameterSteps.h"
#include "ParameterTable.h"
#include "ParameterTestProcessor.h"
#include "SharedMeterTypes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>

namespace
{
namespace P = ParameterIndex;
using Record = KelAudioProcessor::AudioParamsForUI;

// The product display has an element of its own with this id, seen here as responseThumbnail, so
// the test elements built on the id share its rectangle.
constexpr int thumbnailId = 4; // the sidebar element at 494, 64, 54 × 54, which takes mouse input

// The baseline record the tests vary. Inner and host values are set alike, and two calls with the
// same arguments give equal records, which the tests about keeping a display rely on.
Record validRecord(const std::shared_ptr<MeterMessaging>& hub = nullptr, double rate = 48000.0)
{
    Record record;
    record.innerBlockSize = record.hostBlockSize = 256;
    record.innerSampleRate = record.hostSampleRate = rate;
    record.numInputChannels = record.numOutputChannels = 2;
    record.inputLayout = record.outputLayout = 1;
    record.meterMessaging = hub;
    return record;
}

// Whether the display listens to the hub: an impulse view's HQ flag gets in.
bool hubListens(MeterMessaging& hub) { return hub.publish(5, 2, SharedMeterTypes::DataPoint<bool>(true)); }

// Over the thumbnail: reports a change of one parameter on every press and
// drag, asking for the preference's granularity.
class DragElement : public MRVSketch
{
public:
    // The id passed to the base class places the element over the thumbnail, so a press at pressAt
    // lands on it.
    explicit DragElement(unsigned parameterIndex) : MRVSketch(thumbnailId), parameter(int(parameterIndex))
    {
        // The display's own thumbnail covers the same rectangle, so the high order is meant to put
        // this element in front of it for mouse input.
        drawOrder = 1000;
    }
    // A release adds no change, so a press, one drag and a release report exactly two changes. The
    // returned flag is independent of them and decides whether the panel counts the event as
    // handled.
    bool mouseEvent(int kind, const SketchMouseEvent& event, std::vector<ParameterChange>& changes) override
    {
        if (kind == mouseDown || kind == mouseDrag)
            changes.push_back({parameter, value, event.modifierFlags, true});
        return handles;
    }
    // An empty value leaves the panel's own cursor showing.
    std::optional<int> getMouseCursor() override { return cursor; }

    // Kept changeable so that a test can point a living element at an index outside the table and
    // back again.
    int parameter;
    // For the bass gain this value snaps to a different result at granularity 0, 1 and 2, so the
    // parameter's final value tells which granularity was used. The granularity test asserts this
    // first.
    float value = 0.3137f;
    bool handles = true;
    std::optional<int> cursor;
};

class DisplayPanelTest : public ::testing::Test
{
protected:
    // The panel becomes a child so that presses it does not handle have a parent to go to.
    // addChildComponent leaves it invisible, which is enough for tests that call its mouse methods
    // directly.
    DisplayPanelTest() { parent.addChildComponent(panel); }

    // A panel's display, or null; this thread stands in for the render thread.
    static MRV0417KelSketch* displayOf(KelSketchPublic& owner)
    {
        // The pointer leaves the guarded call, so it holds only until the panel replaces or
        // removes its display. Tests fetch it again after a new record and use older pointers for
        // comparison alone.
        return owner.withDisplay([](MRV0417KelSketch* current) { return current; });
    }
    MRV0417KelSketch* display() { return displayOf(panel); }

    // Needs a display, so a valid record has to come first. The element belongs to that one
    // display: a display made later does not have it.
    std::shared_ptr<DragElement> addDragElement(unsigned parameterIndex)
    {
        auto element = std::make_shared<DragElement>(parameterIndex);
        display()->addElement(element);
        return element;
    }

    // A press, move or enter happens where the pointer is; a drag or release
    // after a drag goes on from the press.
    juce::MouseEvent mouse(juce::Point<float> position, juce::ModifierKeys mods = {}, bool dragged = false,
                           juce::Component* target = nullptr)
    {
        target = target != nullptr ? target : &panel;
        // The left button is added to whatever modifiers are asked for, and the click count is
        // fixed at 1, so no event made here is a double click. For a dragged event the press
        // position is pressAt, whatever the current position is.
        return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), position,
                                mods.withFlags(juce::ModifierKeys::leftButtonModifier),
                                juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, target, target,
                                juce::Time(1000), dragged ? pressAt : position, juce::Time(1000), 1, dragged);
    }

    // A press, a drag and a release over the thumbnail.
    void drag(juce::ModifierKeys mods = {})
    {
        // The drag goes from 500, 70 to 500, 75, which is still inside the thumbnail's span of 64
        // to 118, so the whole movement stays over the element.
        panel.mouseDown(mouse(pressAt, mods));
        panel.mouseDrag(mouse(pressAt + juce::Point<float>(0, 5), mods, true));
        panel.mouseUp(mouse(pressAt + juce::Point<float>(0, 5), mods, true));
    }

    // Counts the presses the panel passes on, which is how tests see that a press was not handled.
    struct Parent : juce::Component
    {
        void mouseDown(const juce::MouseEvent&) override { ++pressesReceived; }
        int pressesReceived = 0;
    };

    // Members are destroyed in reverse order, so the order here matters: the JUCE runtime outlives
    // every component, the processor outlives the panel that was given its parameter list, and the
    // panel goes before its parent.
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    ParameterTestProcessor processor;
    Parent parent;
    KelSketchPublic panel{processor.parameterList(), false};
    // Six units right of and below the thumbnail's corner at 494, 64.
    juce::Point<float> pressAt{500, 70};
};

// Walks one panel through four records, changing one thing at a time: nothing, then the rate, then
// the hub. The display's address shows whether it was remade, and a publish that gets in shows
// which hub it listens to.
TEST_F(DisplayPanelTest, HostRecordsMakeKeepAndRemoveTheDisplay)
{
    auto hub = std::make_shared<MeterMessaging>(6);
    EXPECT_EQ(display(), nullptr) << "no display before the first record";
    EXPECT_EQ(panel.focusData->margin, 2.5f);

    panel.setHostConfig(validRecord(hub));
    const MRV0417KelSketch* first = display();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(hubListens(*hub));

    panel.setHostConfig(validRecord(hub));
    EXPECT_EQ(display(), first) << "an equal record with the same hub keeps the display";
    EXPECT_TRUE(hubListens(*hub)) << "and its subscriptions";

    panel.setHostConfig(validRecord(hub, 44100.0));
    EXPECT_NE(display(), first) << "a changed record makes a new display";
    EXPECT_FLOAT_EQ(display()->sampleRate, 44100.0f);
    EXPECT_TRUE(hubListens(*hub));

    // The rate stays at 44100, so the hub is the only difference from the record before.
    auto otherHub = std::make_shared<MeterMessaging>(6);
    const MRV0417KelSketch* second = display();
    panel.setHostConfig(validRecord(otherHub, 44100.0));
    EXPECT_NE(display(), second) << "a new hub makes a new display";
    EXPECT_FALSE(hubListens(*hub)) << "the old hub is detached";
    EXPECT_TRUE(hubListens(*otherHub));
}

TEST_F(DisplayPanelTest, AnInvalidRecordRemovesTheDisplayAndTheSameValidRecordBringsItBack)
{
    // Each entry spoils one field of a record that is otherwise valid. For block size and sample
    // rate it is the inner value; the host's value stays valid, so the inner one alone must be
    // enough to refuse the record.
    const std::vector<std::pair<std::string, std::function<void(Record&)>>> invalid = {
        {"chain block size 0", [](Record& r) { r.innerBlockSize = 0; }},
        {"sample rate 0", [](Record& r) { r.innerSampleRate = 0; }},
        {"negative sample rate", [](Record& r) { r.innerSampleRate = -48000; }},
        {"no inputs", [](Record& r) { r.numInputChannels = 0; }},
        {"no outputs", [](Record& r) { r.numOutputChannels = 0; }},
    };
    auto hub = std::make_shared<MeterMessaging>(6);
    for (const auto& [name, spoil] : invalid)
    {
        SCOPED_TRACE(name);
        // Gives each case a living, subscribed display to lose, so the null and the refused
        // publish below are effects of the spoiled record.
        panel.setHostConfig(validRecord(hub));
        ASSERT_NE(display(), nullptr);
        Record bad = validRecord(hub);
        spoil(bad);
        panel.setHostConfig(bad);
        EXPECT_EQ(display(), nullptr);
        EXPECT_FALSE(hubListens(*hub));
        panel.prepareFrame(0);
        panel.compositeFrame(); // the editor goes on calling; nothing happens without a display

        // An equal record is skipped only while its display still stands. If the panel compared it
        // just with the last valid record, it would find no change here and stay without a
        // display.
        panel.setHostConfig(validRecord(hub));
        EXPECT_NE(display(), nullptr) << "the last valid record again makes a new display";
        EXPECT_TRUE(hubListens(*hub));
    }
}

// Checks that withDisplay and setHostConfig exclude each other: a second thread delivers a changed
// record while the function is still running with the current display.
TEST_F(DisplayPanelTest, ARecordArrivingDuringWithDisplayReplacesTheDisplayOnlyAfterTheFunction)
{
    panel.setHostConfig(validRecord());
    const MRV0417KelSketch* first = display();
    std::atomic<bool> replaced{false};
    // Declared outside the function so that it can be joined after withDisplay has returned.
    // Joining inside would deadlock, because the thread waits for that same function to finish.
    std::thread renderThread;
    panel.withDisplay([&](MRV0417KelSketch* current) {
        renderThread = std::thread([&] {
            panel.setHostConfig(validRecord(nullptr, 96000.0));
            replaced = true;
        });
        // Long enough for an unguarded replacement to have happened.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        // A thread that starts late also leaves the flag false, so slow scheduling cannot make
        // this check fail.
        EXPECT_FALSE(replaced.load()) << "the new record waits for the function";
        EXPECT_EQ(current, first);
    });
    // After the join the replacement is complete, so the flag and the new display can be read
    // without a race.
    renderThread.join();
    EXPECT_TRUE(replaced.load());
    EXPECT_NE(display(), first) << "and then makes its display";
}

// Covers both ways back after a context loss: the editor hands over the same record again, or it
// does nothing and the next frame remakes the display from the record the panel kept.
TEST_F(DisplayPanelTest, AfterAContextLossTheNextFrameMakesTheDisplayAgainFromTheLastRecord)
{
    auto hub = std::make_shared<MeterMessaging>(6);
    panel.setHostConfig(validRecord(hub));
    panel.darkMode.set(1);
    panel.prepareFrame(0);
    const MRV0417KelSketch* before = display();

    panel.openGLContextClosing();
    EXPECT_EQ(display(), before) << "the display stays while no context exists";
    EXPECT_FALSE(hubListens(*hub)) << "the hub is detached with the context";

    // This record equals the last one and a display still exists, which would normally keep it.
    // The context loss has to override that, or the display would stay cut off from its hub.
    panel.setHostConfig(validRecord(hub)); // the editor may hand the same record again
    ASSERT_NE(display(), nullptr);
    EXPECT_NE(display(), before);
    EXPECT_TRUE(hubListens(*hub)) << "meters and the impulse view are fed again";
    // No frame has run since the display was remade, so the setting must have been applied while
    // it was made.
    EXPECT_TRUE(display()->outputMeter->darkMode) << "the new display starts with the mirrored settings";

    before = display();
    panel.openGLContextClosing();
    panel.prepareFrame(0); // or it does not: the first frame of the new context remakes it
    EXPECT_NE(display(), before);
    EXPECT_TRUE(hubListens(*hub));
    // A further frame must not treat the context as still lost and leave the hub detached.
    panel.prepareFrame(0);
    EXPECT_TRUE(hubListens(*hub));
}

// Each mirrored setting: how the editor writes it, whether the display shows
// it, and how a test undoes it on the display to see that a second frame
// does not apply it again.
struct SettingCase
{
    std::string name;
    std::function<void(KelSketchPublic&)> write;
    // Reads the display's fields directly, so it also shows when a setting has not arrived yet.
    std::function<bool(MRV0417KelSketch&)> applied;
    // Changes the display behind the panel's back. If the next frame pushed the setting again,
    // applied would turn true once more.
    std::function<void(MRV0417KelSketch&)> undo;
};

// Each case runs write, frame, undo, frame on a panel of its own, so no setting carries over from
// the case before. It ends with a new display that must show the setting although its change was
// consumed long ago.
TEST_F(DisplayPanelTest, MirroredSettingsReachTheDisplayAtTheNextFrameOnlyOnce)
{
    const std::vector<SettingCase> cases = {
        {"advanced pane", [](KelSketchPublic& p) { p.advancedPaneOpen.set(true); },
         [](MRV0417KelSketch& d) { return d.advancedPaneOpen; },
         [](MRV0417KelSketch& d) { d.advancedPaneOpen = false; }},
        {"language", [](KelSketchPublic& p) { p.language.set(3); },
         [](MRV0417KelSketch& d) { return d.impulseView->language == 3; },
         [](MRV0417KelSketch& d) { d.impulseView->language = 0; }},
        {"dark mode, never in the sidebar", [](KelSketchPublic& p) { p.darkMode.set(1); },
         [](MRV0417KelSketch& d) { return d.impulseView->darkMode && !d.responseThumbnail->darkMode; },
         [](MRV0417KelSketch& d) { d.impulseView->darkMode = false; }},
        {"focused parameter", [](KelSketchPublic& p) { p.focusedParameter.set(int(P::bassGain)); },
         [](MRV0417KelSketch& d) {
             return d.focusedParameter == int(P::bassGain) && d.bassIndicator->focusedParameter == int(P::bassGain);
         },
         [](MRV0417KelSketch& d) { d.focusedParameter = -1; }},
        {"metering off", [](KelSketchPublic& p) { p.meteringEnabled.set(false); },
         [](MRV0417KelSketch& d) { return !d.outputMeter->meteringEnabled; },
         [](MRV0417KelSketch& d) { d.outputMeter->meteringEnabled = true; }},
        {"double-click key entry", [](KelSketchPublic& p) { p.doubleClickKeyEntry.set(1); },
         [](MRV0417KelSketch& d) { return d.doubleClickKeyEntry && d.impulseView->doubleClickKeyEntry; },
         [](MRV0417KelSketch& d) { d.doubleClickKeyEntry = false; }},
    };
    for (const SettingCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        KelSketchPublic fresh(processor.parameterList(), false);
        fresh.setHostConfig(validRecord());
        // Lets the new display take its initial settings first, so that the next frame has nothing
        // but the written change to apply.
        fresh.prepareFrame(0);
        // Refers to the first display and hides the fixture's method of the same name. The record
        // with 96000 below replaces that display, so the last check asks the panel for the new
        // one.
        MRV0417KelSketch& display = *displayOf(fresh);
        c.write(fresh);
        EXPECT_FALSE(c.applied(display)) << "not before the render thread's frame";
        fresh.prepareFrame(0);
        EXPECT_TRUE(c.applied(display));
        c.undo(display);
        fresh.prepareFrame(0);
        EXPECT_FALSE(c.applied(display)) << "a setting is applied once per change";

        fresh.setHostConfig(validRecord(nullptr, 96000.0));
        EXPECT_TRUE(c.applied(*displayOf(fresh))) << "a new display starts with every mirrored setting";
    }
}

// The pairs and the flag are separate: storing a pair does not announce it, and a frame reads the
// pairs once the flag is set. A writer therefore stores first and sets the flag afterwards.
TEST_F(DisplayPanelTest, ValuePairsReachTheDisplayWhenMarkedChanged)
{
    panel.setHostConfig(validRecord());
    panel.prepareFrame(0); // a display's first frame takes every pair
    // The pair holds normalised values; the display converts them back itself, so the plain value
    // comes out near 9 with a small rounding tolerance.
    const float gain = plainToNormalised(P::bassGain, 9.0f);
    panel.parameterPairs[P::bassGain].store(packValuePair({gain, gain}));
    panel.prepareFrame(0);
    EXPECT_NE(display()->mirror.targetValues[P::bassGain], gain) << "unmarked pairs wait";

    panel.parametersChanged = true;
    panel.prepareFrame(0);
    EXPECT_FLOAT_EQ(display()->mirror.targetValues[P::bassGain], gain);
    EXPECT_NEAR(display()->mirror.plainValues[P::bassGain], 9.0f, 1e-4f);
    EXPECT_FALSE(panel.parametersChanged.load()) << "the frame consumes the flag";
}

TEST_F(DisplayPanelTest, ElementStatesDimElementsOnNewDisplaysToo)
{
    panel.setHostConfig(validRecord());
    panel.setElementParameterState(thumbnailId, P::masterOnOff, true);
    EXPECT_FALSE(display()->responseThumbnail->dimmedByParameters) << "not before the frame";
    panel.prepareFrame(0);
    EXPECT_TRUE(display()->responseThumbnail->dimmedByParameters);

    // No frame follows before the check, so the states must be applied while the display is made.
    // They are kept by the panel and not just sent to the display of the moment.
    panel.setHostConfig(validRecord(nullptr, 44100.0));
    EXPECT_TRUE(display()->responseThumbnail->dimmedByParameters) << "a new display takes the newest states";

    panel.setElementParameterState(thumbnailId, P::masterOnOff, false);
    panel.prepareFrame(0);
    EXPECT_FALSE(display()->responseThumbnail->dimmedByParameters);
}

// The states the editor sends for "Master On/Off" (whether its plain value is
// listed for the element in the parameter table): On, its resting value,
// leaves the thumbnail and the impulse view lit, Off dims both.
TEST_F(DisplayPanelTest, MasterOffDimsTheThumbnailAndImpulseViewAndOnLightsThem)
{
    panel.setHostConfig(validRecord());
    const ParameterSpec& master = parameterSpec(P::masterOnOff);
    // With no targets the loop in send would do nothing, and the checks would say nothing about
    // the table.
    ASSERT_FALSE(master.elementTargets.empty());
    // An element's state is true when the table has an entry for this exact plain value and that
    // entry lists the element. A value without an entry gives false for every target, which lights
    // them.
    const auto send = [&](float plain) {
        const auto listed = master.elementStateWhen.find(plain);
        for (int32_t element : master.elementTargets)
            panel.setElementParameterState(element, P::masterOnOff,
                                           listed != master.elementStateWhen.end()
                                               && std::count(listed->second.begin(), listed->second.end(), element));
        panel.prepareFrame(0);
    };
    // Going on to 1 after 0 shows that the dimming is taken back, not merely absent at the start.
    for (const float plain : {master.defaultValue, 0.0f, 1.0f})
    {
        SCOPED_TRACE(plain);
        send(plain);
        const bool off = plain == 0.0f;
        EXPECT_EQ(display()->responseThumbnail->dimmed, off);
        EXPECT_EQ(display()->impulseView->dimmed, off);
    }
}

// In the spy's pattern a bracket opens and closes a gesture and v is a value. The press gives the
// opening and the first v, the drag the second v, and the release just the closing bracket. Both
// values are the same, yet both reach the host.
TEST_F(DisplayPanelTest, ADragIsOneHostGestureWithSnappedValues)
{
    panel.setHostConfig(validRecord());
    auto element = addDragElement(P::bassGain);
    HostGestureSpy spy(processor.parameter(P::bassGain));
    drag();
    EXPECT_EQ(spy.pattern(), "[vv]");
    EXPECT_FLOAT_EQ(processor.parameter(P::bassGain).getValue(), snapNormalisedValue(P::bassGain, 1, element->value));
}

// Without the command modifier, shift swaps between granularity 1 and 2, starting from the one the
// preference selects. Command alone gives 0 under either preference, and shift with command gives
// 1 when the preference is 0.
TEST_F(DisplayPanelTest, GranularityFollowsThePreferenceAndTheModifiers)
{
    struct Case
    {
        int coarsePreference;
        juce::ModifierKeys mods;
        int granularity;
    };
    const Case cases[] = {
        {0, {}, 1},
        {0, juce::ModifierKeys::shiftModifier, 2},
        {1, {}, 2},
        {1, juce::ModifierKeys::shiftModifier, 1},
        {0, juce::ModifierKeys::commandModifier, 0},
        {1, juce::ModifierKeys::commandModifier, 0},
        {0, juce::ModifierKeys::shiftModifier | juce::ModifierKeys::commandModifier, 1},
    };
    panel.setHostConfig(validRecord());
    auto element = addDragElement(P::bassGain); // 0.3137 has three distinct snaps there
    float snapped[3];
    for (int g = 0; g < 3; ++g)
        snapped[g] = snapNormalisedValue(P::bassGain, g, element->value);
    // If two snaps were equal, a drag at the wrong granularity could still match its expected
    // value.
    ASSERT_TRUE(snapped[0] != snapped[1] && snapped[1] != snapped[2] && snapped[0] != snapped[2]);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "coarse " << c.coarsePreference << " mods " << c.mods.getRawFlags());
        // Unlike the settings mirrored to the display, this one acts on the next mouse event
        // without a frame in between.
        panel.granularity.set(c.coarsePreference);
        drag(c.mods);
        EXPECT_FLOAT_EQ(processor.parameter(P::bassGain).getValue(), snapped[c.granularity]);
    }
}

TEST_F(DisplayPanelTest, UnderMidiLearnADragChangesNothingButCountsAsHandled)
{
    panel.setHostConfig(validRecord());
    addDragElement(P::bassGain);
    HostGestureSpy spy(processor.parameter(P::bassGain));
    const float before = processor.parameter(P::bassGain).getValue();
    panel.setMidiLearnActive(true);
    // Calls handleMouse directly to see its result: true although nothing changes, which keeps the
    // press from going on to the parent.
    EXPECT_TRUE(panel.handleMouse(mouseDown, mouse(pressAt)));
    panel.mouseDrag(mouse(pressAt, {}, true));
    panel.mouseUp(mouse(pressAt, {}, true));
    EXPECT_EQ(spy.pattern(), "");
    EXPECT_EQ(processor.parameter(P::bassGain).getValue(), before);
    EXPECT_EQ(parent.pressesReceived, 0);
}

// MIDI learn suppresses new values but not the end of an open gesture, so the drag adds no v and
// the release still closes. Otherwise the host would keep the parameter in a gesture for good.
TEST_F(DisplayPanelTest, AGestureBegunBeforeMidiLearnIsStillEndedAtTheHost)
{
    panel.setHostConfig(validRecord());
    addDragElement(P::bassGain);
    HostGestureSpy spy(processor.parameter(P::bassGain));
    panel.mouseDown(mouse(pressAt));
    panel.setMidiLearnActive(true);
    panel.mouseDrag(mouse(pressAt, {}, true));
    panel.mouseUp(mouse(pressAt, {}, true));
    EXPECT_EQ(spy.pattern(), "[v]");
}

// Replacing the display leaves its open gesture to be closed later by a message, because host
// calls belong on the message thread and setHostConfig runs on the render thread.
TEST_F(DisplayPanelTest, RemovingADisplayMidDragEndsItsGesture)
{
    panel.setHostConfig(validRecord());
    addDragElement(P::bassGain);
    HostGestureSpy spy(processor.parameter(P::bassGain));
    panel.mouseDown(mouse(pressAt));
    panel.setHostConfig(validRecord(nullptr, 44100.0)); // render thread: a new display
    EXPECT_EQ(spy.pattern(), "[v") << "the render thread does not talk to the host";
    mrvtest::dispatchPendingMessages();
    EXPECT_EQ(spy.pattern(), "[v]");
    // The new display has neither the element nor an open gesture, so a second closing bracket
    // here would mean the end was sent twice.
    panel.mouseUp(mouse(pressAt, {}, true));
    EXPECT_EQ(spy.pattern(), "[v]") << "the release reaches a display that began nothing";
}

TEST_F(DisplayPanelTest, DestroyingThePanelEndsItsDisplaysGestures)
{
    HostGestureSpy spy(processor.parameter(P::bassGain));
    auto other = std::make_unique<KelSketchPublic>(processor.parameterList(), false);
    other->setHostConfig(validRecord());
    displayOf(*other)->addElement(std::make_shared<DragElement>(P::bassGain));
    // The event names this panel as its target, since the helper would otherwise use the fixture's
    // panel.
    other->mouseDown(mouse(pressAt, {}, false, other.get()));
    // No messages are dispatched before the check, so the destructor itself must end the gesture.
    // A message left for later would come after the panel is gone.
    other.reset();
    EXPECT_EQ(spy.pattern(), "[v]") << "destroying the panel ends its display's gestures";
}

TEST_F(DisplayPanelTest, UnhandledPressesGoToTheParentAndNothingHappensWithoutADisplay)
{
    panel.mouseDown(mouse(pressAt));
    EXPECT_EQ(parent.pressesReceived, 1) << "without a display";
    panel.setHostConfig(validRecord());
    auto element = addDragElement(P::bassGain);
    // The element still reports its change; the returned false alone makes the panel pass the
    // press on.
    element->handles = false;
    panel.mouseDown(mouse(pressAt));
    EXPECT_EQ(parent.pressesReceived, 2);
    element->handles = true;
    panel.mouseDown(mouse(pressAt));
    EXPECT_EQ(parent.pressesReceived, 2);
    panel.mouseUp(mouse(pressAt, {}, true));
}

TEST_F(DisplayPanelTest, AnElementsCursorShowsWhileItHasTheMouse)
{
    panel.setHostConfig(validRecord());
    auto element = addDragElement(P::bassGain);
    element->cursor = int(juce::MouseCursor::CrosshairCursor);
    // Read before any move, so it is the cursor the panel must return to.
    const juce::MouseCursor own = panel.getMouseCursor();
    panel.mouseMove(mouse(pressAt));
    EXPECT_EQ(panel.getMouseCursor(), juce::MouseCursor(juce::MouseCursor::CrosshairCursor));
    // This point lies outside the thumbnail, so the element loses the mouse.
    panel.mouseMove(mouse({10, 10}));
    EXPECT_EQ(panel.getMouseCursor(), own) << "the panel's own cursor is back once no element has the mouse";
}

TEST_F(DisplayPanelTest, DroppedFilesAreCompleteProgrammaticGesturesUnlessMidiLearnIsOn)
{
    // A display that turns every dropped file into a change of the bass gain.
    struct DropDisplay : MRV0417KelSketch
    {
        using MRV0417KelSketch::MRV0417KelSketch;
        // Two paths give the values 0.2 and 0.3, so the order of the host's values shows the order
        // of the files.
        void filesDropped(const std::vector<std::string>& paths, int, int,
                          std::vector<ParameterChange>& changes) override
        {
            for (size_t i = 0; i < paths.size(); ++i)
                changes.push_back({int(P::bassGain), 0.2f + 0.1f * float(i), 0, true});
        }
    };
    panel.setHostConfig(validRecord());
    // The swap has to follow setHostConfig, because a new record would replace the test display
    // with a product display.
    KelSketchPublicTestPeer::replaceDisplay(panel,
                                            std::make_unique<DropDisplay>(SketchConfig{}, DisplaySetup{}, nullptr));
    HostGestureSpy spy(processor.parameter(P::bassGain));
    auto& counts = processor.parameter(P::bassGain).mGestureCounts;

    panel.filesDropped({"/tmp/a.wav", "/tmp/b.wav"}, 10, 10);
    EXPECT_EQ(spy.pattern(), "[v][v]");
    // Drops snap at granularity 0 even though the change asks for the preference's granularity,
    // where a drag without modifiers would use 1.
    EXPECT_FLOAT_EQ(spy.values().back(), snapNormalisedValue(P::bassGain, 0, 0.3f));
    // A dropped file must not count as a user's gesture under any of these three counters.
    EXPECT_EQ(counts.at(0) + counts.at(1) + counts.at(2), 0);

    spy.clear();
    panel.setMidiLearnActive(true);
    panel.filesDropped({"/tmp/a.wav"}, 10, 10);
    EXPECT_EQ(spy.pattern(), "");

    // Turned off again so that the missing display is the one remaining reason for silence.
    panel.setMidiLearnActive(false);
    KelSketchPublicTestPeer::replaceDisplay(panel, nullptr);
    panel.filesDropped({"/tmp/a.wav"}, 10, 10);
    EXPECT_EQ(spy.pattern(), "") << "no display, no change";
}

// The exception must not leave half a gesture behind: after both failed events, a normal drag on
// the same element has to give one complete gesture and nothing more.
TEST_F(DisplayPanelTest, AChangeOfAParameterOutsideTheTableThrowsAndLeavesNothingPending)
{
    panel.setHostConfig(validRecord());
    auto element = addDragElement(P::bassGain);
    // An index with no entry in the parameter table.
    element->parameter = 24;
    EXPECT_THROW(panel.handleMouse(mouseDown, mouse(pressAt)), std::out_of_range);
    EXPECT_THROW(panel.handleMouse(mouseUp, mouse(pressAt, {}, true)), std::out_of_range)
        << "the scene ends the gesture it began for the index";
    element->parameter = P::bassGain;
    HostGestureSpy spy(processor.parameter(P::bassGain));
    drag();
    EXPECT_EQ(spy.pattern(), "[vv]") << "the failed events left nothing pending";
}
} // namespace

namespace
{
// Over the thumbnail: its arrow keys step the bass gain's control.
class KeyElement : public MRVSketch
{
public:
    KeyElement() : MRVSketch(thumbnailId) {}
    // The targets are parameter indices, and the panel finds the control to step through the
    // mapping made with mapControl.
    void arrowKeyTargets(const SketchKey&, std::vector<int32_t>& targets) override { targets = {int32_t(P::bassGain)}; }
};

// Keys need three things in turn: a display, a focused element, and a control registered for the
// parameter that element names. The first two are shown missing before the arrow key takes effect.
TEST_F(DisplayPanelTest, ArrowKeysOfAFocusedElementStepTheRegisteredControlUntilFocusIsLost)
{
    auto control = std::make_shared<KelBlankControl>(&processor.parameter(P::bassGain), P::bassGain);
    panel.mapControl(P::bassGain, control);
    const juce::KeyPress up(juce::KeyPress::upKey);
    EXPECT_FALSE(panel.keyPressed(up)) << "no display, no keys";

    panel.setHostConfig(validRecord());
    auto element = std::make_shared<KeyElement>();
    display()->addElement(element);
    EXPECT_FALSE(panel.keyPressed(up)) << "no focused element, no keys";

    const auto& elements = display()->elements;
    // The focus is an index into the display's elements, with -1 for none, so the element's
    // position is looked up after it was added.
    display()->focusedElement = int(std::find(elements.begin(), elements.end(), element) - elements.begin());
    HostGestureSpy spy(processor.parameter(P::bassGain));
    const float before = processor.parameter(P::bassGain).getValue();
    EXPECT_TRUE(panel.keyPressed(up));
    // No key release came between the two presses, so the control must see a held key: one begin
    // and no end until the focus goes.
    EXPECT_TRUE(panel.keyPressed(up)) << "an auto-repeat steps inside the same gesture";
    EXPECT_GT(processor.parameter(P::bassGain).getValue(), before);
    EXPECT_EQ(spy.begins(), 1);
    EXPECT_EQ(spy.ends(), 0);

    panel.focusLost(juce::Component::focusChangedDirectly);
    EXPECT_EQ(spy.ends(), 1) << "losing focus releases the held key at the control";
    EXPECT_EQ(display()->focusedElement, -1);
    EXPECT_FALSE(panel.keyPressed(up));
}
} // namespace

namespace
{
// An element hosting one display-drawn control, consuming its keys when told to.
class HostingElement : public MRVSketch
{
public:
    explicit HostingElement(bool consumes) : MRVSketch(thumbnailId), consumes(consumes) {}
    bool keyPressed(const juce::KeyPress& key, juce::Component*) override
    {
        // Recorded before the answer is given, so a key the element declines still shows that it
        // was asked.
        pressed.push_back(key.getKeyCode());
        return consumes;
    }
    bool keyStateChanged(bool isKeyDown, juce::Component*) override
    {
        stateChanges += isKeyDown ? "d" : "u";
        return consumes;
    }
    bool consumes;
    std::vector<int> pressed;
    std::string stateChanges;
};

// The forwarder looks for elements whose sketchControls hold the control and asks them one after
// another until one consumes the key.
TEST_F(DisplayPanelTest, TheKeyForwarderHandsAControlsKeysToTheElementHostingIt)
{
    auto control = std::make_shared<juce::Component>();
    auto other = std::make_shared<juce::Component>();
    const juce::KeyPress key('a');
    EXPECT_FALSE(panel.controlKeyForwarder().keyPressed(key, control.get())) << "no display";

    panel.setHostConfig(validRecord());
    auto declining = std::make_shared<HostingElement>(false);
    auto consuming = std::make_shared<HostingElement>(true);
    declining->sketchControls = {control};
    consuming->sketchControls = {control};
    // The declining element is added first, so its recorded key proves that a refusal passes the
    // key on to the next host.
    display()->addElement(declining);
    display()->addElement(consuming);

    EXPECT_TRUE(panel.controlKeyForwarder().keyPressed(key, control.get()));
    EXPECT_TRUE(panel.controlKeyForwarder().keyStateChanged(false, control.get()));
    EXPECT_EQ(declining->pressed, std::vector<int>{'a'}) << "elements are asked in order";
    EXPECT_EQ(consuming->stateChanges, "u");
    EXPECT_FALSE(panel.controlKeyForwarder().keyPressed(key, other.get())) << "a control no element hosts";
    EXPECT_EQ(consuming->pressed.size(), 1u);
}

// A display that records the transport it is given.
struct TransportDisplay : MRV0417KelSketch
{
    using MRV0417KelSketch::MRV0417KelSketch;
    // Records the pair instead of handling it, so the number of entries is the number of pushes.
    void setHostTransport(double position, double tempo) override { received.emplace_back(position, tempo); }
    std::vector<std::pair<double, double>> received;
};

// The panel keeps the newest pair and a frame pushes it if it changed. Here 2.5 is overwritten by
// 3.0 before a frame runs and never reaches the display, and the second of the two frames pushes
// nothing.
TEST_F(DisplayPanelTest, TheTransportReachesTheDisplayAtTheNextFrameWhenItChanged)
{
    panel.setHostConfig(validRecord());
    auto owned = std::make_unique<TransportDisplay>(SketchConfig{}, DisplaySetup{}, nullptr);
    // Taken before ownership moves to the panel. It stays valid because no later step replaces the
    // display.
    TransportDisplay& display = *owned;
    KelSketchPublicTestPeer::replaceDisplay(panel, std::move(owned));
    using Pairs = std::vector<std::pair<double, double>>;

    panel.prepareFrame(0);
    EXPECT_EQ(display.received, (Pairs{{0.0, 120.0}})) << "the first frame pushes the initial transport";
    panel.setHostTransport(0, 120);
    panel.prepareFrame(0);
    EXPECT_EQ(display.received.size(), 1u) << "an equal pair changes nothing";
    panel.setHostTransport(2.5, 96);
    panel.setHostTransport(3.0, 96);
    EXPECT_EQ(display.received.size(), 1u) << "not before the frame";
    panel.prepareFrame(0);
    panel.prepareFrame(0);
    EXPECT_EQ(display.received, (Pairs{{0.0, 120.0}, {3.0, 96.0}})) << "the newest pair, once";
}
} // namespace

namespace
{
TEST_F(DisplayPanelTest, APressTakesKeyboardFocusOnlyWhenItFocusesAnElement)
{
    // Keyboard focus needs a real window, so this test asks for an X display and is skipped
    // without one.
    static BareXDisplay xDisplay;
    if (!xDisplay.available())
        GTEST_SKIP() << "no X display";
    parent.setBounds(0, 0, 722, 404);
    panel.setBounds(0, 0, 722, 404);
    panel.setVisible(true);
    // JUCE gives keyboard focus only to components that are showing, so the parent becomes a
    // desktop window and the pending messages are run before the first press.
    parent.addToDesktop(0);
    parent.setVisible(true);
    mrvtest::dispatchPendingMessages();

    panel.setHostConfig(validRecord());
    addDragElement(P::bassGain);
    panel.mouseDown(mouse(pressAt));
    panel.mouseUp(mouse(pressAt, {}, true));
    EXPECT_GE(display()->focusedElement, 0);
    EXPECT_TRUE(panel.hasKeyboardFocus(false)) << "a focused element brings the keys to the panel";

    panel.doubleClickKeyEntry.set(1);
    // The double-click setting is mirrored, so the display follows it only after a frame.
    panel.prepareFrame(0);
    // Clears the focus left by the first press, so that a focused element afterwards could come
    // only from the second.
    display()->focusedElement = -1;
    panel.mouseDown(mouse(pressAt));
    panel.mouseUp(mouse(pressAt, {}, true));
    EXPECT_EQ(display()->focusedElement, -1) << "a single click does not focus under double-click entry";
    EXPECT_FALSE(panel.hasKeyboardFocus(false)) << "without an editor above, the focus is given away";
    // Takes the window down while the fixture's JUCE runtime and components still exist.
    parent.removeFromDesktop();
}
} // namespace
