#pragma once
// The keyboard focus order over the 24 parameter controls, as a search over
// focus rows: row r holds the parameter whose display order is r. Pure, so the
// editor's traverser supplies only its test of a control; message thread.

#include <functional>

// Whether the control of a parameter may take the focus now (enabled, showing,
// wanting focus, not hidden behind a modal view).
using ControlAcceptsFocus = std::function<bool(int parameterIndex)>;

// The parameter whose control Tab moves to from the control of
// currentParameter, or from something that is no control when it is -1: the
// next accepted row after the current one, wrapping, at most 24 rows (the last
// one the current row itself); from no control, row 0 when it is accepted.
// -1 when no row is accepted. With the advanced pane closed its controls are
// never accepted. A current parameter outside 0..23 counts as no control.
int nextFocusParameter(int currentParameter, bool advancedPaneOpen, const ControlAcceptsFocus& accepts);

// The same backwards (Shift-Tab); from no control, row 23 when it is accepted.
int previousFocusParameter(int currentParameter, bool advancedPaneOpen, const ControlAcceptsFocus& accepts);
