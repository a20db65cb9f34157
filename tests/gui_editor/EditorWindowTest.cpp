// The plug-in window as a host opens it: how it starts (pane state, stale
// queued work, undo buttons), how parameter changes reach its controls, and
// that it survives throwing callbacks and many open/close cycles.
#include "DisplayPanelPeer.h"
#include "EditorFixture.h"

#include <ParameterConversions.h>
#include <ParameterIndex.h>
#include <ParameterTable.h>
#include <TaskButtonIds.h>

#include <MRV0417KelSketch.h>

#include <atomic>
#include <stdexcept>
#include <utility>
#include <vector>

namespace
{
using namespace ParameterIndex;

class EditorWindow : public EditorFixture
{
protected:
    void setAlwaysOpenAdvPane(bool open)
    {
        KelUserPrefs prefs;
        prefs.alwaysOpenAdvPane.set(open ? KelUserPrefs::AlwaysOpenAdvPane::openInNewInstances
                                         : KelUserPrefs::AlwaysOpenAdvPane::closedInNewInstances);
    }

    // A change the host makes: the parameter's value, and the host told.
    void hostSets(unsigned index, float plain)
    {
        processor.mParameters[index]->setValueNotifyingHost(plainToNormalised(int(index), plain));
    }

    // A user's change through the parameter manager, which records it for undo.
    void userChanges(unsigned index, float plain)
    {
        juce::KelAudioParameter& parameter = *processor.mParameters[index];
        parameter.beginGesture(juce::KelAudioParameter::pointerGesture);
        parameter.setValueNotifyingHost(plainToNormalised(int(index), plain));
        parameter.endGesture(juce::KelAudioParameter::pointerGesture);
    }
};

struct PaneStartCase
{
    const char* paneOpen;   // "AdvancedPaneOpen", empty for none
    const char* paneIsOpen; // "AdvancedPaneIsOpen", empty for none
    bool alwaysOpen;        // the preference
    bool expectOpen;
};

TEST_F(EditorWindow, AdvancedPaneStartsAsTheSavedStateOrElseThePreferenceSays)
{
    const PaneStartCase cases[] = {
        {"0", "", true, false},  // the newer attribute wins over the preference
        {"1", "0", false, true}, // and over the older one
        {"", "", true, true},    // no attribute: the preference
        {"", "", false, false},
        {"", "1", false, true},  // only the older attribute
    };
    for (const PaneStartCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.paneOpen << "/" << c.paneIsOpen << "/" << c.alwaysOpen);
        setAlwaysOpenAdvPane(c.alwaysOpen);
        processor.mPluginState.setAttribute("AdvancedPaneOpen", c.paneOpen);
        processor.mPluginState.setAttribute("AdvancedPaneIsOpen", c.paneIsOpen);
        auto editor = openEditor();
        EXPECT_EQ(editor->isAdvancedPaneOpen(), c.expectOpen);
        EXPECT_EQ(editor->getWidth(), c.expectOpen ? 722 : 552);
        EXPECT_EQ(editor->getHeight(), 404);
        EXPECT_EQ(editor->advancedLayer().isVisible(), c.expectOpen);
        EXPECT_EQ(editor->taskButtons().buttons.at(TaskButton::advancedControls)->state(), c.expectOpen ? 1 : 0);
        // The window writes the state it opened with back into the saved state.
        EXPECT_EQ(processor.mPluginState.getAttribute("AdvancedPaneOpen"), c.expectOpen ? "1" : "0");
    }
}

TEST_F(EditorWindow, OpeningAndClosingThePaneResizesOnlyOnAChange)
{
    setAlwaysOpenAdvPane(false);
    auto editor = openEditor();
    ASSERT_FALSE(editor->isAdvancedPaneOpen());
    processor.mPluginState.setAttribute("AdvancedPaneOpen", "untouched");
    editor->setAdvancedPaneOpen(false, false);
    EXPECT_EQ(processor.mPluginState.getAttribute("AdvancedPaneOpen"), "untouched");

    editor->setAdvancedPaneOpen(true, false);
    EXPECT_TRUE(editor->isAdvancedPaneOpen());
    EXPECT_EQ(editor->getWidth(), 722);
    EXPECT_TRUE(editor->advancedLayer().isVisible());
    editor->setAdvancedPaneOpen(false, false);
    EXPECT_EQ(editor->getWidth(), 552);
    EXPECT_FALSE(editor->advancedLayer().isVisible());
}

