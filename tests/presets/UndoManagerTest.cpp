/*
 * Feeds changes of a plain integer to the undo history and reads back the value, the log of calls
 * and the emitted undo and redo states. The fixture supplies the clock, so step times are exact. A
 * change is recorded after it has happened; undo and redo then write the integer through the
 * reference each action holds.
 */
#include <KelUndoManager.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace std::string_literals;

namespace
{
// A change of one value, logging what the history does with it.
struct SetValue : KelUndoableAction
{
    // b is what undo() writes and a what perform() writes. With ok false both still write and log,
    // then report failure.
    SetValue(int& t, int b, int a, std::vector<std::string>& l, bool ok = true)
        : target(t), before(b), after(a), log(l), succeeds(ok)
    {
    }
    bool perform() override
    {
        target = after;
        log.push_back("perform "s + std::to_string(after));
        return succeeds;
    }
    bool undo() override
    {
        target = before;
        log.push_back("undo "s + std::to_string(before));
        return succeeds;
    }
    // Must be alive whenever the history performs or undoes the action.
    int& target;
    int before, after;
    std::vector<std::string>& log;
    bool succeeds;
};

// Keeps each emitted pair in order, so a test can check the latest state and also how many signals
// came.
struct StateLog : KelSignals::Trackable
{
    std::vector<std::pair<bool, bool>> states;
    void onState(bool canUndo, bool canRedo) { states.emplace_back(canUndo, canRedo); }
};

class UndoHistory : public ::testing::Test
{
protected:
    // Milliseconds, read by the history through the lambda; time stands still unless a test moves
    // it.
    int64_t now = 1'000'000;
    KelUndoManager history{[this] { return now; }};
    StateLog states;
    std::vector<std::string> log;
    int value = 0;

    void SetUp() override { history.undoStateChanged.connect(&StateLog::onState, &states); }

