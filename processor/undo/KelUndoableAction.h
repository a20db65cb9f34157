#pragma once

// One change that the undo history can revert and reapply. Actions are
// recorded after the change has happened; perform reapplies it, undo reverts
// it. Returning false stops the redo or undo of the step at this action.
class KelUndoableAction
{
public:
    virtual ~KelUndoableAction() = default;
    virtual bool perform() = 0;
    virtual bool undo() = 0;
};