// A host that sets the window's size itself (an LV2 host's resize): the layout
// scales to fill it, whole and in proportion, and the user's own window size
// stays as it was chosen; the user's next size is applied again.
TEST_F(EditorWindow, AHostGivenSizeScalesTheLayoutToFillIt)
{
    setAlwaysOpenAdvPane(false);
    auto editor = openEditor();
    ASSERT_EQ(editor->getWidth(), 552);
    const int chosenPercent = editor->preferences().uiScale.value;

    struct Case
    {
        int width, height;
        juce::Rectangle<int> layoutShown;
    };
    for (const Case& c : {Case{828, 606, {0, 0, 828, 606}}, Case{414, 303, {0, 0, 414, 303}},
                          Case{1200, 404, {0, 0, 552, 404}}, Case{552, 900, {0, 0, 552, 404}}})
    {
        SCOPED_TRACE(juce::String(c.width) + "x" + juce::String(c.height));
        editor->setSize(c.width, c.height);
        EXPECT_EQ(editor->getBounds(), juce::Rectangle<int>(0, 0, c.width, c.height));
        // The root layer's bounds in the window, its scale included.
        EXPECT_EQ(editor->rootLayer().getBoundsInParent(), c.layoutShown);
        EXPECT_EQ(editor->preferences().uiScale.value, chosenPercent);
    }

    ASSERT_TRUE(editor->setWindowScale(120.0f));
    EXPECT_EQ(editor->getBounds(), juce::Rectangle<int>(0, 0, 662, 484));
    EXPECT_FLOAT_EQ(editor->zoom(), 662.0f / 552.0f);
    EXPECT_EQ(editor->preferences().uiScale.value, 120);

    editor->setAdvancedPaneOpen(true, false);
    editor->setSize(1083, 606);
    EXPECT_FLOAT_EQ(editor->zoom(), 1.5f);
}

// A host that only grows its window (jalv.gtk3) gives the larger size back
// when the window asks to shrink: the zoom buttons then step from the size in
// effect, while UIScale keeps what the user chose.
TEST_F(EditorWindow, AfterARefusedSmallerSizeTheZoomButtonsStepFromTheSizeInEffect)
{
    setAlwaysOpenAdvPane(false);
    auto editor = openEditor();
    KelTextButton& larger = *editor->bannerToolbar().buttons.at(TaskButton::zoomIn);
    ASSERT_TRUE(editor->setWindowScale(120.0f));
    editor->setWindowScale(100.0f);
    editor->setSize(662, 484); // the host's window stays as it was
    EXPECT_EQ(editor->windowPercentInEffect(), 120);
    EXPECT_EQ(editor->preferences().uiScale.value, 100);
    EXPECT_EQ(larger.storedTooltip, "Zoom: 1.4x");

    editor->taskButtonClicked(TaskButton::zoomIn, 1);
    EXPECT_EQ(editor->getWidth(), 772) << "one step above the 120 % shown, not above the 100 % asked for";
    EXPECT_EQ(editor->windowPercentInEffect(), 140);
    EXPECT_EQ(editor->preferences().uiScale.value, 140);
}

TEST_F(EditorWindow, ClosingThePaneTakesTheFocusOutOfIt)
{
    setAlwaysOpenAdvPane(true);
    auto editor = openEditor(true);
    ASSERT_TRUE(editor->isAdvancedPaneOpen());
    KelControl& mode = *editor->controls()[processingMode];
    mode.grabKeyboardFocus();
    ASSERT_TRUE(mrvtest::dispatchUntil([&] { return mode.hasKeyboardFocus(false); }));
    // The focused control is the display's focused element and the MIDI-learn
    // target (the desktop tells its focus listeners asynchronously).
    EXPECT_TRUE(mrvtest::dispatchUntil([&] { return processor.mMidiLearnTarget.load() == int(processingMode); }));
    EXPECT_EQ(editor->displayPanel().focusedParameter.get(), int(processingMode));
    EXPECT_EQ(processor.mMidiLearnTarget.load(), int(processingMode));
    EXPECT_EQ(editor->getControlParameterIndex(mode), int(processingMode));
    EXPECT_EQ(editor->getControlParameterIndex(editor->mainToolbar()), -1);
    editor->setAdvancedPaneOpen(false, false);
    EXPECT_FALSE(mode.hasKeyboardFocus(false));
    EXPECT_TRUE(editor->hasKeyboardFocus(false));
    EXPECT_TRUE(mrvtest::dispatchUntil([&] { return processor.mMidiLearnTarget.load() == -1; }));
}

