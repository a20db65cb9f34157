/*
 * Keeps the steps in a vector, with position counting those currently applied: steps below it can
 * be undone, steps from it onwards redone. Recording cuts off the redoable tail first, and undo or
 * redo closes the current step to further actions.
 */
#include "KelUndoManager.h"

#include <sys/time.h>

int64_t KelUndoManager::wallClockMs()
{
    timeval now{};
    gettimeofday(&now, nullptr);
    return int64_t(now.tv_sec) * 1000 + int64_t(now.tv_usec) / 1000;
}

KelUndoManager::KelUndoManager(Clock c) : clock(std::move(c))
{
    history.reserve(1000);
}

KelUndoManager::~KelUndoManager()
{
    // Emptied before the signal, so a listener that queries the history sees none.
    history.clear();
    position = 0;
    startNewSet = true;
    undoStateChanged.emit(false, false);
}

bool KelUndoManager::perform(KelUndoableAction* rawAction, bool performNow)
{
    const std::shared_ptr<KelUndoableAction> action(rawAction);
    if (performNow)
        action->perform();

    // With 5 steps and position 3, the last two go.
    history.resize(position);
    if (history.empty() || startNewSet)
    {
        auto step = std::make_shared<KelActionSet>();
        step->timeMs = clock();
        history.push_back(std::move(step));
    }
    history.back()->actions.push_back(action);
    startNewSet = false;
    position = unsigned(history.size());

    undoStateChanged.emit(true, false);
    return true;
}

bool KelUndoManager::undo()
{
    if (!canUndo())
        return false;

    // This shared pointer keeps the step alive if an action changes the history during the loop.
    // Actions revert newest first, since later ones build on earlier ones.
    const auto step = history[position - 1];
    bool complete = true;
    for (auto it = step->actions.rbegin(); it != step->actions.rend() && complete; ++it)
        complete = (*it)->undo();
    if (complete)
        --position;

    startNewSet = true;
    undoStateChanged.emit(canUndo(), canRedo());
    return true;
}

bool KelUndoManager::redo()
{
    if (!canRedo())
        return false;

    // Before the increment, position is the index of the next step to reapply.
    const auto step = history[position];
    bool complete = true;
    for (auto it = step->actions.begin(); it != step->actions.end() && complete; ++it)
        complete = (*it)->perform();
    if (complete)
        ++position;

    startNewSet = true;
    undoStateChanged.emit(canUndo(), canRedo());
    return true;
}

int64_t KelUndoManager::currentStepTimeMs() const
{
    return position > 0 && position <= history.size() ? history[position - 1]->timeMs : 0;
}

void KelUndoManager::startNewSetIfStepExpired()
{
    // Age counts from the step's creation, not its latest action: a step made at 1000 accepts
    // changes at 1499 but not at 1500.
    if (clock() - currentStepTimeMs() >= groupingWindowMs)
        startNewSet = true;
}
