// The preset rows, section headers and list on a real store over temporary
// files: where a dragged row lands and what the store makes of it, presses
// and context-menu clicks, opening and closing sections, the list's heights
// and geometry, and the arrow keys across sections.
#include "PresetBrowserFixture.h"

#include <KelParagraph.h>

using namespace presetbrowsertest;

namespace
{
// Three 20-pixel rows under a 20-pixel strip and its 1-pixel line.
const std::vector<PresetRowSpan> threeRows{{21, 20}, {41, 20}, {61, 20}};

// Bottom edge of the last row in the header's own coordinates, so the strip above the rows is
// included. A header without rows gives 0, since back() on an empty container is undefined.
int rowsBottom(const KelHeaderElement& header)
{
    return header.rows().empty() ? 0 : header.rows().back()->getBottom();
}
} // namespace

// The row middles lie at 31, 51 and 71. The expected values follow the first middle at or below
// the dragged row's new top: a later row means insert after it, an earlier row insert before it,
// the row itself or none means no move. Row 0 by 15 has its top at 36, finds row 1 at 51 and gets
// target 2; row 2 by -11 has its top at 50, finds row 1 too, and gets target 1.
TEST(PresetDropTarget, TargetsFollowTheRowMiddles)
{
    struct Case
    {
        unsigned dragged;
        int offset;
        // Counted in the order before the move, so 3 means behind the last of the three rows.
        int target; // -1: none
    };
    const Case cases[] = {
        {0, 15, 2},    // past the middle of row 1: before row 2
        {0, 8, -1},    // still above row 0's own middle: stays
        {0, 55, -1},   // beyond every middle
        {0, -5, -1},   // upwards from the first row: stays
        {1, 15, 3},    // after the last row
        {1, -5, -1},   // above its own middle but below row 0's: stays
        {1, -10, 0},   // onto row 0's middle: before row 0
        {2, -30, 0},   // to the top
        {2, -100, 0},  // any higher still targets the top
        {2, -11, 1},
        {3, 0, -1},    // no such row
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "row " << c.dragged << " by " << c.offset);
        const auto target = presetDropTarget(threeRows, c.dragged, c.offset);
        // The result is asked whether it is valid before its value is read; "no target" becomes -1
        // so that one comparison serves both outcomes.
        EXPECT_EQ(target.isValid() ? int(target.get()) : -1, c.target);
    }
}

class PresetList : public PresetBrowserFixture
{
protected:
    // Null until build() runs. The list stands alone here, without the panel that would replace it
    // after a reload.
    std::shared_ptr<KelPresetComponent> list;

    // Call after start(), because the list is made from the fixture's store. The layout pass gives
    // the rows the positions and heights that the drag tests measure.
    void build(int width = 300)
    {
        list = std::make_shared<KelPresetComponent>(store);
        list->layoutSections(width);
    }
    // at() throws on a bad index, so a wrong section or position fails the test instead of reading
    // beyond the container.
    KelHeaderElement& header(unsigned i) { return *list->headers().at(i); }
    KelPresetElement& row(unsigned section, unsigned position) { return *header(section).rows().at(position); }
    // Makes sure a section is open whatever its state. A bare toggle would close the section of
    // the current preset, which starts open.
    void open(unsigned section)
    {
        if (!header(section).isSectionOpen())
            header(section).toggleOpen();
    }
};

TEST_F(PresetList, DraggingAUserRowMovesItWithinItsSection)
{
    start();
    build();
    open(0);
    KelPresetElement& first = row(0, 0);
    // Measured from the laid-out rows, not assumed, because a row's height depends on its text.
    const int step = row(0, 1).getY() - first.getY();
    dragRow(first, step); // its top onto row 1's top: inserted before row 2
    settle();
    EXPECT_EQ(listed(), "User:[U2,U1,U3] More:[U4,U5] Factory A:[F1,F2] Factory B:[F3]");
    EXPECT_FALSE(header(0).dragOverlay().isVisible());
    EXPECT_FALSE(header(0).dragOverlay().mDragging);
}

// The same position in another section means another preset: row 1 is U5 here but U2 in the first
// section. Taking the position within the section for an index into the whole list would change
// "User" instead of "More".
TEST_F(PresetList, DraggingInALaterUserSectionMovesThatSectionsPreset)
{
    start();
    build();
    open(1);
    KelPresetElement& second = row(1, 1);
    // The distance up to U4's top and one pixel more, which puts the dragged top above U4's
    // middle, so U5 goes before it.
    dragRow(second, -(second.getY() - row(1, 0).getY()) - 1);
    settle();
    EXPECT_EQ(listed(), "User:[U1,U2,U3] More:[U5,U4] Factory A:[F1,F2] Factory B:[F3]");
}