TEST_F(EditorWindow, TabFromTheWindowItselfReachesTheFirstOrLastControl)
{
    auto editor = openEditor(true);
    editor->grabKeyboardFocus();
    ASSERT_TRUE(mrvtest::dispatchUntil([&] { return editor->hasKeyboardFocus(false); }));
    const auto traverser = editor->createKeyboardFocusTraverser();
    juce::Component* first = traverser->getNextComponent(editor.get());
    ASSERT_NE(dynamic_cast<KelControl*>(first), nullptr);

    EXPECT_TRUE(editor->keyPressed(juce::KeyPress(juce::KeyPress::tabKey)));
    EXPECT_TRUE(first->hasKeyboardFocus(false));
    // Shift-Tab goes to the last row only when that control can take the focus.
    editor->grabKeyboardFocus();
    juce::Component* last = traverser->getPreviousComponent(editor.get());
    EXPECT_EQ(editor->keyPressed(juce::KeyPress(juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier, 0)),
              last != nullptr);
    EXPECT_TRUE(last != nullptr ? last->hasKeyboardFocus(false) : editor->hasKeyboardFocus(false));
    // Other keys, and Tab once a control has the focus, are not the window's.
    editor->grabKeyboardFocus();
    EXPECT_FALSE(editor->keyPressed(juce::KeyPress(juce::KeyPress::upKey)));
    first->grabKeyboardFocus();
    EXPECT_FALSE(editor->keyPressed(juce::KeyPress(juce::KeyPress::tabKey)));
}

TEST_F(EditorWindow, OnlyANewHostSetUpMakesTheControlsAskForAvailability)
{
    auto editor = openEditor();
    KelAudioProcessor::AudioParamsForUI setUp;
    setUp.innerBlockSize = setUp.hostBlockSize = 512;
    setUp.innerSampleRate = setUp.hostSampleRate = 44100.0;
    setUp.numInputChannels = setUp.numOutputChannels = 2;
    processor.mEditorParams.publish(setUp);
    editor->timerCallback();
    KelControl& gain = *editor->controls()[bassGain];
    ASSERT_TRUE(gain.isEnabled());

    processor.mParameters[bassGain]->mEditable = false;
    processor.mEditorParams.publish(setUp); // the same record again
    editor->timerCallback();
    EXPECT_TRUE(gain.isEnabled());

    setUp.hostBlockSize = 256;
    processor.mEditorParams.publish(setUp);
    editor->timerCallback();
    EXPECT_FALSE(gain.isEnabled());
}

TEST_F(EditorWindow, TheGpuPreferenceTakesEffectInTheNextWindow)
{
    const auto setGpu = [](KelUserPrefs::GPUAcceleration mode) {
        KelUserPrefs prefs;
        prefs.gpuAcceleration.set(mode);
    };
    setGpu(KelUserPrefs::GPUAcceleration::enabled);
    auto first = openEditor();
    EXPECT_TRUE(first->displayPanel().useGPU);
    setGpu(KelUserPrefs::GPUAcceleration::reduced);
    EXPECT_TRUE(first->displayPanel().useGPU) << "fixed for the window's life";
    first.reset();
    EXPECT_FALSE(openEditor()->displayPanel().useGPU);
}

