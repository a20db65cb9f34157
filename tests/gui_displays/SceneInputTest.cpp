// The scene's element list, drawn set, mouse routing with its gesture edges,
// keyboard focus and arrow keys routed to controls.
#include "KelSketchAbstract.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <string>

namespace
{
// An element that records what reaches it and reports a change of its
// binding parameter on presses and drags.
class RecordingElement : public MRVSketch
{
public:
    // The order is set before the element reaches addElement, so the scene can sort by it.
    explicit RecordingElement(int id, int order = 0) : MRVSketch(id) { drawOrder = order; }
    // Appends the event kind as one digit, so a log reads as a sequence: the tests below see 0 for
    // enter, 1 for exit, 2 for press, 3 for release, 4 for move and 5 for drag.
    bool mouseEvent(int kind, const SketchMouseEvent& event, std::vector<ParameterChange>& changes) override
    {
        log += std::to_string(kind);
        lastX = event.x;
        lastDownX = event.downX;
        // Presses and drags report a change of the bound parameter, which is what makes the scene
        // open a gesture. Moves, enters, exits and releases report none.
        if (kind == mouseDown || kind == mouseDrag)
            changes.push_back({spec->bindingParameter, 0.5f, 0, false});
        return handles;
    }
    void arrowKeyTargets(const SketchKey&, std::vector<int32_t>& targets) override { targets = arrowTargets; }
    void advance(float) override { ++advances; }
    void visibilityChanged() override { ++visibilityChanges; }

    std::string log;
    float lastX = 0, lastDownX = 0;
    bool handles = true;
    std::vector<int32_t> arrowTargets;
    int advances = 0, visibilityChanges = 0;
};

struct RecordingControl : SketchControlTarget
{
    // Repeated codes are kept, so a test can count how often one key press was delivered.
    void arrowKeyDown(const SketchKey& key) override { downs.push_back(key.keyCode); }
    void keyUp(const SketchKey& key) override { ups.push_back(key.keyCode); }
    bool moveFocusFromControl(bool forward) override
    {
        // The direction is recorded even when hasNeighbour is false and the control answers that
        // the focus could not move.
        moves.push_back(forward);
        return hasNeighbour;
    }
    std::vector<int> downs, ups;
    std::vector<bool> moves;
    bool hasNeighbour = true;
};

struct RecordingOrigin : SketchKeyOrigin
{
    void returnFocusToEditor() override { ++editor; }
    void focusPreviousSibling() override { ++sibling; }
    int editor = 0, sibling = 0;
};

// The press position is passed apart from the current one, so a drag can be far from where its
// button went down.
SketchMouseEvent at(float x, float y, float downX, float downY, int clicks = 1)
{
    return {x, y, downX, downY, clicks, 0, false};
}

class SceneTest : public ::testing::Test
{
protected:
    // The elements are added out of draw order on purpose. After sorting, impulse is at index 0,
    // meter at 1 and sidebar at 2, and these are the indexes the focus tests use for
    // focusedElement.
    void SetUp() override
    {
        sidebar = std::make_shared<RecordingElement>(4, 1);  // 494, 64, 54 × 54
        impulse = std::make_shared<RecordingElement>(5, 0);  // 552, 322, 170 × 48, advanced pane
        meter = std::make_shared<RecordingElement>(3, 0);    // over a control: takes no mouse input
        scene.addElement(sidebar);
        scene.addElement(impulse);
        scene.addElement(meter);
        // A parameter without an entry in the map gives null, so a test registers a control simply
        // by naming it, as in controls[18].
        scene.controlLookup = [this](unsigned p) -> SketchControlTarget* { return controls.count(p) ? &controls[p] : nullptr; };
        scene.advancedPaneOpen = true;
    }
    bool route(int kind, SketchMouseEvent e)
    {
        // Changes are those of the latest event only, while gestures pile up over the whole test
        // so that a begin can be matched with its end.
        changes.clear();
        return scene.routeMouse(kind, e, changes, gestures);
    }