TEST_F(PresetList, DropLineShowsWhileDraggingAndOnlyForARealTarget)
{
    start();
    build();
    open(0);
    KelPresetElement& first = row(0, 0);
    auto& overlay = header(0).dragOverlay();
    // One row's distance: enough to pass the first row's own middle and reach the second row,
    // whose successor then marks the drop place.
    const int step = row(0, 1).getY() - first.getY();

    first.mouseDown(rowEvent(first, 0, left(), false));
    EXPECT_FALSE(overlay.mDragging) << "a press without movement starts no drag";
    first.mouseDrag(rowEvent(first, float(step), left(), true));
    EXPECT_TRUE(overlay.isVisible());
    EXPECT_TRUE(overlay.mPainter->mShowLine.load());
    // The row's y is relative to the header while the line is drawn in the overlay's coordinates,
    // hence the subtraction of the overlay's own y.
    EXPECT_EQ(overlay.mPainter->mLineY.load(), row(0, 2).getY() - overlay.getY());

    // Two pixels leave the top above the row's own middle, so the target from the previous move
    // must be withdrawn while the drag goes on.
    first.mouseDrag(rowEvent(first, 2, left(), true));
    EXPECT_FALSE(overlay.mPainter->mShowLine.load()) << "the row would stay in place";
    // Releasing without a target must both keep the order and take the overlay away.
    first.mouseUp(rowEvent(first, 2, juce::ModifierKeys(), true));
    EXPECT_EQ(listed(), "User:[U1,U2,U3] More:[U4,U5] Factory A:[F1,F2] Factory B:[F3]");
    EXPECT_FALSE(overlay.isVisible());
}

// F2 is current after start(), so finding F1 current afterwards proves that the press loaded it
// although the movement that followed was ignored.
TEST_F(PresetList, FactoryRowsLoadButNeverDrag)
{
    start();
    build();
    KelPresetElement& f1 = row(2, 0);
    ASSERT_TRUE(header(2).isLocked());
    dragRow(f1, 40);
    EXPECT_EQ(currentName(), "F1");
    EXPECT_FALSE(header(2).dragOverlay().isVisible());
    EXPECT_EQ(header(2).dragOverlay().getParentComponent(), nullptr) << "a locked header never hosts the overlay";
    EXPECT_EQ(listed(), "User:[U1,U2,U3] More:[U4,U5] Factory A:[F1,F2] Factory B:[F3]");
}

TEST_F(PresetList, PressesLoadOnceAndPopupClicksAskForTheMenu)
{
    start();
    build();
    open(0);
    std::vector<std::string> menuRequests;
    struct Recorder : KelSignals::Trackable
    {
        std::vector<std::string>* requests;
        void onMenu(std::string uuid) { requests->push_back(uuid); }
    } recorder;
    // Set before connecting: the handler dereferences this pointer, which has no initial value.
    recorder.requests = &menuRequests;
    header(0).mPresetMenuRequest.connect(&Recorder::onMenu, &recorder);

    // On Linux the menu is the right button's; Ctrl-click is the Command-click, a press.
    struct Click
    {
        const char* name;
        int modifiers;
        bool asksForMenu;
    };
    // The order matters. The menu clicks come first, while F2 is current; after the Ctrl-click has
    // loaded U1, a menu click that wrongly loaded the same row would go unnoticed.
    const Click clicks[] = {
        {"right button", juce::ModifierKeys::rightButtonModifier, true},
        {"right button with Ctrl", juce::ModifierKeys::rightButtonModifier | juce::ModifierKeys::ctrlModifier, true},
        {"Ctrl-click", juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier, false},
    };
    KelPresetElement& u1 = row(0, 0);
    for (const Click& click : clicks)
    {
        SCOPED_TRACE(click.name);
        menuRequests.clear();
        // Taken anew for each click, since a click that is a press changes what is current.
        const juce::String current = currentName();
        u1.mouseDown(rowEvent(u1, 0, juce::ModifierKeys(click.modifiers), false));
        EXPECT_EQ(menuRequests, click.asksForMenu ? std::vector<std::string>{"u-1"} : std::vector<std::string>{});
        EXPECT_EQ(currentName(), click.asksForMenu ? current : juce::String("U1")) << "a menu click loads nothing";
    }

    KelPresetElement& u2 = row(0, 1);
    // Counted after the clicks above, so that only the double click on U2 can add to it.
    const size_t before = undoSteps();
    u2.mouseDown(rowEvent(u2, 0, left(), false, 1));
    u2.mouseUp(rowEvent(u2, 0, juce::ModifierKeys(), false, 1));
    // The last argument is the click count: this is the second press of a double click, and it
    // must not load the preset or add an undo step again.
    u2.mouseDown(rowEvent(u2, 0, left(), false, 2));
    EXPECT_EQ(currentName(), "U2");
    EXPECT_EQ(undoSteps(), before + 1) << "the second press of a double click finds the preset current";
    // The painter holds the index in the whole store, not the position within the section.
    EXPECT_EQ(u2.painter()->mSelectedIndex.load(), int(indexOf("u-2")));
}

