/*
 * Drives a KelParameterManager through the listener calls of a ManagerTestProcessor and checks
 * what reaches the undo history, the A/B slots and the host. Presses, moves and releases travel
 * from the parameter to the manager, which turns finished gestures and bracketed changes into
 * steps of a KelUndoManager. Time comes from a counter the tests advance, so grouping is exact. A
 * second fixture adds a real preset store whose load signals open and close the manager's
 * brackets, and a third gives the manager its own link rules.
 */
#include "ManagerTestProcessor.h"
#include "PresetStoreFixture.h"

#include <KelParameterManager.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using managertest::ManagerTestProcessor;

namespace
{
// Indices into the parameter table. The tests move the two gains through plain values and use the
// two cuts as switches, 0 or 1.
constexpr int bassGain = 5, trebleGain = 8, lowCut = 1, highCut = 10;

// What the host hears of one parameter.
struct HostEvents : juce::AudioProcessorParameter::Listener
{
    // Listens for exactly as long as the object lives, so a test creates it after its set-up
    // changes to log only what follows. The parameter must outlive it.
    explicit HostEvents(juce::AudioProcessorParameter& p) : parameter(p) { parameter.addListener(this); }
    ~HostEvents() override { parameter.removeListener(this); }
    void parameterValueChanged(int, float value) override { values.push_back(value); }
    void parameterGestureChanged(int, bool) override {}
    juce::AudioProcessorParameter& parameter;
    std::vector<float> values;
};

struct ChangeLog : KelSignals::Trackable
{
    std::vector<std::pair<int, float>> changes;
    std::vector<bool> modified;
    void onChange(int index, float value) { changes.emplace_back(index, value); }
    void onModified(bool m) { modified.push_back(m); }
};

class ParameterManager : public ::testing::Test
{
protected:
    // Milliseconds, read by the undo manager through the lambda below. Time stands still unless a
    // test changes this, so consecutive drags otherwise fall at the same instant.
    int64_t now = 1'000'000;
    ManagerTestProcessor processor;
    KelUndoManager undo{[this] { return now; }};
    // Declared last because it is built from the processor and the undo manager, and so it is also
    // destroyed before them.
    KelParameterManager manager{processor, undo};