    KelSketchAbstract scene{SketchConfig{}};
    std::shared_ptr<RecordingElement> sidebar, impulse, meter;
    std::map<unsigned, RecordingControl> controls;
    std::vector<ParameterChange> changes;
    std::vector<GestureEvent> gestures;
};

// The insertion orders are 1, 0, 0. Impulse and meter tie at 0 and keep the order in which they
// were added, and sidebar moves to the end.
TEST_F(SceneTest, ElementsAreSortedStablyByDrawOrder)
{
    ASSERT_EQ(scene.elements.size(), 3u);
    EXPECT_EQ(scene.elements[0], impulse);
    EXPECT_EQ(scene.elements[1], meter);
    EXPECT_EQ(scene.elements[2], sidebar);
}

TEST_F(SceneTest, DrawnSetFollowsThePaneAndFailures)
{
    scene.renderFrame(false);
    EXPECT_EQ(scene.drawList.size(), 3u);
    EXPECT_TRUE(impulse->shown && impulse->redrawAll);
    EXPECT_EQ(impulse->advances, 1);

    // Two separate reasons leave an element out: the closed pane removes impulse, and the failed
    // id 4 removes sidebar. Only meter remains.
    scene.advancedPaneOpen = false;
    scene.failedElements.insert(4);
    scene.renderFrame(false);
    ASSERT_EQ(scene.drawList.size(), 1u);
    EXPECT_EQ(scene.drawList[0], meter);
    EXPECT_FALSE(impulse->shown || sidebar->shown);
    // The first frame showed it and the second hid it, which makes two changes.
    EXPECT_EQ(impulse->visibilityChanges, 2);
    EXPECT_EQ(impulse->advances, 1) << "left-out elements are not advanced";
    scene.renderFrame(false);
    EXPECT_EQ(impulse->visibilityChanges, 2) << "only changes of the shown flag are reported";
}

TEST_F(SceneTest, DragKeepsGoingToTheElementWhereTheButtonWentDown)
{
    // The pointer was over no element before, so the press is preceded by an enter, giving 0 and
    // then 2.
    EXPECT_TRUE(route(mouseDown, at(500, 70, 500, 70)));
    EXPECT_EQ(sidebar->log, "02");
    // 500 in the scene less the element's left edge at 494 gives 6.
    EXPECT_FLOAT_EQ(sidebar->lastX, 6) << "positions arrive in element coordinates";
    // The point (700, 340) lies inside impulse, yet the drag still goes to sidebar because the
    // press was there.
    route(mouseDrag, at(700, 340, 500, 70));
    EXPECT_EQ(sidebar->log, "025");
    EXPECT_EQ(impulse->log, "");
    route(mouseUp, at(700, 340, 500, 70));
    EXPECT_EQ(sidebar->log, "0253");

    // The press and the drag both reported parameter 0, but the second report finds its gesture
    // already open and adds no begin.
    ASSERT_EQ(gestures.size(), 2u);
    EXPECT_TRUE(gestures[0].begin);
    EXPECT_EQ(gestures[0].parameterIndex, 0);
    EXPECT_FALSE(gestures[1].begin) << "one begin per parameter, one end at the release";
    EXPECT_TRUE(scene.gestureParameters.empty());
}

TEST_F(SceneTest, MovingToAnotherElementSendsExitThenEnter)
{
    route(mouseMove, at(500, 70, 500, 70));
    route(mouseMove, at(600, 340, 600, 340));
    EXPECT_EQ(sidebar->log, "041");
    EXPECT_EQ(impulse->log, "04");
    // Leaving for empty space still sends the exit to the element left behind, although the move
    // itself is not handled.
    EXPECT_FALSE(route(mouseMove, at(10, 10, 10, 10))) << "no element there";
    EXPECT_EQ(impulse->log, "041");
    EXPECT_FALSE(scene.hasCapture);
}

TEST_F(SceneTest, ElementsOverControlsAndInAClosedPaneTakeNoInput)
{
    EXPECT_FALSE(route(mouseDown, at(300, 250, 300, 250)));
    EXPECT_EQ(meter->log, "");
    scene.advancedPaneOpen = false;
    // This point reaches impulse in the other tests, so the closed pane alone makes the difference
    // here.
    EXPECT_FALSE(route(mouseDown, at(600, 340, 600, 340)));
    EXPECT_EQ(impulse->log, "");
}

TEST_F(SceneTest, PressResultIsTheElementsOwnAnswer)
{
    sidebar->handles = false;
    EXPECT_FALSE(route(mouseDown, at(500, 70, 500, 70)));
    EXPECT_EQ(scene.focusedElement, -1) << "an unhandled press gives no focus";
    // A move over an element counts as handled even though the element answers false. Only the
    // press passes its answer on.
    EXPECT_TRUE(route(mouseMove, at(500, 70, 500, 70)));
}

TEST_F(SceneTest, DoubleClickKeyEntryNeedsTwoClicksForFocus)
{
    scene.doubleClickKeyEntry = true;
    route(mouseDown, at(500, 70, 500, 70, 1));
    EXPECT_EQ(scene.focusedElement, -1);
    route(mouseDown, at(500, 70, 500, 70, 2));
    // Index 2 in the sorted list is sidebar. The focus is a position in that list, not an element
    // id.
    EXPECT_EQ(scene.focusedElement, 2);
    route(mouseDown, at(600, 340, 600, 340, 1));
    EXPECT_EQ(scene.focusedElement, -1) << "a single click elsewhere takes focus away";

    // With the option off, one click is enough to give focus, as the last press of this test
    // shows. The flagged press before it must therefore be held back by its flag alone.
    scene.doubleClickKeyEntry = false;
    SketchMouseEvent fromControl = at(500, 70, 500, 70);
    fromControl.startedInSketchControl = true;
    route(mouseDown, fromControl);
    EXPECT_EQ(scene.focusedElement, -1) << "a press that began in a display-hosted control leaves focus";
    route(mouseDown, at(500, 70, 500, 70));
    EXPECT_EQ(scene.focusedElement, 2);
}

TEST_F(SceneTest, TabAndBacktickMoveFocusThroughTheBoundControl)
{
    RecordingOrigin origin;
    EXPECT_FALSE(scene.isKeyTarget());
    EXPECT_FALSE(scene.keyDown({9}, &origin)) << "no focused element";
    scene.focusedElement = 0; // the impulse view, bound to parameter 18
    // Naming the entry creates it, so the lookup now finds a control for parameter 18.
    controls[18];
    // A second field of 1 turns Tab backwards. The backtick arrives as a character with no key
    // code and also moves backwards, hence true, false, false in the recorded moves.
    EXPECT_TRUE(scene.keyDown({9, 0}, &origin));
    EXPECT_TRUE(scene.keyDown({9, 1}, &origin));
    EXPECT_TRUE(scene.keyDown({0, 0, 0x60}, &origin));
    EXPECT_EQ(controls[18].moves, (std::vector<bool>{true, false, false}));
    EXPECT_EQ(origin.sibling, 0);

    // Without a neighbour the two directions part: the backtick hands the focus to the previous
    // sibling and counts as handled, while a forward Tab is reported as unhandled.
    controls[18].hasNeighbour = false;
    EXPECT_TRUE(scene.keyDown({0, 0, 0x60}, &origin));
    EXPECT_EQ(origin.sibling, 1) << "no element before: the previous sibling takes focus";
    EXPECT_FALSE(scene.keyDown({9, 0}, &origin));
    EXPECT_TRUE(scene.keyDown({27}, &origin));
    EXPECT_EQ(origin.editor, 1);
}

TEST_F(SceneTest, ArrowKeysGoToTheListedControlsAndTheirReleaseFollows)
{
    scene.focusedElement = 2;
    // Control 5 is listed twice and 40 has no control. The press reaches 5 twice and 8 once, and
    // 40 is passed over.
    sidebar->arrowTargets = {5, 8, 5, 40};
    controls[5];
    controls[8];
    const SketchKey up{juce::KeyPress::upKey};
    EXPECT_TRUE(scene.keyDown(up, nullptr));
    EXPECT_EQ(controls[5].downs.size(), 2u);
    EXPECT_EQ(scene.heldKeys[juce::KeyPress::upKey], (std::vector<int>{5, 8})) << "each index held once";
    EXPECT_FALSE(scene.keyDown({'a'}, nullptr)) << "only arrow keys";

    // The release goes to the held indexes and not to the target list, so control 5 gets one
    // release for its two presses. The entry is then gone and a second release finds nothing.
    EXPECT_TRUE(scene.keyUp(up));
    EXPECT_EQ(controls[5].ups, (std::vector<int>{juce::KeyPress::upKey}));
    EXPECT_EQ(controls[8].ups.size(), 1u);
    EXPECT_FALSE(scene.keyUp(up)) << "a key no control holds";

    sidebar->arrowTargets = {40};
    EXPECT_FALSE(scene.keyDown({juce::KeyPress::downKey}, nullptr));
    // The check uses count because reading with brackets would itself insert the entry.
    EXPECT_EQ(scene.heldKeys.count(juce::KeyPress::downKey), 0u) << "an empty entry is removed";
}

TEST_F(SceneTest, DestroyingTheDisplayEndsItsOpenGestures)
{
    route(mouseDown, at(500, 70, 500, 70));
    route(mouseDrag, at(600, 340, 500, 70));
    ASSERT_EQ(gestures.size(), 1u);
    // No release arrives in this test, so the gesture begun by the press is still open and must be
    // ended here.
    scene.endOpenGestures(gestures);
    ASSERT_EQ(gestures.size(), 2u);
    EXPECT_FALSE(gestures[1].begin);
    EXPECT_EQ(gestures[1].parameterIndex, 0);
    scene.endOpenGestures(gestures);
    EXPECT_EQ(gestures.size(), 2u) << "each gesture ends once";
}

TEST_F(SceneTest, ParameterActivityDimsTheElementsAParameterSwitchesOff)
{
    // Each element id maps to pairs of a parameter and whether it switches the element off. One
    // true is enough: element 4 has none and stays lit, element 5 has one from parameter 2 and
    // dims.
    scene.applyParameterActivity({{4, {{1, false}, {2, false}}}, {5, {{1, false}, {2, true}}}});
    EXPECT_FALSE(sidebar->dimmed || sidebar->recomposite) << "no parameter switches it off";
    EXPECT_TRUE(impulse->dimmed && impulse->recomposite);
    // The element's own dimming is kept apart from that of the parameters, and it is lit again
    // only when both are cleared.
    impulse->setDimmed(true);
    scene.applyParameterActivity({{5, {{2, false}}}});
    EXPECT_TRUE(impulse->dimmed) << "still dimmed by the element itself";
    impulse->setDimmed(false);
    EXPECT_FALSE(impulse->dimmed);
}

TEST_F(SceneTest, ResetElementsAsksForAFullRedraw)
{
    // Cleared first, so that the flag seen afterwards can only come from the reset.
    scene.fullRedraw = false;
    scene.resetElements();
    EXPECT_TRUE(scene.fullRedraw);
    // A default time point would count 0, so the reset has to leave a real clock reading.
    EXPECT_GT(scene.lastTick.time_since_epoch().count(), 0);
}
} // namespace
