// The task-button table and the side column: the column's three buttons at
// their table rectangles, their content, tooltips and click behaviour, and
// the table's groups and failing look-up.
#include "KelTaskButtons.h"
#include "ScrollEvents.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using scrolltest::at;

namespace
{
// One log receives the signals of all three buttons, so a test can compare the order of clicks
// across buttons as well as the arguments of each one.
struct ClickLog : KelSignals::Trackable
{
    void onClicked(unsigned state, unsigned id) { clicks.push_back({state, id}); }
    std::vector<std::pair<unsigned, unsigned>> clicks;
};
} // namespace

class TaskButtonsTest : public ::testing::Test
{
protected:
    TaskButtonsTest() { column.setBounds(490, 0, 62, 404); }

    // Declared before the column: members are built in order and destroyed in reverse, so JUCE is
    // running whenever the column's components are created or destroyed.
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    KelTaskButtons column;
};

TEST_F(TaskButtonsTest, ColumnHoldsItsThreeButtonsAtTheirTableRectangles)
{
    // Collected in the map's own iteration order, so the comparison below fails on a missing,
    // extra or reordered button.
    std::vector<KeTaskButtonId> ids;
    for (const auto& entry : column.buttons)
        ids.push_back(entry.first);
    EXPECT_EQ(ids, (std::vector<KeTaskButtonId>{TaskButton::advancedControls, TaskButton::pluginOptions, TaskButton::currentSettings}));
    // Bounds are relative to the column and have to fit the 62 by 404 area set in the fixture; the
    // lowest button ends at 364 + 38 = 402.
    EXPECT_EQ(column.buttons.at(TaskButton::advancedControls)->getBounds(), juce::Rectangle<int>(11, 282, 40, 40));
    EXPECT_EQ(column.buttons.at(TaskButton::pluginOptions)->getBounds(), juce::Rectangle<int>(4, 364, 54, 38));
    EXPECT_EQ(column.buttons.at(TaskButton::currentSettings)->getBounds(), juce::Rectangle<int>(0, 0, 62, 62));
    EXPECT_EQ(column.getNumChildComponents(), 3);
    // Both flags start as the opposite of the expected result, so the checks pass only if the call
    // writes them. The column itself lets clicks through, while its buttons still take them.
    bool self = true, children = false;
    column.getInterceptsMouseClicks(self, children);
    EXPECT_FALSE(self);
    EXPECT_TRUE(children);
}

TEST_F(TaskButtonsTest, ButtonsCarryTheirTextTooltipAndBehaviour)
{
    struct Case
    {
        KeTaskButtonId id;
        unsigned states;
        const char* tooltip;
        int32_t fontId;
        float size;
        bool cycles, hand;
    };
    // Only the button with two states cycles, and only the single-state buttons show the hand
    // cursor.
    const Case cases[] = {
        {TaskButton::advancedControls, 2, "Advanced Controls", 3, 26, true, false},
        {TaskButton::pluginOptions, 1, "Show Plugin Options", 6, 46, false, true},
        {TaskButton::currentSettings, 1, "Get Current Settings", 6, 62, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.tooltip);
        KelTextButton& b = *column.buttons.at(c.id);
        EXPECT_EQ(b.id(), int(c.id));
        EXPECT_EQ(b.stateCount(), c.states);
        EXPECT_EQ(b.storedTooltip, c.tooltip);
        EXPECT_EQ(b.cycles, c.cycles);
        EXPECT_EQ(b.handCursor, c.hand);
        EXPECT_FALSE(b.getWantsKeyboardFocus());
        for (unsigned s = 0; s < c.states; ++s)
        {
            // An assertion rather than an expectation, because the next line dereferences the
            // pointer. Each state is checked, so a second state left without content fails here.
            ASSERT_NE(b.stateData(s), nullptr);
            const TextData& run = b.stateData(s)->textBlock->runs.at(0);
            EXPECT_EQ(run.style.fontId, c.fontId);
            EXPECT_EQ(run.style.size, c.size);
            EXPECT_EQ(run.style.fillColour, 0xffffffffu);
        }
    }
    EXPECT_EQ(column.buttons.at(TaskButton::advancedControls)->stateData(0)->textBlock->runs.at(0).text, "\xee\x84\x98");
    EXPECT_EQ(column.buttons.at(TaskButton::pluginOptions)->stateData(0)->textBlock->runs.at(0).text, "D");
    EXPECT_EQ(KelTaskButtons::getTooltipText(TaskButton::undo), "");
}

TEST_F(TaskButtonsTest, ThePaneSwitchAlternatesAndTheOthersOnlyEmit)
{
    ClickLog log;
    for (auto& [id, button] : column.buttons)
        button->clicked.connect(&ClickLog::onClicked, &log);
    // A press alone counts as a click: no mouseUp is sent, yet the signals are expected.
    auto click = [](KelTextButton& b) {
        b.mouseDown(at(b, {5, 5}, juce::ModifierKeys::leftButtonModifier));
    };
    click(*column.buttons.at(TaskButton::advancedControls));
    click(*column.buttons.at(TaskButton::advancedControls));
    click(*column.buttons.at(TaskButton::pluginOptions));
    click(*column.buttons.at(TaskButton::currentSettings));
    // Each pair is the state after the press, then the id. The pane switch starts at 0, so its two
    // presses give {1, 0} and {0, 0}; the other two have a single state and report 0 with their
    // ids 2 and 3.
    const std::vector<std::pair<unsigned, unsigned>> expected{{1, 0}, {0, 0}, {0, 2}, {0, 3}};
    EXPECT_EQ(log.clicks, expected);
}

TEST_F(TaskButtonsTest, AnIdWithoutATableEntryIsNeverBuilt)
{
    // Written out instead of using EXPECT_THROW so that the message can be compared too;
    // ADD_FAILURE covers the case where nothing is thrown. Id 1 falls in the gap between the ids 0
    // and 2 in use.
    try
    {
        (void)taskButtonSpec(KeTaskButtonId(1));
        ADD_FAILURE() << "id 1 has no entry";
    }
    catch (const std::out_of_range& error)
    {
        // The text is compared character by character, including the two spaces after the colon.
        EXPECT_STREQ(error.what(), "map::at:  key not found");
    }
    EXPECT_EQ(column.buttons.count(KeTaskButtonId(1)), 0u);
}
