#pragma once
// The plug-in's undo history: a list of steps, each one or more actions.
// Message thread only; no locks.

#include <KelSignals.h>
#include "KelUndoableAction.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// One undo step: its actions in recording order and its creation time.
struct KelActionSet
{
    std::vector<std::shared_ptr<KelUndoableAction>> actions;
    int64_t timeMs = 0;
};

class KelUndoManager
{
public:
    // Milliseconds since the epoch; the wall clock unless a test injects its own.
    using Clock = std::function<int64_t()>;
    static int64_t wallClockMs();

    // Changes that end less than this long after the current step was created
    // join that step.
    static constexpr int64_t groupingWindowMs = 500;

    explicit KelUndoManager(Clock clock = wallClockMs);
    virtual ~KelUndoManager();

    KelUndoManager(const KelUndoManager&) = delete;
    KelUndoManager& operator=(const KelUndoManager&) = delete;

    // Takes ownership of action and records it: into the last step, or into a
    // new step when startNewSet is set or the history is empty. Steps that
    // could have been redone are dropped first. Returns true.
    bool perform(KelUndoableAction* action, bool performNow);

    // Revert the current step, or reapply the next one; false when there is none.
    bool undo();
    bool redo();

    bool canUndo() const { return !history.empty() && position > 0; }
    bool canRedo() const { return !history.empty() && position < history.size(); }

    // Creation time of the step undo would revert; 0 when there is none.
    int64_t currentStepTimeMs() const;

    // Requests a new step when the current one is at least groupingWindowMs old,
    // so that quick successive adjustments join one step.
    void startNewSetIfStepExpired();

    const std::vector<std::shared_ptr<KelActionSet>>& getHistory() const { return history; }
    unsigned getPosition() const { return position; }

    KelSignals::Signal<void(bool, bool)> undoStateChanged;

    // Set by the parameter manager to force the next recorded action into a new step.
    bool startNewSet = true;

private:
    Clock clock;
    std::vector<std::shared_ptr<KelActionSet>> history;
    unsigned position = 0;
};