    // Undone steps still count: they stay in the history until a new change replaces them. The
    // newest step is at the back.
    size_t steps() const { return undo.getHistory().size(); }
    void undoAll()
    {
        while (undo.canUndo())
            undo.undo();
    }
    void redoAll()
    {
        while (undo.canRedo())
            undo.redo();
    }
};

TEST_F(ParameterManager, DragRecordsOneStepThatUndoesAndRedoes)
{
    processor.setPlain(bassGain, 2.0f);
    // A value set without a press is no step, which is why the tests can use setPlain to choose
    // their starting values.
    ASSERT_EQ(steps(), 0u);

    processor.press(bassGain);
    for (const float v : {2.5f, 3.0f, 4.2f, 5.0f})
        processor.setPlain(bassGain, v);
    EXPECT_EQ(steps(), 0u) << "recorded only at the release";
    processor.release(bassGain);
    ASSERT_EQ(steps(), 1u);
    EXPECT_EQ(undo.getHistory()[0]->actions.size(), 1u);

    // The host hears every restored value.
    HostEvents host(processor.parameter(bassGain));
    EXPECT_TRUE(undo.undo());
    EXPECT_FLOAT_EQ(processor.plain(bassGain), 2.0f);
    EXPECT_TRUE(undo.redo());
    EXPECT_FLOAT_EQ(processor.plain(bassGain), 5.0f);
    // Only the ends of the drag are kept: undo sends 2 and redo sends 5, while 2.5, 3 and 4.2 are
    // never replayed.
    EXPECT_EQ(host.values,
              (std::vector<float>{convertToNormalised(bassGain, 2.0f), convertToNormalised(bassGain, 5.0f)}));
}

// One gesture script per case: b = press, m = move to a plain value, e = release.
struct GestureEvent
{
    // Besides the three kinds above, upper-case B and E call the manager's listener methods
    // directly. That allows indices for which the processor has no parameter, and a begin or end
    // that no press or release matches.
    char kind;
    int index;
    // Read for moves only, so the other events leave it out.
    float plain = 0.0f;
};

struct GestureCase
{
    const char* name;
    std::vector<GestureEvent> events;
    size_t steps;
    float bassAfter, trebleAfter; // plain values once the script ran
};

class GestureScripts : public ParameterManager, public ::testing::WithParamInterface<GestureCase>
{
};

TEST_P(GestureScripts, RecordWhatReallyChangedAndUndoToTheStart)
{
    // The expected values in the case table count from this start, bass 2 and treble 0. A case
    // that expects no step must therefore also expect 2 and 0 afterwards.
    processor.setPlain(bassGain, 2.0f);
    processor.setPlain(trebleGain, 0.0f);

    for (const GestureEvent& e : GetParam().events)
    {
        switch (e.kind)
        {
        case 'b':
            processor.press(e.index);
            break;
        case 'e':
            processor.release(e.index);
            break;
        case 'B': // a begin the parameter would not repeat itself: straight from a host
            manager.audioProcessorParameterChangeGestureBegin(&processor, e.index);
            break;
        case 'E':
            manager.audioProcessorParameterChangeGestureEnd(&processor, e.index);
            break;
        default:
            processor.setPlain(e.index, e.plain);
        }
    }
    EXPECT_EQ(steps(), GetParam().steps);
    EXPECT_FLOAT_EQ(processor.plain(bassGain), GetParam().bassAfter);
    EXPECT_FLOAT_EQ(processor.plain(trebleGain), GetParam().trebleAfter);

    // Both loops run until nothing is left, so with an empty history they do nothing and the
    // checks after them compare the unchanged values.
    undoAll();
    EXPECT_FLOAT_EQ(processor.plain(bassGain), 2.0f);
    EXPECT_FLOAT_EQ(processor.plain(trebleGain), 0.0f);
    redoAll();
    EXPECT_FLOAT_EQ(processor.plain(bassGain), GetParam().bassAfter);
    EXPECT_FLOAT_EQ(processor.plain(trebleGain), GetParam().trebleAfter);
}

// A step depends on the net change: going 2, 5, 2 leaves none. It is closed when the last open
// gesture ends, so overlapping drags give one step, and a second treble drag inside a bass drag
// joins it too; undo must then bring treble from 2 to 0, not to the 1 in between. A repeated begin
// must not count as a second open gesture, or the single release would never close the step. Index
// 24 is the first outside the table and must neither record anything nor disturb an open drag.
INSTANTIATE_TEST_SUITE_P(
    ParameterManager, GestureScripts,
    ::testing::Values(
        GestureCase{"Drag", {{'b', bassGain}, {'m', bassGain, 5}, {'e', bassGain}}, 1, 5, 0},
        GestureCase{"ClickWithoutMove", {{'b', bassGain}, {'e', bassGain}}, 0, 2, 0},
        GestureCase{"DragThereAndBack", {{'b', bassGain}, {'m', bassGain, 5}, {'m', bassGain, 2}, {'e', bassGain}}, 0, 2, 0},
        GestureCase{"EndWithoutBegin", {{'E', bassGain}}, 0, 2, 0},
        GestureCase{"StrayEndDuringDrag",
                    {{'b', bassGain}, {'m', bassGain, 5}, {'E', trebleGain}, {'e', bassGain}}, 1, 5, 0},
        GestureCase{"OverlappingDrags",
                    {{'b', bassGain}, {'m', bassGain, 5}, {'b', trebleGain}, {'m', trebleGain, 3}, {'e', bassGain},
                     {'e', trebleGain}},
                    1, 5, 3},
        GestureCase{"OverlappingClicksReleasedInReverse",
                    {{'b', bassGain}, {'b', trebleGain}, {'e', trebleGain}, {'e', bassGain}}, 0, 2, 0},
        GestureCase{"IndexAbove23", {{'B', 24}, {'E', 24}, {'B', 99}, {'E', 99}}, 0, 2, 0},
        GestureCase{"IndexAbove23DuringDrag",
                    {{'b', bassGain}, {'B', 24}, {'m', bassGain, 5}, {'E', 24}, {'e', bassGain}}, 1, 5, 0},
        GestureCase{"RepeatedBeginFromHost",
                    {{'b', bassGain}, {'B', bassGain}, {'m', bassGain, 5}, {'e', bassGain}}, 1, 5, 0},
        GestureCase{"SecondGestureOnOneParameterDuringAnotherDrag",
                    {{'b', bassGain}, {'m', bassGain, 5}, {'b', trebleGain}, {'m', trebleGain, 1}, {'e', trebleGain},
                     {'b', trebleGain}, {'m', trebleGain, 2}, {'e', trebleGain}, {'e', bassGain}},
                    1, 5, 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ParameterManager, OverlappingDragsBecomeOneStepAtTheLastRelease)
{
    processor.setPlain(bassGain, 2.0f);
    processor.press(bassGain);
    processor.setPlain(bassGain, 5.0f);
    processor.press(trebleGain);
    processor.setPlain(trebleGain, -3.0f);
    processor.release(bassGain);
    // Treble is still held, so the release of bass alone must not close the step.
    EXPECT_EQ(steps(), 0u);
    processor.release(trebleGain);
    ASSERT_EQ(steps(), 1u);

    undo.undo();
    EXPECT_FLOAT_EQ(processor.plain(bassGain), 2.0f);
    EXPECT_FLOAT_EQ(processor.plain(trebleGain), 0.0f);
}

// Drags released at the given times (ms after the first release): how many
// steps they make. Grouping is measured from the step's creation.
struct GroupingCase
{
    const char* name;
    std::vector<int64_t> releases;
    size_t steps;
};

class GroupingWindow : public ParameterManager, public ::testing::WithParamInterface<GroupingCase>
{
};

TEST_P(GroupingWindow, JoinsChangesEndingWithinHalfASecondOfTheStep)
{
    // Kept apart because now is overwritten in the loop, while the release times all count from
    // the first one.
    const int64_t start = now;
    float value = 0.0f;
    for (const int64_t t : GetParam().releases)
    {
        now = start + t;
        // Each drag adds exactly 1, so the number of actions in a step equals the amount its undo
        // takes away.
        processor.drag(bassGain, value += 1.0f);
    }
    EXPECT_EQ(steps(), GetParam().steps);

    // One undo reverts the whole last step, the later change first.
    undo.undo();
    const size_t lastStepSize = undo.getHistory().back()->actions.size();
    // For releases at 0, 300 and 600 the steps hold two actions and one, so undo goes from 3 to 2.
    // For 0, 200 and 450 a single step holds three and undo reaches 0. Order matters within a
    // step: reverting 0 to 1 before 1 to 2 would end at 1 instead of 0.
    EXPECT_FLOAT_EQ(processor.plain(bassGain), value - float(lastStepSize));
}

// The window is open at its end: 499 joins and 500 does not. In the last case 600 is only 300
// after the previous change but 600 after the step was created, so it starts a new one.
INSTANTIATE_TEST_SUITE_P(ParameterManager, GroupingWindow,
                         ::testing::Values(GroupingCase{"QuickSecondAdjustmentJoins", {0, 300}, 1},
                                           GroupingCase{"LaterAdjustmentOpensNewStep", {0, 600}, 2},
                                           GroupingCase{"JustInside", {0, 499}, 1},
                                           GroupingCase{"AtTheBoundary", {0, 500}, 2},
                                           GroupingCase{"ThreeWithinTheWindow", {0, 200, 450}, 1},
                                           GroupingCase{"MeasuredFromTheStepNotTheLastChange", {0, 300, 600}, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// A bracketed change is a step of its own, and after undoing it the next
// change opens a new step although the step now current is recent.
TEST_F(ParameterManager, BracketAndUndoStartNewStepsWithinTheWindow)
{
    processor.drag(bassGain, 1.0f);
    now += 100;
    // No gesture is involved here; the bracket alone makes the two plain changes one step. It
    // opens 100 ms after the drag, well within the window, and still does not join it.
    manager.beginChange({});
    processor.setPlain(bassGain, 3.0f);
    processor.setPlain(trebleGain, 3.0f);
    manager.endChange({});
    ASSERT_EQ(steps(), 2u);

    undo.undo();
    EXPECT_FLOAT_EQ(processor.plain(bassGain), 1.0f);
    EXPECT_FLOAT_EQ(processor.plain(trebleGain), 0.0f);
    now += 100;
    processor.drag(trebleGain, 4.0f);
    // The undone bracket leaves the history when the new drag is recorded, so the count stays at
    // two. The single action in the first step shows that the drag, 200 ms after that step, was
    // not added to it.
    EXPECT_EQ(steps(), 2u);
    EXPECT_EQ(undo.getHistory()[0]->actions.size(), 1u);
}

TEST_F(ParameterManager, ReportsParameterChangesInsideTheTableOnly)
{
    ChangeLog log;
    manager.parameterChanged.connect(&ChangeLog::onChange, &log);
    processor.setPlain(bassGain, 3.0f);
    // 24 and -1 lie just outside the valid range of 0 to 23 on either side. Neither may reach the
    // signal, which passes on normalised values.
    manager.audioProcessorParameterChanged(&processor, 24, 0.5f);
    manager.audioProcessorParameterChanged(&processor, -1, 0.5f);
    ASSERT_EQ(log.changes.size(), 1u);
    EXPECT_EQ(log.changes[0].first, bassGain);
    EXPECT_FLOAT_EQ(log.changes[0].second, convertToNormalised(bassGain, 3.0f));
}

// A parameter that refuses a restored value (the bus layout fixes it) keeps its
// value, and the host is told that value, not the refused one.
TEST_F(ParameterManager, RestoreTellsTheHostTheValueTheParameterHolds)
{
    constexpr int processingMode = 16;
    manager.toggleAB({}, false); // A: Stereo
    processor.setPlain(processingMode, 2.0f);
    manager.toggleAB({}, false); // B: mode 2, back to A
    ASSERT_FLOAT_EQ(processor.plain(processingMode), 0.0f);

    // Locked only now, because slot B first had to store mode 2. The next toggle tries to restore
    // that 2, the parameter stays at 0, and the host hears one value, the one for 0.
    processor.parameter(processingMode).mEditable = false;
    HostEvents host(processor.parameter(processingMode));
    manager.toggleAB({}, false);
    EXPECT_FLOAT_EQ(processor.plain(processingMode), 0.0f);
    EXPECT_EQ(host.values, std::vector<float>{processor.parameter(processingMode).getValue()});
}

// The manager beside the real preset store, wired as the processor wires it.
class ManagerWithPresets : public ParameterManager
{
protected:
    presettest::TempFolder folder;
    std::shared_ptr<KelPresetController> store;
    ChangeLog log;

    void SetUp() override
    {
        const juce::File user = folder.root.getChildFile("MrvUserPresets.json");
        const juce::File factory = folder.root.getChildFile("KePresets.json");
        presettest::writeFile(user, presettest::userFixture);
        presettest::writeFile(factory, presettest::factoryFixture);

        // The files are written before the store is built on their paths, and the signals are
        // connected before init, so a preset chosen there is already seen by the processor and the
        // manager.
        store = std::make_shared<KelPresetController>(&processor, PresetPaths{user, factory});
        store->currentPresetChanged.connect(&ManagerTestProcessor::recordLastPreset, &processor);
        // These two connections are what make a preset load one undo step: the store's many
        // parameter changes arrive between beginChange and endChange.
        store->beforePresetLoad.connect(&KelParameterManager::beginChange, &manager);
        store->afterPresetLoad.connect(&KelParameterManager::endChange, &manager);
        store->modifiedChanged.connect(&ChangeLog::onModified, &log);
        manager.setPresetController(store);
        store->init();
        // Drops whatever init reported, so a test sees only the flag changes it causes itself.
        log.modified.clear();
    }

    void load(const char* uuid) { store->loadPreset(store->findPresetIndex(uuid).get(), true, true); }
    juce::String current() const { return store->presets.at(store->currentIndex).uuid; }

    // What the editor's timer does after a parameter changed.
    void editorNotices(int index) { store->updateModified(index, processor.parameter(index).getValue()); }
};

TEST_F(ManagerWithPresets, PresetLoadIsItsOwnStepAndUndoReselectsThePreviousPreset)
{
    load("u-1");
    ASSERT_EQ(steps(), 1u);
    ASSERT_FLOAT_EQ(processor.plain(bassGain), 1.0f);

    // Beyond the half-second window, so the drag becomes a step separate from the load.
    now += 1000;
    processor.drag(bassGain, 4.0f);
    editorNotices(bassGain);
    ASSERT_TRUE(store->modified);
    ASSERT_EQ(steps(), 2u);

    now += 100; // well inside the grouping window
    load("u-3");
    ASSERT_EQ(steps(), 3u);
    EXPECT_FLOAT_EQ(processor.plain(bassGain), 3.0f);
    EXPECT_FALSE(store->modified);
    log.modified.clear();

    undo.undo();
    EXPECT_FLOAT_EQ(processor.plain(bassGain), 4.0f);
    EXPECT_EQ(current(), "u-1");
    EXPECT_EQ(processor.lastPresetRecorded, "u-1");
    EXPECT_TRUE(store->modified);
    // Exactly one report: the flag goes straight from false to true, without passing through other
    // states while values and preset are restored.
    EXPECT_EQ(log.modified, std::vector<bool>{true});

    undo.undo(); // the drag: its values and the flag as they were before it
    EXPECT_FLOAT_EQ(processor.plain(bassGain), 1.0f);
    EXPECT_EQ(current(), "u-1");
    EXPECT_FALSE(store->modified);

    redoAll();
    EXPECT_FLOAT_EQ(processor.plain(bassGain), 3.0f);
    EXPECT_EQ(current(), "u-3");
    EXPECT_EQ(processor.lastPresetRecorded, "u-3");
    EXPECT_FALSE(store->modified);
}

TEST_F(ManagerWithPresets, BeginChangeDiscardsAnOpenGesture)
{
    load("u-1");
    processor.press(bassGain);
    processor.setPlain(bassGain, 6.0f);
    load("u-2"); // the bracket replaces the drag's pending change
    processor.release(bassGain);
    // The two steps are the two loads. The move from 1 to 6 has no step of its own, but 6 is the
    // value the second load started from, so undoing that load returns to 6 with u-1 selected, and
    // the late release adds nothing.
    EXPECT_EQ(steps(), 2u);
    undo.undo();
    EXPECT_FLOAT_EQ(processor.plain(bassGain), 6.0f);
    EXPECT_EQ(current(), "u-1");
}

TEST_F(ManagerWithPresets, ToggleBeforeAnySnapshotOnlyStoresAndFlips)
{
    processor.setPlain(bassGain, 2.0f);
    // toggleAB returns the slot now active, 0 for A and 1 for B. B holds nothing yet, so A stores
    // the 2 and the values stay as they are.
    EXPECT_EQ(manager.toggleAB(store->getLastPresetId(), false), 1);
    EXPECT_FLOAT_EQ(processor.plain(bassGain), 2.0f);

    processor.setPlain(bassGain, 7.0f);
    EXPECT_EQ(manager.toggleAB(store->getLastPresetId(), false), 0);
    EXPECT_FLOAT_EQ(processor.plain(bassGain), 2.0f) << "A comes back";
    EXPECT_EQ(manager.toggleAB(store->getLastPresetId(), false), 1);
    EXPECT_FLOAT_EQ(processor.plain(bassGain), 7.0f) << "B kept the change";
    EXPECT_EQ(steps(), 0u) << "switching is not an undo step";
}

TEST_F(ManagerWithPresets, CopyToBothThenChangeThenToggleRestoresTheOtherSlotWithItsPreset)
{
    load("u-1");
    const size_t stepsBefore = steps();
    // With true, the current state goes into both slots before the switch, here u-1 with bass 1
    // and treble 0.
    EXPECT_EQ(manager.toggleAB(store->getLastPresetId(), true), 1);
    EXPECT_EQ(manager.getActiveSlot(), 1);

    load("u-3"); // the change, made while B is active
    processor.drag(bassGain, 5.0f);
    processor.drag(trebleGain, 5.0f);
    editorNotices(bassGain);
    ASSERT_TRUE(store->modified);
    // The clock has not moved since the load, so the test does not fix how many steps the two
    // drags make. It only requires that the changes add some and the toggles below add none.
    const size_t stepsAfterChange = steps();

    EXPECT_EQ(manager.toggleAB(store->getLastPresetId(), false), 0);
    EXPECT_FLOAT_EQ(processor.plain(bassGain), 1.0f);
    EXPECT_FLOAT_EQ(processor.plain(trebleGain), 0.0f);
    EXPECT_EQ(current(), "u-1");
    EXPECT_FALSE(store->modified);

    EXPECT_EQ(manager.toggleAB(store->getLastPresetId(), false), 1);
    EXPECT_FLOAT_EQ(processor.plain(bassGain), 5.0f);
    EXPECT_FLOAT_EQ(processor.plain(trebleGain), 5.0f);
    EXPECT_EQ(current(), "u-3");
    EXPECT_TRUE(store->modified);

    EXPECT_EQ(steps(), stepsAfterChange);
    EXPECT_GT(stepsAfterChange, stepsBefore);
}

TEST_F(ManagerWithPresets, SnapshotsOfAGoneStoreRestoreOnlyValues)
{
    load("u-1");
    now += 1000;
    // The second that passed before it keeps the drag apart from the load, so one undo goes from 4
    // to the 1 of u-1 and no further.
    processor.drag(bassGain, 4.0f);
    store.reset();
    EXPECT_TRUE(undo.undo());
    EXPECT_FLOAT_EQ(processor.plain(bassGain), 1.0f);
}

// Links, on a small table of rules: the product's own table has none.
class LinkedParameters : public ::testing::Test
{
protected:
    ManagerTestProcessor processor;
    // Runs on its default clock; each test here makes at most one drag, so grouping plays no part.
    KelUndoManager undo;

    // Each rule is stored under the parameter whose change triggers it and names the parameter to
    // adjust. With a ratio of 2, bass at 2 allows treble up to 4.
    static ParameterLinkRules rules()
    {
        ParameterLinkRules r{};
        r[size_t(bassGain)].upperBoundTarget = trebleGain; // treble gain <= 2 x bass gain
        r[size_t(bassGain)].ratio = 2.0f;
        r[size_t(trebleGain)].lowerBoundTarget = bassGain; // bass gain >= treble gain
        r[size_t(trebleGain)].ratio = 1.0f;
        r[size_t(lowCut)].exclusivePartners = {highCut};
        return r;
    }
    KelParameterManager manager{processor, undo, rules()};
};

TEST_F(LinkedParameters, BoundTargetFollowsAndTheStepHoldsBoth)
{
    // Bass 6 with treble 8 already breaks the rule that bass is at least treble, yet both values
    // stand because no gesture is open. The drag to 2 then limits treble to 2 x 2 = 4, and undo
    // brings back 6 and 8 without applying the links again.
    processor.setPlain(bassGain, 6.0f);
    processor.setPlain(trebleGain, 8.0f);
    processor.drag(bassGain, 2.0f);
    EXPECT_FLOAT_EQ(processor.plain(trebleGain), 4.0f);
    ASSERT_EQ(undo.getHistory().size(), 1u);

    undo.undo();
    EXPECT_FLOAT_EQ(processor.plain(bassGain), 6.0f);
    EXPECT_FLOAT_EQ(processor.plain(trebleGain), 8.0f);
}

TEST_F(LinkedParameters, TargetsOwnRuleMovesTheSourceWhenTheTargetStays)
{
    processor.setPlain(bassGain, 6.0f);
    processor.setPlain(trebleGain, 4.0f);
    processor.drag(bassGain, 3.0f); // 4 <= 2 x 3 keeps treble; bass >= treble lifts bass to 4
    EXPECT_FLOAT_EQ(processor.plain(trebleGain), 4.0f);
    EXPECT_FLOAT_EQ(processor.plain(bassGain), 4.0f);
}

TEST_F(LinkedParameters, ExclusivePartnerSwitchesOff)
{
    processor.setPlain(highCut, 1.0f);
    processor.drag(lowCut, 1.0f);
    EXPECT_FLOAT_EQ(processor.plain(highCut), 0.0f);
    // Only lowCut was dragged, but the partner's switch-off belongs to the same step, so one undo
    // restores both.
    undo.undo();
    EXPECT_FLOAT_EQ(processor.plain(lowCut), 0.0f);
    EXPECT_FLOAT_EQ(processor.plain(highCut), 1.0f);
}

TEST_F(LinkedParameters, ChangesOutsideAGestureApplyNoLinks)
{
    processor.setPlain(highCut, 1.0f);
    processor.setPlain(lowCut, 1.0f);
    // Both switches stay on: a value that arrives without a press, such as host automation, is
    // taken as it is and moves no other parameter.
    EXPECT_FLOAT_EQ(processor.plain(highCut), 1.0f);
}
} // namespace
