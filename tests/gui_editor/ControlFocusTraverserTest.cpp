// The editor's focus traverser over real controls in a window on the bare X
// display: which controls a Tab may reach as they are disabled, hidden, refuse
// focus or sit behind a modal view.
#include "BareXDisplay.h"
#include "ControlFixture.h"
#include "ControlFocusTraverser.h"

#include <memory>
#include <vector>

class FocusTraverser : public ControlFixture
{
protected:
    void SetUp() override
    {
        // Static, so one display serves all tests of the process. Without it the skip leaves SetUp
        // early and the test body does not run.
        static BareXDisplay display;
        if (!display.available())
            GTEST_SKIP() << "no X display";
        showParent();
        parent.setWantsKeyboardFocus(true);
        // Controls are stored by parameter index, so control(20) is the one in the first row of
        // the focus order.
        for (unsigned index = 0; index < 24; ++index)
            controls.push_back(makeControl<KelBlankControl>(index));
    }

    KelControl& control(int index) { return *controls.at(size_t(index)); }

    juce::Component* next(int from, bool paneOpen = true)
    {
        // A traverser is built for each call with the pane state asked for. A negative start
        // passes the parent, which is not one of the controls and so counts as no control.
        ControlFocusTraverser traverser(parent, controls, paneOpen);
        return traverser.getNextComponent(from < 0 ? static_cast<juce::Component*>(&parent) : &control(from));
    }
    juce::Component* previous(int from, bool paneOpen = true)
    {
        ControlFocusTraverser traverser(parent, controls, paneOpen);
        return traverser.getPreviousComponent(from < 0 ? static_cast<juce::Component*>(&parent) : &control(from));
    }

    std::vector<std::shared_ptr<KelControl>> controls;
};

TEST_F(FocusTraverser, TabSkipsControlsThatCannotTakeTheFocus)
{
    EXPECT_EQ(next(20), &control(4));
    EXPECT_EQ(previous(20), &control(23));
    EXPECT_EQ(previous(20, false), &control(0));
    EXPECT_EQ(next(-1), &control(20));
    EXPECT_EQ(previous(-1), &control(23));

    // Parameters 4, 6 and 5 follow 20 in the order, and each is ruled out for a different reason.
    // The next one, 21, is reached in one step, and going back from it passes the same three.
    control(4).setEnabled(false);
    control(6).setVisible(false);
    control(5).setWantsKeyboardFocus(false);
    EXPECT_EQ(next(20), &control(21));
    EXPECT_EQ(previous(21), &control(20));

    // From no control only the first row is tried, so losing control 20 gives nothing although
    // others would accept.
    control(20).setEnabled(false);
    EXPECT_EQ(next(-1), nullptr);
}

TEST_F(FocusTraverser, NothingIsReachableBehindAModalViewOrADisabledEditor)
{
    for (const auto& c : controls)
        c->setAccentHidden(true);
    EXPECT_EQ(next(20), nullptr);
    EXPECT_EQ(previous(-1), nullptr);
    // With one control left, both directions end at it.
    control(9).setAccentHidden(false);
    EXPECT_EQ(next(20), &control(9));
    EXPECT_EQ(previous(20), &control(9));

    ControlFocusTraverser traverser(parent, controls, true);
    EXPECT_EQ(traverser.getDefaultComponent(nullptr), &parent);
    parent.setEnabled(false); // disables every control through its ancestor
    EXPECT_EQ(traverser.getDefaultComponent(nullptr), nullptr);
    EXPECT_EQ(next(20), nullptr);
    // Enabled again so that the unwanted keyboard focus is the only reason left for the null
    // result.
    parent.setEnabled(true);
    parent.setWantsKeyboardFocus(false);
    EXPECT_EQ(traverser.getDefaultComponent(&parent), nullptr);
}

TEST_F(FocusTraverser, AShortControlListThrows)
{
    // The first row is parameter 20, beyond a list of ten. Starting from the parent keeps the
    // helper's own range check out of it, so the exception comes from the traverser.
    controls.resize(10);
    EXPECT_THROW(next(-1), std::out_of_range);
}