TEST_F(EditorWindow, ControlsAreOnePerParameterInTheirLayersInDisplayOrder)
{
    auto editor = openEditor();
    ASSERT_EQ(editor->controls().size(), size_t(numParameters));
    for (unsigned i = 0; i < unsigned(numParameters); ++i)
        EXPECT_EQ(editor->controls()[i]->parameterIndex(), i);
    EXPECT_EQ(editor->mainLayer().getNumChildComponents(), 17);
    EXPECT_EQ(editor->sideLayer().getNumChildComponents(), 1);
    EXPECT_EQ(editor->advancedLayer().getNumChildComponents(), 6);
    // "Bass On/Off" has display order 0: the lowest in its layer.
    EXPECT_EQ(editor->mainLayer().getChildComponent(0), editor->controls()[bassOn].get());
    // Controls sit at their table rectangle, moved into their layer.
    EXPECT_EQ(editor->controls()[processingMode]->getBounds(), juce::Rectangle<int>(0, 36, 170, 64));
    EXPECT_EQ(editor->controls()[masterOnOff]->getBounds(), juce::Rectangle<int>(5, 219, 52, 52));
}

TEST_F(EditorWindow, WorkQueuedForAnEarlierWindowIsDroppedNotRun)
{
    std::atomic<int> runs{0};
    const auto count = [&runs](EditorRingReceiver*) { ++runs; };
    {
        auto first = openEditor();
        // Queued after the first window's last tick, never drained by it.
        ASSERT_TRUE(processor.mTimerRing.push(count));
    }
    auto second = openEditor();
    EXPECT_EQ(runs.load(), 0);
    // Work queued for the open window runs at its next tick.
    ASSERT_TRUE(processor.mTimerRing.push(count));
    second->timerCallback();
    EXPECT_EQ(runs.load(), 1);
}

// The host's transport as the audio callback reads it.
struct TestPlayHead : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override { return info; }
    PositionInfo info;
};

// A product display that records the transport and resets reaching it.
struct RecordingDisplay : MRV0417KelSketch
{
    RecordingDisplay() : MRV0417KelSketch(SketchConfig{}, DisplaySetup{}, nullptr) {}
    void setHostTransport(double position, double tempo) override { transports.emplace_back(position, tempo); }
    void resetElements() override
    {
        ++resets;
        MRV0417KelSketch::resetElements();
    }
    std::vector<std::pair<double, double>> transports;
    int resets = 0;
};

TEST_F(EditorWindow, TheAudioCallbackHandsTheHostsTempoTransportAndResetToTheWindow)
{
    processor.prepareToPlay(48000.0, 256);
    TestPlayHead head;
    head.info.setBpm(97.0);
    head.info.setPpqPosition(12.5);
    head.info.setIsPlaying(true);
    processor.setPlayHead(&head);
    juce::AudioBuffer<float> buffer(2, 256);
    buffer.clear();
    juce::MidiBuffer midi;

    auto editor = openEditor(); // its first tick opens the timer ring
    // This thread stands in for the render thread: it opens the render ring
    // and gives the panel a display.
    KelSketchPublic& panel = editor->displayPanel();
    processor.mRenderRing.drain(editor.get());
    KelAudioProcessor::AudioParamsForUI record;
    record.innerBlockSize = record.hostBlockSize = 256;
    record.innerSampleRate = record.hostSampleRate = 48000.0;
    record.numInputChannels = record.numOutputChannels = 2;
    record.inputLayout = record.outputLayout = 1;
    panel.setHostConfig(record);
    ASSERT_TRUE(panel.hasDisplay());
    auto owned = std::make_unique<RecordingDisplay>();
    RecordingDisplay& display = *owned;
    KelSketchPublicTestPeer::replaceDisplay(panel, std::move(owned));
    panel.prepareFrame(0);
    display.transports.clear();

    processor.processBlock(buffer, midi);
    editor->timerCallback();
    EXPECT_EQ(editor->hostTempo().current, 97.0);
    EXPECT_EQ(editor->controls()[bassFreq]->hostTempo(), 97.0) << "the tick hands the tempo to the controls";
    processor.mRenderRing.drain(editor.get());
    panel.prepareFrame(0);
    using Pairs = std::vector<std::pair<double, double>>;
    EXPECT_EQ(display.transports, (Pairs{{12.5, 97.0}}));

    // A faster tempo: the record tells it went up.
    head.info.setBpm(120.0);
    head.info.setPpqPosition(13.0);
    processor.processBlock(buffer, midi);
    processor.mTimerRing.drain(editor.get());
    EXPECT_EQ(editor->hostTempo().current, 120.0);
    EXPECT_EQ(editor->hostTempo().previous, 97.0);
    EXPECT_TRUE(editor->hostTempo().increased);
    EXPECT_TRUE(editor->hostTempo().changed);

    const int resetsBefore = display.resets;
    processor.reset();
    EXPECT_EQ(display.resets, resetsBefore) << "not before the render thread's turn";
    processor.mRenderRing.drain(editor.get());
    EXPECT_GT(display.resets, resetsBefore) << "a processor reset resets the display";
    processor.setPlayHead(nullptr);
}