TEST_F(PresetList, PressOnAVanishedPresetDoesNothing)
{
    start();
    build();
    open(0);
    // The new file keeps U1 alone. The store reloads it, but nothing rebuilds the list in this
    // fixture, so the row for u-3 outlives its preset.
    presettest::writeFile(userFile, R"({"PW3X": {"sections": [{"section": "User", "presets": [
        {"name": "U1", "uuid": "u-1", "values": {"5": 1}}]}]}})");
    store->loadPresets();
    KelPresetElement& gone = row(0, 2); // u-3, a row of the list the panel is about to replace
    const size_t before = undoSteps();
    // The gesture covers both a press, which would load the preset, and a drag, which would move
    // it; neither may throw or act on another preset that now has the old index.
    EXPECT_NO_THROW(dragRow(gone, -30));
    EXPECT_EQ(undoSteps(), before);
    EXPECT_EQ(currentName(), "F2");
}

TEST_F(PresetList, SectionsOpenAndCloseThroughTheStore)
{
    start();
    build();
    KelHeaderElement& user = header(0);
    EXPECT_FALSE(user.isSectionOpen()) << "sections start closed";
    EXPECT_TRUE(header(2).isSectionOpen()) << "the current preset's section is open";
    // A closed section is its 20-pixel strip and the 1-pixel line.
    EXPECT_EQ(user.getHeight(), 21);

    user.toggleOpen();
    EXPECT_TRUE(store->sections[0].expanded);
    EXPECT_EQ(user.arrowButton().state(), 1);
    EXPECT_TRUE(user.rows()[0]->isVisible());
    // Both row coordinates include the strip, so their difference is the height of the rows alone;
    // strip, line and one further pixel are added to it.
    EXPECT_EQ(user.getHeight(), KelHeaderElement::kStripHeight + 2 + rowsBottom(user) - user.rows()[0]->getY())
        << "the list lays the section out again";

    // The event is built from a row but handed to the header itself, which takes it as a press on
    // its strip and closes the section.
    user.mouseDown(rowEvent(*user.rows()[0], 0, left(), false)); // a press on the strip
    EXPECT_FALSE(store->sections[0].expanded);
    EXPECT_EQ(user.arrowButton().state(), 0);
    EXPECT_FALSE(user.rows()[0]->isVisible());
    EXPECT_EQ(user.getHeight(), 21);

    // No header is touched here: the section's header, arrow and painter must follow a change that
    // begins in the store.
    store->loadPreset(indexOf("u-4"), true, true); // the store opens the preset's section
    EXPECT_TRUE(header(1).isSectionOpen());
    EXPECT_EQ(header(1).arrowButton().state(), 1);
    EXPECT_TRUE(header(1).painter()->mOpen.load());
}

