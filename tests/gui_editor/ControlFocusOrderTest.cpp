/*
 * Checks the search for the control that Tab or Shift-Tab reaches next, as a walk over a fixed
 * order of 24 rows that wraps at both ends. Both search functions take and return parameter
 * indexes, not row numbers, with -1 for no control. A caller's predicate can refuse single
 * controls, and a closed pane takes out the last six rows before the predicate is asked. The cases
 * cover single steps, the end of a fruitless search and one full round.
 */
#include "ControlFocusOrder.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace
{
// Accepts every parameter but those listed.
ControlAcceptsFocus allBut(std::set<int> refused)
{
    // The set is captured by copy because the returned function outlives the argument. An empty
    // set accepts every parameter.
    return [refused](int parameter) { return refused.count(parameter) == 0; };
}
} // namespace

TEST(ControlFocusOrder, TabAndShiftTabThroughTheRows)
{
    struct Case
    {
        const char* name;
        int current;
        bool forward;
        bool paneOpen;
        std::set<int> refused;
        int expected;
    };
    // For example, Shift-Tab from row 0 with the pane closed and parameter 0 refused passes rows
    // 23 to 18 as advanced, then row 17, which is parameter 0, and stops at row 16, parameter 12.
    // Starting from no control is no search: only the row at that end is tried, and a refusal
    // gives -1.
    const std::vector<Case> cases{
        {"Tab from row 0", 20, true, true, {}, 4},
        {"Tab from row 16 (parameter 12)", 12, true, true, {}, 0},
        {"Tab from the last row wraps", 23, true, true, {}, 20},
        {"Shift-Tab from row 0, pane open", 20, false, true, {}, 23},
        {"Shift-Tab from row 0, pane closed skips rows 23 to 18", 20, false, false, {}, 0},
        {"Shift-Tab from row 0, pane closed, parameter 0 refused", 20, false, false, {0}, 12},
        {"Tab from row 17, pane closed, wraps past the advanced rows", 0, true, false, {}, 20},
        {"Tab from row 17, pane open", 0, true, true, {}, 17},
        {"Tab skips a refused control", 20, true, true, {4, 6}, 5},
        {"Tab with only the current one accepted comes back to it", 20, true, true, {4, 6, 5, 21, 8, 7, 9, 1, 2, 3, 13, 14, 15, 10, 11, 12, 0, 17, 16, 18, 19, 22, 23}, 20},
        {"From no control: row 0", -1, true, true, {}, 20},
        {"From no control, row 0 refused: none", -1, true, true, {20}, -1},
        {"Backwards from no control: row 23", -1, false, true, {}, 23},
        {"Backwards from no control, pane closed: none", -1, false, false, {}, -1},
        {"An index beyond the table counts as no control", 24, true, true, {}, 20},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto accepts = allBut(c.refused);
        const int result = c.forward ? nextFocusParameter(c.current, c.paneOpen, accepts)
                                     : previousFocusParameter(c.current, c.paneOpen, accepts);
        EXPECT_EQ(result, c.expected);
    }
}

TEST(ControlFocusOrder, NoAcceptedControlGivesUpAfterOneRound)
{
    int asked = 0;
    const ControlAcceptsFocus none = [&asked](int) {
        ++asked;
        return false;
    };
    EXPECT_EQ(nextFocusParameter(20, true, none), -1);
    // The round includes the starting control itself, asked last, which is why a lone accepted
    // control can be returned to.
    EXPECT_EQ(asked, 24);
    asked = 0;
    EXPECT_EQ(previousFocusParameter(20, false, none), -1);
    EXPECT_EQ(asked, 18); // the six advanced rows are refused without asking
    // An empty predicate gives -1 too, where calling it would throw.
    EXPECT_EQ(nextFocusParameter(20, true, ControlAcceptsFocus{}), -1);
}

// Every parameter is reached exactly once in one round of Tab.
TEST(ControlFocusOrder, OneRoundVisitsEveryControlInRowOrder)
{
    const std::vector<int> rows{20, 4, 6, 5, 21, 8, 7, 9, 1, 2, 3, 13, 14, 15, 10, 11, 12, 0, 17, 16, 18, 19, 22, 23};
    int current = -1;
    // Each result is the start of the next step, so a single wrong row would also upset the steps
    // after it.
    for (const int expected : rows)
    {
        current = nextFocusParameter(current, true, allBut({}));
        EXPECT_EQ(current, expected);
    }
    EXPECT_EQ(nextFocusParameter(current, true, allBut({})), 20);
}