TEST_F(EditorWindow, UndoAndRedoButtonsShowTheHistoryRightAtOpen)
{
    struct UndoCase
    {
        int changes;
        int undos;
        int undoState, redoState;
    };
    const UndoCase cases[] = {{0, 0, 0, 0}, {1, 0, 1, 0}, {2, 1, 1, 1}, {1, 1, 0, 1}};
    for (const UndoCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.changes << " changes, " << c.undos << " undone");
        KelAudioProcessor fresh{PassThroughDspHost::make};
        for (int i = 0; i < c.changes; ++i)
        {
            fresh.mUndoManager.startNewSet = true; // each change its own step
            juce::KelAudioParameter& parameter = *fresh.mParameters[bassGain];
            parameter.beginGesture(juce::KelAudioParameter::pointerGesture);
            parameter.setValueNotifyingHost(plainToNormalised(bassGain, float(i + 1)));
            parameter.endGesture(juce::KelAudioParameter::pointerGesture);
        }
        for (int i = 0; i < c.undos; ++i)
            fresh.mUndoManager.undo();
        KelAudioProcessorEditor editor(fresh);
        EXPECT_EQ(editor.mainToolbar().buttons.at(TaskButton::undo)->state(), c.undoState);
        EXPECT_EQ(editor.mainToolbar().buttons.at(TaskButton::redo)->state(), c.redoState);
    }
}

TEST_F(EditorWindow, AHostChangeReachesItsControlAtTheNextTickWithItsLastValue)
{
    auto editor = openEditor();
    KelControl& gain = *editor->controls()[bassGain];
    hostSets(bassGain, 3.0f);
    hostSets(bassGain, -4.5f);
    EXPECT_NE(gain.shownValue(), plainToNormalised(bassGain, -4.5f)) << "shown before any tick";
    editor->timerCallback();
    EXPECT_FLOAT_EQ(gain.shownValue(), plainToNormalised(bassGain, -4.5f));
    // The same tick hands the value to the display.
    const ValuePair pair = unpackValuePair(editor->displayPanel().parameterPairs[bassGain].load());
    EXPECT_FLOAT_EQ(pair.value, plainToNormalised(bassGain, -4.5f));
}

TEST_F(EditorWindow, TheHudRowSetsItsParameterWithoutAHostGesture)
{
    auto editor = openEditor();
    juce::KelAudioParameter& mode = *processor.mParameters[processingMode];
    const auto gesturesBefore = mode.mGestureCounts;
    editor->hudControl().valueRequested.emit(processingMode, plainToNormalised(processingMode, 3.0f));
    EXPECT_FLOAT_EQ(normalisedToPlain(processingMode, mode.getValue()), 3.0f);
    EXPECT_EQ(mode.mGestureCounts, gesturesBefore);
    // An index past the parameters is ignored.
    EXPECT_NO_THROW(editor->setParameterFromUI(numParameters, 0.5f));
}

TEST_F(EditorWindow, SwitchingAFilterOffGreysItsControlsOutAtTheNextTick)
{
    auto editor = openEditor();
    hostSets(lowCutOn, 1.0f);
    editor->timerCallback();
    ASSERT_FALSE(editor->controls()[lowCutFreq]->isDisabled());
    hostSets(lowCutOn, 0.0f);
    editor->timerCallback();
    EXPECT_TRUE(editor->controls()[lowCutFreq]->isDisabled());
    EXPECT_TRUE(editor->controls()[lowCutSlope]->isDisabled());
    EXPECT_FALSE(editor->controls()[bassFreq]->isDisabled()) << "not a dependent";
    hostSets(lowCutOn, 1.0f);
    editor->timerCallback();
    EXPECT_FALSE(editor->controls()[lowCutFreq]->isDisabled());
}

