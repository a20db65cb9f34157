/*
 * Walks the rows of the focus order table and asks the caller's test about each one; both public
 * functions are the same search with a step of +1 or -1.
 */
#include "ControlFocusOrder.h"

#include "ParameterTable.h"

namespace
{
bool rowAccepted(int row, bool advancedPaneOpen, const ControlAcceptsFocus& accepts)
{
    const int parameter = controlFocusOrder.at(size_t(row));
    if (!advancedPaneOpen && isAdvancedPane(parameterSpec(parameter).pane))
        return false;
    // An empty test function accepts nothing, so the search then ends in -1.
    return accepts && accepts(parameter);
}

int search(int currentParameter, bool advancedPaneOpen, const ControlAcceptsFocus& accepts, int step)
{
    if (!isParameterIndex(currentParameter))
    {
        // From no control a single row is tried, without moving on to others.
        const int row = step > 0 ? 0 : numParameters - 1;
        return rowAccepted(row, advancedPaneOpen, accepts) ? controlFocusOrder.at(size_t(row)) : -1;
    }
    int row = parameterSpec(currentParameter).displayOrder;
    for (int tried = 0; tried < numParameters; ++tried)
    {
        // Adding numParameters keeps the sum from going negative: stepping back from row 0 gives
        // (0 - 1 + 24) % 24 = 23.
        row = (row + step + numParameters) % numParameters;
        if (rowAccepted(row, advancedPaneOpen, accepts))
            return controlFocusOrder.at(size_t(row));
    }
    return -1;
}
} // namespace

int nextFocusParameter(int currentParameter, bool advancedPaneOpen, const ControlAcceptsFocus& accepts)
{
    return search(currentParameter, advancedPaneOpen, accepts, 1);
}

int previousFocusParameter(int currentParameter, bool advancedPaneOpen, const ControlAcceptsFocus& accepts)
{
    return search(currentParameter, advancedPaneOpen, accepts, -1);
}