TEST_F(PresetList, HeightsAndPlacesFollowTheOpenSections)
{
    start();
    // An open section without presets, which no preset file gives.
    PresetSection empty;
    empty.title = "Empty";
    empty.expanded = true;
    // First and end are equal, so the range is empty; placing it at the end of the presets keeps
    // it clear of every real one.
    empty.firstPreset = empty.endPreset = int(store->presets.size());
    // Added before build(), so that the list makes a header for it, the fifth.
    store->sections.push_back(empty);
    build(300);
    open(0);
    // Running sum of the heights so far: each header must begin exactly where the previous one
    // ends, and the final sum is the list's height.
    int expectedY = 0;
    for (const auto& h : list->headers())
    {
        SCOPED_TRACE(h->sectionIndex());
        int expected = 21;
        if (h->isSectionOpen())
        {
            // An open section has one pixel more than a closed one even before its rows are added,
            // which is why the empty section measures 22 and not 21.
            expected = 22;
            for (const auto& r : h->rows())
                expected += r->getHeight();
        }
        EXPECT_EQ(h->getY(), expectedY);
        EXPECT_EQ(h->getHeight(), expected);
        EXPECT_EQ(h->getWidth(), 300);
        expectedY += expected;
    }
    EXPECT_EQ(header(4).getHeight(), 22) << "an open section without rows";
    EXPECT_EQ(list->getHeight(), expectedY);

    // Rows stack from y = 21 inside their header, each 3 pixels taller than its text.
    KelHeaderElement& user = header(0);
    int y = 21;
    for (const auto& r : user.rows())
    {
        EXPECT_EQ(r->getY(), y);
        const auto paragraph = r->painter()->mParagraph.load();
        ASSERT_TRUE(paragraph);
        // The conversion drops the fraction before 3 is added: a text 14.6 pixels high would make
        // a row of 17.
        EXPECT_EQ(r->getHeight(), int(paragraph->height()) + 3);
        // The text gets the list's width less 8 and 28 pixels, here 264.
        EXPECT_FLOAT_EQ(paragraph->layoutWidth.get(), 300.0f - 8 - 28);
        y = r->getBottom();
    }
    // The last header is the one at the end of the list, rows or not: the added empty section
    // takes this role from the section before it.
    EXPECT_TRUE(header(4).painter()->mIsLast.load());
    EXPECT_FALSE(header(3).painter()->mIsLast.load());
}

TEST_F(PresetList, RowsKeepTheirTextLayoutForTheSameWidth)
{
    start();
    build(300);
    open(0);
    // The tests below compare which paragraph object is held, not its contents, so a new layout
    // with equal results would still be noticed.
    const auto laidOut = row(0, 0).painter()->mParagraph.load();
    list->layoutSections(300);
    EXPECT_EQ(row(0, 0).painter()->mParagraph.load(), laidOut);
    // A narrower list may wrap the text differently, so the old paragraph must go; the new one is
    // 200 - 36 = 164 wide.
    list->layoutSections(200);
    EXPECT_NE(row(0, 0).painter()->mParagraph.load(), laidOut);
    EXPECT_FLOAT_EQ(row(0, 0).painter()->mParagraph.load()->layoutWidth.get(), 200.0f - 8 - 28);
}

TEST_F(PresetList, AStoreWithoutSectionsGivesAnEmptyList)
{
    start("", "");
    build();
    EXPECT_TRUE(list->headers().empty());
    EXPECT_EQ(list->getHeight(), 0);
    // Without presets there is nothing to step to, so the key is reported as not handled.
    EXPECT_FALSE(list->keyPressed(juce::KeyPress(juce::KeyPress::downKey)));
}

TEST_F(PresetList, ArrowKeysWalkTheWholeListAcrossSections)
{
    start();
    build();
    struct Case
    {
        const char* from;
        int key;
        const char* to; // nullptr: not handled, nothing changes
    };
    const Case cases[] = {
        {"u-3", juce::KeyPress::downKey, "u-4"},  // into the next section
        {"u-4", juce::KeyPress::upKey, "u-3"},
        {"u-5", juce::KeyPress::rightKey, "f-1"}, // over the empty section into the factory ones
        {"f-1", juce::KeyPress::leftKey, "u-5"},
        {"f-3", juce::KeyPress::downKey, nullptr}, // the last preset
        {"u-1", juce::KeyPress::upKey, nullptr},   // the first preset
        {"u-2", 'a', nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.from) + " key " + std::to_string(c.key));
        // Every case sets its own starting preset, so the outcome does not depend on the case
        // before it.
        store->loadPresetById(c.from);
        // Loading the starting preset opens its section. Closing them all again means that an open
        // section afterwards can only come from the key press.
        for (auto& s : store->sections)
            s.expanded = false;
        const bool handled = list->keyPressed(juce::KeyPress(c.key));
        EXPECT_EQ(handled, c.to != nullptr);
        // An unhandled key must leave the starting preset current.
        const char* expected = c.to ? c.to : c.from;
        EXPECT_EQ(store->presets[store->currentIndex].uuid, expected);
        const auto section = unsigned(store->presets[store->currentIndex].sectionIndex);
        if (c.to)
        {
            EXPECT_TRUE(header(section).isSectionOpen()) << "the store opens the new preset's section";
            // 22 is the height of an open section without rows, so anything greater shows that its
            // rows were laid out.
            EXPECT_GT(header(section).getHeight(), 22) << "and the list lays it out";
        }
    }
}