TEST_F(EditorWindow, LockStatesReadTheSavedTextUpToItsFirstBadMember)
{
    struct LockCase
    {
        const char* text;
        std::vector<unsigned> locked;
    };
    const LockCase cases[] = {
        {"", {}},
        {"{}", {}},
        {"[true, true]", {}},
        {"not json", {}},
        {R"({"0": true, "1": true, "3": true})", {0, 1}}, // stops at the missing "2"
        {R"({"0": false, "1": true, "2": 1, "3": true})", {1}}, // stops at the number
    };
    for (const LockCase& c : cases)
    {
        SCOPED_TRACE(c.text);
        processor.mPluginState.setAttribute("ParameterLockStates", c.text);
        const auto locks = KelAudioProcessorEditor::getParameterLockStates(processor.mPluginState);
        for (unsigned i = 0; i < unsigned(numParameters); ++i)
            EXPECT_EQ(locks[i], std::find(c.locked.begin(), c.locked.end(), i) != c.locked.end()) << i;
    }
}

TEST_F(EditorWindow, ALockAControlRefusesIsWrittenBackUnlocked)
{
    processor.mPluginState.setAttribute("ParameterLockStates", R"({"0": true, "1": true})");
    auto editor = openEditor();
    const auto saved = processor.mPluginState.getParameterLockStates();
    EXPECT_FALSE(saved[masterOnOff]) << "Master On/Off ignores locks";
    EXPECT_TRUE(saved[lowCutOn]);
    EXPECT_TRUE(editor->controls()[lowCutOn]->painter().staging.locked);
}

TEST_F(EditorWindow, ClosingTheWindowEndsMidiLearn)
{
    auto editor = openEditor();
    processor.mMidiLearnArmed = true;
    processor.mMidiLearnTarget = int(bassGain);
    editor.reset();
    EXPECT_FALSE(processor.mMidiLearnArmed.load());
    EXPECT_EQ(processor.mMidiLearnTarget.load(), -1);
}

TEST_F(EditorWindow, AThrowingTimerItemLeavesTheTickWithoutEscaping)
{
    auto editor = openEditor();
    ASSERT_TRUE(processor.mTimerRing.push([](EditorRingReceiver*) { throw std::runtime_error("queued work failed"); }));
    EXPECT_NO_THROW(editor->timerCallback());
    // The next tick runs as usual.
    hostSets(bassGain, 2.0f);
    editor->timerCallback();
    EXPECT_FLOAT_EQ(editor->controls()[bassGain]->shownValue(), plainToNormalised(bassGain, 2.0f));
}

TEST_F(EditorWindow, AThrowingRenderItemLosesOneFrameNotTheRenderThread)
{
    auto editor = openEditor(true);
    ASSERT_TRUE(waitForFirstFrame(*editor));
    ASSERT_EQ(editor->renderState(), KelAudioProcessorEditor::rendering) << "OpenGL 3.2 under Xvfb";
    std::atomic<bool> ranAfter{false};
    ASSERT_TRUE(processor.mRenderRing.push([](EditorRingReceiver*) { throw std::runtime_error("render work failed"); }));
    ASSERT_TRUE(processor.mRenderRing.push([&ranAfter](EditorRingReceiver*) { ranAfter = true; }));
    EXPECT_TRUE(mrvtest::dispatchUntil([&] {
        editor->glContext().triggerRepaint();
        return ranAfter.load();
    }));
}

TEST_F(EditorWindow, OpensAndClosesFiftyTimesWithFramesDrawn)
{
    int rendered = 0;
    for (int i = 0; i < 50; ++i)
    {
        auto editor = openEditor(true);
        if (waitForFirstFrame(*editor) && editor->renderState() == KelAudioProcessorEditor::rendering)
            ++rendered;
        hostSets(bassGain, float(i % 10));
        mrvtest::dispatchPendingMessages();
    }
    EXPECT_EQ(rendered, 50);
}
} // namespace