    // A finished change from the current value to next, recorded after it happened.
    void change(int next, bool newStep = true)
    {
        // The flag is only ever set here: with newStep false, a request left by an earlier undo or
        // redo stays in force.
        if (newStep)
            history.startNewSet = true;
        // false records the action without performing it. The before value is read here, ahead of
        // the assignment below.
        history.perform(new SetValue(value, value, next, log), false);
        value = next;
    }
    size_t steps() const { return history.getHistory().size(); }
};

// The single state seen at the end comes from change(1); the three refused calls emit none.
TEST_F(UndoHistory, NothingToUndoOrRedoReturnsFalseAndStaysQuiet)
{
    EXPECT_FALSE(history.undo());
    EXPECT_FALSE(history.redo());
    change(1);
    EXPECT_FALSE(history.redo());
    EXPECT_EQ(states.states.size(), 1u);
}

TEST_F(UndoHistory, DragIsOneStepThatUndoesAndRedoes)
{
    value = 2;
    change(5);
    EXPECT_EQ(steps(), 1u);
    EXPECT_TRUE(log.empty()) << "recording does not perform";
    EXPECT_EQ(states.states.back(), std::make_pair(true, false));

    EXPECT_TRUE(history.undo());
    EXPECT_EQ(value, 2);
    EXPECT_EQ(states.states.back(), std::make_pair(false, true));
    EXPECT_TRUE(history.redo());
    EXPECT_EQ(value, 5);
    EXPECT_EQ(states.states.back(), std::make_pair(true, false));
}

TEST_F(UndoHistory, PerformNowAppliesTheAction)
{
    history.perform(new SetValue(value, 0, 3, log), true);
    EXPECT_EQ(value, 3);
    EXPECT_EQ(log, std::vector<std::string>{"perform 3"});
}

// The step holds 0 to 1 and 1 to 2. Undone last first it writes 1, then 0; in recording order the
// value would end at 1.
TEST_F(UndoHistory, ActionsWithoutNewStepRequestShareAStepAndUndoInReverse)
{
    change(1);
    change(2, false);
    EXPECT_EQ(steps(), 1u);
    EXPECT_TRUE(history.undo());
    EXPECT_EQ(log, (std::vector<std::string>{"undo 1", "undo 0"}));
    EXPECT_EQ(value, 0);
    EXPECT_FALSE(history.canUndo());
}

// After one undo the value is 2, so the new action records 2 as its before value and replaces the
// third step: the count is 3, not 4.
TEST_F(UndoHistory, NewActionAfterUndoDropsTheRedoTail)
{
    change(1);
    change(2);
    change(3);
    history.undo();
    change(9);
    ASSERT_EQ(steps(), 3u);
    EXPECT_EQ(history.getPosition(), 3u);
    EXPECT_FALSE(history.canRedo());
    history.undo();
    EXPECT_EQ(value, 2);
}

// The flag is cleared by hand midway, so the second undo and redo must raise it again for
// change(3, false) to get a step of its own.
TEST_F(UndoHistory, UndoAndRedoForceTheNextActionIntoANewStep)
{
    change(1);
    change(2);
    history.undo();
    history.redo();
    history.startNewSet = false;
    history.undo();
    history.redo();
    change(3, false);
    EXPECT_EQ(steps(), 3u);
}

// Both actions share one step. Undo begins with the later one, which fails, yet undo() returns
// true and the step can still be undone.
TEST_F(UndoHistory, FailingActionStopsTheStepAndKeepsThePosition)
{
    history.startNewSet = true;
    history.perform(new SetValue(value, 0, 1, log), false);
    history.perform(new SetValue(value, 1, 2, log, false), false);
    EXPECT_TRUE(history.undo());
    EXPECT_EQ(log, std::vector<std::string>{"undo 1"}) << "the earlier action is not reached";
    EXPECT_EQ(history.getPosition(), 1u);
    EXPECT_TRUE(history.canUndo());
}

TEST_F(UndoHistory, MoreThanAThousandStepsAllStay)
{
    for (int i = 1; i <= 1500; ++i)
        change(i);
    EXPECT_EQ(steps(), 1500u);
    for (int i = 0; i < 1500; ++i)
        ASSERT_TRUE(history.undo());
    EXPECT_EQ(value, 0);
}

// Quick successive adjustments join the step they follow; the parameter
// manager asks for a new step once the current one is half a second old.
TEST_F(UndoHistory, GroupingWindowJoinsQuickChangesToTheCurrentStep)
{
    struct Case
    {
        int64_t afterMs;
        size_t steps;
    };
    // A new manager for each case keeps the counts apart. The limit is inclusive: 499 ms joins the
    // step, 500 ms starts another.
    for (const Case c : {Case{0, 1}, Case{300, 1}, Case{499, 1}, Case{500, 2}, Case{600, 2}})
    {
        KelUndoManager fresh{[this] { return now; }};
        int v = 0;
        now = 1'000'000;
        fresh.perform(new SetValue(v, 0, 1, log), false);
        now += c.afterMs;
        fresh.startNewSetIfStepExpired();
        fresh.perform(new SetValue(v, 1, 2, log), false);
        EXPECT_EQ(fresh.getHistory().size(), c.steps) << c.afterMs << " ms after the step";
    }
}

// The steps are made at 1,000,000 and 1,002,000. Undoing the second makes the first current; with
// none left the time is 0.
TEST_F(UndoHistory, GroupingWindowMeasuresFromTheStepUndoWouldRevert)
{
    change(1);
    now += 2000;
    change(2);
    history.undo();
    EXPECT_EQ(history.currentStepTimeMs(), 1'000'000);
    history.undo();
    EXPECT_EQ(history.currentStepTimeMs(), 0);
}

// The joining change at 42,100 leaves the step's time alone, so a run of quick changes does not
// stretch its window.
TEST_F(UndoHistory, AStepRecordsTheClockAtItsCreation)
{
    now = 42'000;
    change(1);
    now = 42'100;
    change(2, false);
    EXPECT_EQ(history.getHistory().front()->timeMs, 42'000);
    EXPECT_EQ(history.currentStepTimeMs(), 42'000);
}

// time() drops the fraction of a second, which alone can put the two readings almost a second
// apart.
TEST(UndoHistoryClock, WallClockIsMillisecondsSinceTheEpoch)
{
    const int64_t ms = KelUndoManager::wallClockMs();
    const int64_t seconds = int64_t(std::time(nullptr));
    EXPECT_NEAR(double(ms) / 1000.0, double(seconds), 2.0);
}

// The log is declared outside the inner scope because the signal comes from the history's
// destructor.
TEST(UndoHistoryLifetime, DestructionAnnouncesAnEmptyHistory)
{
    StateLog states;
    {
        KelUndoManager history;
        history.undoStateChanged.connect(&StateLog::onState, &states);
    }
    ASSERT_EQ(states.states.size(), 1u);
    EXPECT_EQ(states.states[0], std::make_pair(false, false));
}
} // namespace
