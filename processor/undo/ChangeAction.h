#pragma once
// An undo step's record of one finished change: the state before and after.
// Recorded after the change happened; undo restores before, redo after.

#include "KelUndoableAction.h"
#include "StateSnapshot.h"

struct ChangeAction : KelUndoableAction
{
    StateSnapshot before;
    StateSnapshot after;

    bool perform() override
    {
        after.restore();
        return true;
    }

    bool undo() override
    {
        before.restore();
        return true;
    }
};
