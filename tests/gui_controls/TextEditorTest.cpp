// The text editor without a window: caret and selection moves by keys and
// mouse, editing and its signal, read-only and password modes, the menu's
// items, horizontal scrolling and what input methods see. Clipboard and
// focus cases need a display and live in TextEditorWindowTest.
#include "KelTextEditor.h"
#include "TextIndices.h"

#include <KelSignals.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using juce::KeyPress;
using juce::ModifierKeys;

// In JUCE commandModifier is the Ctrl key on Linux and Windows and the Cmd key on a Mac, so the
// ctrl rows below follow the platform's shortcut key.
const int none = 0, shift = ModifierKeys::shiftModifier, ctrl = ModifierKeys::commandModifier,
          alt = ModifierKeys::altModifier;

// The character defaults to 0, so a navigation or editing key carries no text. Shortcuts pass both
// parts, as in key('Z', ctrl, 'z').
KeyPress key(int code, int mods = none, juce::juce_wchar character = 0)
{
    return KeyPress(code, ModifierKeys(mods), character);
}

// Stands for a plain character key: the code and the text character are the same value and no
// modifier is held, so the editor should insert it unless it is a control character.
KeyPress typed(juce::juce_wchar character)
{
    return KeyPress(int(character), ModifierKeys(), character);
}

// Counts the editor's three signals separately. Nothing resets the counters within a test, so the
// checks use running totals or compare with a count saved earlier.
struct SignalCounts : KelSignals::Trackable
{
    void onText() { ++text; }
    void onReturn() { ++returns; }
    void onEscape() { ++escapes; }
    int text = 0, returns = 0, escapes = 0;
};

// Builds an event by hand, with c as both its target and its originator, so the position is in c's
// own coordinates. The press position passed along equals the current one even for a drag, so the
// point where a drag began has to be remembered from the earlier mouseDown.
juce::MouseEvent mouseAt(juce::Component& c, juce::Point<float> at, int mods = 0, int clicks = 1, bool dragged = false)
{
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at, ModifierKeys(mods), 1.0f, 0, 0, 0,
                            0, &c, &c, juce::Time(), at, juce::Time(), clicks, dragged);
}
} // namespace

// Every test gets a fresh fixture, so it starts with the same 17-character line, the caret where
// setText leaves it (0) and the counters at zero.
class TextEditorTest : public ::testing::Test
{
protected:
    TextEditorTest()
    {
        editor.setBounds(0, 0, 192, 26);
        editor.setText(text);
        editor.textChanged.connect(&SignalCounts::onText, &counts);
        editor.returnPressed.connect(&SignalCounts::onReturn, &counts);
        editor.escapePressed.connect(&SignalCounts::onEscape, &counts);
    }

    // Caret at caret with the selection spanning it and from.
    void select(int from, int caret)
    {
        // The order matters: the first move drops any old selection and sets the fixed end, the
        // second extends from there. select(2, 6) and select(6, 2) both cover 2-6, but the caret
        // is at 6 in one and at 2 in the other. Equal arguments leave an empty selection.
        editor.moveCaretTo(from, false);
        editor.moveCaretTo(caret, true);
    }

    // Where a press lands on the left part of the character at index.
    juce::Point<float> pointOnCharacter(int index) const
    {
        // A quarter of the way into the character, so the nearest caret place is index and not
        // index + 1. With edges at 40 and 48 this gives 42. It needs a caret place after index, so
        // the last usable index in the fixture's text is 16.
        const float x = 0.75f * editor.caretX(index) + 0.25f * editor.caretX(index + 1);
        return {x + editor.textOffset().x + 2, 14};
    }

    // Declared first so that JUCE is running before the editor is constructed and shuts down only
    // after the editor is destroyed.
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    // hello 0-5, space 5-6, brave 6-11, space 11-12, world 12-17
    const juce::String text{"hello brave world"};
    KelTextEditor editor;
    SignalCounts counts;
};

// The editor counts positions in code points, while UTF-16 offsets count a character outside the
// basic plane twice. These conversions have to agree on where such a character starts and ends.
TEST(TextIndices, CodePointsAndUtf16UnitsConvertBothWays)
{
    // a, e-acute (two UTF-8 bytes), a face outside the basic plane (two units), b
    const juce::String s = juce::String::fromUTF8("a\xC3\xA9\xF0\x9F\x98\x80" "b");
    // juce::String counts code points, so the seven units-and-bytes puzzles below rest on this
    // length of 4. A wrong literal stops the test here.
    ASSERT_EQ(s.length(), 4);
    // The face starts at unit 2 and takes two units, so index 3 is unit 4. Index 5 lies past the
    // end and is clamped to the total of 5 units.
    const int unitsAt[] = {0, 1, 2, 4, 5, 5};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(utf16Offset(s, i), unitsAt[i]) << i;
    // Unit 3 falls between the two halves of the face and maps to 3, the place after it, so an
    // offset never lands inside a character. Unit 6 is past the end and gives 4.
    const int pointsAt[] = {0, 1, 2, 3, 3, 4, 4};
    for (int u = 0; u < 7; ++u)
        EXPECT_EQ(codePointIndex(s, u), pointsAt[u]) << u;
    EXPECT_EQ(utf16Offset(s, -1), 0);
    EXPECT_EQ(codePointIndex(s, -3), 0);
}

// Runs a table of key presses, setting up the selection again for every row so that the rows don't
// depend on each other.
TEST_F(TextEditorTest, KeysMoveTheCaretAndSelection)
{
    struct Case
    {
        const char* name;
        int from, caret; // the selection before, caret at caret
        KeyPress press;
        // The expected range is in ascending order whichever way the selection was made, so
        // caretAfter is needed to tell which end the caret is on.
        int start, end, caretAfter;
        // False means the editor leaves the key to others; in those rows the caret and selection
        // must also stay put.
        bool handled;
    };
    // Several rows pin easily broken choices. Collapsing 2-6 with Left gives 2, without a further
    // step to 1. Word moves treat a space as a stop of its own: Ctrl+Left goes from 8 to 6, then
    // from 6 to 5, and Ctrl+Right from 8 stops at 11, before the space. In a single line, Up and
    // Page Up act as Home, and Down and Page Down as End.
    const std::vector<Case> cases = {
        {"left", 5, 5, key(KeyPress::leftKey), 4, 4, 4, true},
        {"left at 0 stays", 0, 0, key(KeyPress::leftKey), 0, 0, 0, true},
        {"right at the end stays", 17, 17, key(KeyPress::rightKey), 17, 17, 17, true},
        {"shift left", 5, 5, key(KeyPress::leftKey, shift), 4, 5, 4, true},
        {"left collapses a selection to its start", 2, 6, key(KeyPress::leftKey), 2, 2, 2, true},
        {"right collapses a selection to its end", 6, 2, key(KeyPress::rightKey), 6, 6, 6, true},
        {"shift left shrinks from the caret", 2, 6, key(KeyPress::leftKey, shift), 2, 5, 5, true},
        {"ctrl left to the word start", 8, 8, key(KeyPress::leftKey, ctrl), 6, 6, 6, true},
        {"alt left as ctrl left", 8, 8, key(KeyPress::leftKey, alt), 6, 6, 6, true},
        {"ctrl left after a space stops at the space", 6, 6, key(KeyPress::leftKey, ctrl), 5, 5, 5, true},
        {"ctrl left at 0", 0, 0, key(KeyPress::leftKey, ctrl), 0, 0, 0, true},
        {"ctrl right to the word end", 8, 8, key(KeyPress::rightKey, ctrl), 11, 11, 11, true},
        {"ctrl shift right extends by a word", 8, 8, key(KeyPress::rightKey, ctrl | shift), 8, 11, 11, true},
        {"ctrl shift left extends by a word", 14, 14, key(KeyPress::leftKey, ctrl | shift), 12, 14, 12, true},
        {"ctrl alt left is no move", 8, 8, key(KeyPress::leftKey, ctrl | alt), 8, 8, 8, false},
        {"home", 8, 8, key(KeyPress::homeKey), 0, 0, 0, true},
        {"end", 8, 8, key(KeyPress::endKey), 17, 17, 17, true},
        {"shift home", 8, 8, key(KeyPress::homeKey, shift), 0, 8, 0, true},
        {"shift end", 8, 8, key(KeyPress::endKey, shift), 8, 17, 17, true},
        {"up to the start", 8, 8, key(KeyPress::upKey), 0, 0, 0, true},
        {"page down to the end", 8, 8, key(KeyPress::pageDownKey), 17, 17, 17, true},
        {"shift page up", 8, 8, key(KeyPress::pageUpKey, shift), 0, 8, 0, true},
        {"ctrl up to the start", 8, 8, key(KeyPress::upKey, ctrl), 0, 0, 0, true},
        {"ctrl shift down", 8, 8, key(KeyPress::downKey, ctrl | shift), 8, 17, 17, true},
        {"alt up is no move", 8, 8, key(KeyPress::upKey, alt), 8, 8, 8, false},
        {"ctrl a selects all with the caret at 0", 8, 8, key('A', ctrl, 'a'), 0, 17, 0, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        select(c.from, c.caret);
        EXPECT_EQ(editor.keyPressed(c.press), c.handled);
        EXPECT_EQ(editor.getHighlightedRegion(), juce::Range<int>(c.start, c.end));
        EXPECT_EQ(editor.getCaretPosition(), c.caretAfter);
    }
    // Checked once after the loop: no row restores the text or the counter, so a change made by
    // any of them would still show here.
    EXPECT_EQ(editor.getText(), text);
    EXPECT_EQ(counts.text, 0);
}

// A selection has a fixed end and a moving end. Keys, drags and shift-presses move the second, and
// the reported range must stay in order when the two cross.
TEST_F(TextEditorTest, ExtendingKeepsTheFixedEndAcrossTheCaret)
{
    editor.moveCaretTo(5, false);
    // From 5, Shift+Left gives 4-5, Shift+Right closes it to 5-5 and the next opens it on the
    // other side as 5-6. The fixed end is 5 throughout.
    const juce::Range<int> expected[] = {{4, 5}, {5, 5}, {5, 6}};
    const KeyPress presses[] = {key(KeyPress::leftKey, shift), key(KeyPress::rightKey, shift),
                                key(KeyPress::rightKey, shift)};
    for (size_t i = 0; i < 3; ++i)
    {
        editor.keyPressed(presses[i]);
        EXPECT_EQ(editor.getHighlightedRegion(), expected[i]) << i;
    }
    // A press drags from its own place: back across it, the press point stays fixed.
    editor.mouseDown(mouseAt(editor, pointOnCharacter(8)));
    // A plain press drops the 5-6 selection left by the keys and makes 8 the new fixed end.
    EXPECT_EQ(editor.getHighlightedRegion(), juce::Range<int>(8, 8));
    editor.mouseDrag(mouseAt(editor, pointOnCharacter(13), 0, 1, true));
    EXPECT_EQ(editor.getHighlightedRegion(), juce::Range<int>(8, 13));
    editor.mouseDrag(mouseAt(editor, pointOnCharacter(10), 0, 1, true));
    EXPECT_EQ(editor.getHighlightedRegion(), juce::Range<int>(8, 10));
    editor.mouseDrag(mouseAt(editor, pointOnCharacter(3), 0, 1, true));
    // The drag has crossed the press point, so 8 turns from the start of the range into its end.
    EXPECT_EQ(editor.getHighlightedRegion(), juce::Range<int>(3, 8));
    editor.mouseUp(mouseAt(editor, pointOnCharacter(3), 0, 1, true));
    EXPECT_EQ(editor.getHighlightedRegion(), juce::Range<int>(3, 8));
    // A shift-press moves the end that moved last; past the fixed end it takes that end's place.
    editor.mouseDown(mouseAt(editor, pointOnCharacter(5), shift));
    // The drag left its moving end at 3, so that end goes to 5 while 8 stays fixed.
    EXPECT_EQ(editor.getHighlightedRegion(), juce::Range<int>(5, 8));
    editor.mouseDown(mouseAt(editor, pointOnCharacter(15), shift));
    EXPECT_EQ(editor.getHighlightedRegion(), juce::Range<int>(8, 15));
}

// The click count in the event decides between word and line: two clicks select the word under the
// mouse, three the whole text, both through mouseDoubleClick.
TEST_F(TextEditorTest, DoubleClickSelectsAWordAndTripleClickEverything)
{
    const auto onBrave = pointOnCharacter(8);
    editor.mouseDown(mouseAt(editor, onBrave));
    editor.mouseDoubleClick(mouseAt(editor, onBrave, 0, 2));
    EXPECT_EQ(editor.getHighlightedRegion(), juce::Range<int>(6, 11));
    // The caret goes to the start of the word, as it goes to 0 when everything is selected.
    EXPECT_EQ(editor.getCaretPosition(), 6);
    // The release keeps the word; only the caret follows it.
    editor.mouseUp(mouseAt(editor, onBrave, 0, 2));
    EXPECT_EQ(editor.getHighlightedRegion(), juce::Range<int>(6, 11));

    editor.mouseDoubleClick(mouseAt(editor, pointOnCharacter(14), 0, 2));
    EXPECT_EQ(editor.getHighlightedRegion(), juce::Range<int>(12, 17));
    editor.mouseDoubleClick(mouseAt(editor, onBrave, 0, 3));
    EXPECT_EQ(editor.getHighlightedRegion(), juce::Range<int>(0, 17));
    EXPECT_EQ(editor.getCaretPosition(), 0);
}

// With this setting on, a press, drag and release must not disturb the selection that gaining the
// focus makes. The field has no focus here, so only the ignored mouse is tested.
TEST_F(TextEditorTest, SelectAllOnFocusIgnoresTheMouse)
{
    editor.setSelectAllOnFocus(true);
    // 2 differs from both mouse positions, 8 and 12, and from the initial 0, so any reaction to
    // the mouse or a reset would show.
    editor.moveCaretTo(2, false);
    editor.mouseDown(mouseAt(editor, pointOnCharacter(8)));
    editor.mouseDrag(mouseAt(editor, pointOnCharacter(12), 0, 1, true));
    editor.mouseUp(mouseAt(editor, pointOnCharacter(12)));
    EXPECT_EQ(editor.getHighlightedRegion(), juce::Range<int>(2, 2));
    EXPECT_EQ(editor.getCaretPosition(), 2);
}

TEST_F(TextEditorTest, TypingAndDeletingEditAndAnnounce)
{
    editor.setText("");
    // The loop walks code points, so the accented letter arrives as one key press although it
    // takes two UTF-8 bytes: three presses, three signals.
    for (juce::juce_wchar c : juce::String::fromUTF8("ab\xC3\xA9"))
        EXPECT_TRUE(editor.keyPressed(typed(c)));
    EXPECT_EQ(editor.getText(), juce::String::fromUTF8("ab\xC3\xA9"));
    EXPECT_EQ(counts.text, 3);

    // Backspace removes a whole character, here the accented letter, not one of its bytes.
    EXPECT_TRUE(editor.keyPressed(key(KeyPress::backspaceKey)));
    EXPECT_EQ(editor.getText(), "ab");
    editor.moveCaretTo(0, false);
    EXPECT_TRUE(editor.keyPressed(key(KeyPress::deleteKey)));
    EXPECT_EQ(editor.getText(), "b");
    // Three insertions, one backspace and one forward delete. The setText and moveCaretTo calls
    // between them add nothing.
    EXPECT_EQ(counts.text, 5);
    // At the ends there is nothing to remove, but the edit still runs and announces.
    EXPECT_TRUE(editor.keyPressed(key(KeyPress::backspaceKey)));
    EXPECT_EQ(editor.getText(), "b");

    // Typing replaces the selection; the caret ends after the insertion.
    editor.setText("hello world");
    select(6, 11);
    EXPECT_TRUE(editor.keyPressed(typed('X')));
    EXPECT_EQ(editor.getText(), "hello X");
    EXPECT_EQ(editor.getCaretPosition(), 7);
    EXPECT_EQ(editor.getHighlightedRegion(), juce::Range<int>(7, 7));

    // Control characters and Tab are left to others; undo keys type nothing.
    const int before = counts.text;
    EXPECT_FALSE(editor.keyPressed(key(KeyPress::tabKey, none, '\t')));
    EXPECT_FALSE(editor.keyPressed(typed(0x1b - 1)));
    // True although nothing changes: the undo keys are taken by the editor and so don't pass to
    // other handlers, unlike Tab above.
    EXPECT_TRUE(editor.keyPressed(key('Z', ctrl, 'z')));
    EXPECT_TRUE(editor.keyPressed(key('Z', ctrl | shift, 'Z')));
    EXPECT_EQ(editor.getText(), "hello X");
    EXPECT_EQ(counts.text, before);

    // setText announces nothing and puts the caret at 0.
    editor.setText("new");
    EXPECT_EQ(counts.text, before);
    EXPECT_EQ(editor.getCaretPosition(), 0);
}

// Read-only mode refuses keys that edit and also those that merely move the caret, while calls
// such as moveCaretTo still work.
TEST_F(TextEditorTest, ReadOnlyTakesOnlySelectAllAndCopy)
{
    editor.setReadOnly(true);
    editor.moveCaretTo(3, false);
    EXPECT_FALSE(editor.keyPressed(typed('x')));
    EXPECT_FALSE(editor.keyPressed(key(KeyPress::backspaceKey)));
    EXPECT_FALSE(editor.keyPressed(key(KeyPress::deleteKey)));
    EXPECT_FALSE(editor.keyPressed(key('V', ctrl, 'v')));
    EXPECT_FALSE(editor.keyPressed(key(KeyPress::leftKey)));
    EXPECT_FALSE(editor.keyPressed(key(KeyPress::returnKey)));
    EXPECT_EQ(editor.getCaretPosition(), 3);
    // The code is a lower-case 'a' here and an upper-case 'A' in the key table; both have to
    // select everything.
    EXPECT_TRUE(editor.keyPressed(key('a', ctrl, 'a')));
    EXPECT_EQ(editor.getHighlightedRegion(), juce::Range<int>(0, 17));
    // Everything is selected at this point, so an unguarded deletion would empty the field. The
    // direct call and the menu command are both tried because neither goes through keyPressed.
    editor.deleteSelection();
    editor.runMenuCommand(juce::StandardApplicationCommandIDs::del);
    EXPECT_EQ(editor.getText(), text);
    EXPECT_EQ(counts.text, 0);
    EXPECT_FALSE(editor.isTextInputActive());
}

TEST_F(TextEditorTest, TheMenuFollowsTheModes)
{
    struct Item
    {
        juce::String name;
        bool enabled;
    };
    // Builds a new menu on each call, since the items depend on the selection and modes at that
    // moment. Separators are skipped.
    auto items = [&] {
        std::vector<Item> out;
        const juce::PopupMenu menu = editor.buildMenu();
        for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
            if (!it.getItem().isSeparator)
                out.push_back({it.getItem().text, it.getItem().isEnabled});
        return out;
    };
    // Joins the names and marks a disabled item with a trailing dash, so one string comparison
    // covers order, presence and state.
    auto names = [](const std::vector<Item>& list) {
        juce::StringArray out;
        for (const Item& item : list)
            out.add(item.name + (item.enabled ? "" : "-"));
        return out.joinIntoString(",");
    };
    editor.moveCaretTo(3, false);
    // Without a selection only Copy is disabled; Cut and Delete stay enabled.
    EXPECT_EQ(names(items()), "Cut,Copy-,Paste,Delete,Select All");
    select(0, 5);
    EXPECT_EQ(names(items()), "Cut,Copy,Paste,Delete,Select All");
    editor.setReadOnly(true);
    EXPECT_EQ(names(items()), "Cut-,Copy,Paste-,Delete-,Select All");
    editor.setReadOnly(false);
    editor.setPasswordMode(true);
    // Password mode removes Cut and Copy altogether instead of disabling them.
    EXPECT_EQ(names(items()), "Paste,Delete,Select All");

    editor.setPasswordMode(false);
    // The selection 0-5 made above has to survive the mode changes: deleting it takes "hello" away
    // and leaves 12 characters, hence the range 0-12 below.
    editor.runMenuCommand(juce::StandardApplicationCommandIDs::del);
    EXPECT_EQ(editor.getText(), " brave world");
    editor.runMenuCommand(juce::StandardApplicationCommandIDs::selectAll);
    EXPECT_EQ(editor.getHighlightedRegion(), juce::Range<int>(0, 12));
}

TEST_F(TextEditorTest, PasswordModeShowsOneBulletPerCharacter)
{
    editor.setPasswordMode(true);
    const float width = editor.paragraph()->longestLine();
    // Without this a layout of zero width would pass the two comparisons that follow.
    ASSERT_GT(editor.caretX(1), 0.0f);
    EXPECT_NEAR(width, 17 * editor.caretX(1), 0.01f);
    EXPECT_NEAR(editor.caretX(9), 9 * editor.caretX(1), 0.01f);
    // Also 17 characters, but narrow ones: an equal width shows that the line depends on the
    // length alone and not on the letters.
    editor.setText("iiiiiiiiiiiiiiiii");
    EXPECT_NEAR(editor.paragraph()->longestLine(), width, 0.01f);
    // Only the drawing changes: the text stays what was typed.
    EXPECT_EQ(editor.getTextInRange({0, 3}), "iii");

    editor.setPasswordMode(false);
    // Leaving the mode must lay the line out again with the real letters, which are far narrower
    // than the bullets.
    EXPECT_LT(editor.paragraph()->longestLine(), width / 2);
}

// The line moves only when the caret would leave the visible width. At rest it starts at 7, and a
// scrolled line is held against the right limit, which is 69 for this 80-pixel field.
TEST_F(TextEditorTest, TheLineScrollsToKeepTheCaretInside)
{
    editor.setBounds(0, 0, 80, 26);
    const float room = 80 - 2 * 2 - 7; // width - 2 x inset - 7
    editor.setText("");
    for (juce::juce_wchar c : juce::String("ab"))
        editor.keyPressed(typed(c));
    EXPECT_FLOAT_EQ(editor.textOffset().x, 7);
    for (juce::juce_wchar c : juce::String("cdefghijklmnopqrstuvwxyz"))
        editor.keyPressed(typed(c));
    EXPECT_LT(editor.textOffset().x, 0);
    // The caret is at the end of the 26 letters, so the line has moved just far enough to put it
    // on the right limit.
    EXPECT_FLOAT_EQ(editor.textOffset().x + editor.caretX(editor.getCaretPosition()), room);
    // In the middle the line stays where it is.
    const float scrolled = editor.textOffset().x;
    // Three letters back from the end is still inside the visible part, so nothing has to move.
    editor.moveCaretTo(23, false);
    EXPECT_FLOAT_EQ(editor.textOffset().x, scrolled);
    editor.keyPressed(key(KeyPress::homeKey));
    EXPECT_FLOAT_EQ(editor.textOffset().x, 7);
    EXPECT_FLOAT_EQ(editor.textOffset().y, 3);
    // Deleting the end of a scrolled line pulls the line back to the right edge.
    editor.keyPressed(key(KeyPress::endKey));
    // Extends from 26 back to 20, so the backspace removes the last six letters. The remaining 20
    // are still wider than the field, which is why the line's end can meet the right limit instead
    // of the line returning to 7.
    editor.moveCaretTo(20, true);
    editor.keyPressed(key(KeyPress::backspaceKey));
    EXPECT_FLOAT_EQ(editor.textOffset().x + editor.paragraph()->longestLine(), room);
}

TEST_F(TextEditorTest, ReturnAndEscapeSignalAndReportTheConsumeSetting)
{
    EXPECT_TRUE(editor.keyPressed(key(KeyPress::returnKey)));
    EXPECT_TRUE(editor.keyPressed(key(KeyPress::escapeKey)));
    // The setting changes only what keyPressed returns. The signals fire either way, so both
    // counters reach 2.
    editor.setConsumeReturnAndEscape(false);
    EXPECT_FALSE(editor.keyPressed(key(KeyPress::returnKey)));
    EXPECT_FALSE(editor.keyPressed(key(KeyPress::escapeKey)));
    EXPECT_EQ(counts.returns, 2);
    EXPECT_EQ(counts.escapes, 2);
    // Shift+Return is not Return: it is a control character and not handled.
    EXPECT_FALSE(editor.keyPressed(key(KeyPress::returnKey, shift, '\r')));
    EXPECT_EQ(counts.returns, 2);
    EXPECT_EQ(editor.getText(), text);
}

TEST_F(TextEditorTest, InputMethodsSeeCodePoints)
{
    const juce::String face = juce::String::fromUTF8("\xF0\x9F\x98\x80");
    editor.setText(juce::String::fromUTF8("\xE6\x97\xA5") + face + "ab");
    // Four code points, although the face takes two UTF-16 units and would make it five.
    EXPECT_EQ(editor.getTotalNumChars(), 4);
    editor.setHighlightedRegion({1, 3});
    EXPECT_EQ(editor.getHighlightedRegion(), juce::Range<int>(1, 3));
    EXPECT_EQ(editor.getCaretPosition(), 3);
    EXPECT_EQ(editor.getTextInRange({1, 2}), face);
    // A range reaching outside the text is cut to it, so -5 to 99 returns the whole text.
    EXPECT_EQ(editor.getTextInRange({-5, 99}), editor.getText());
    // The box of the face lies between the caret places around it.
    const auto bounds = editor.getTextBounds({1, 2});
    ASSERT_EQ(bounds.getNumRectangles(), 1);
    const float offset = editor.textOffset().x;
    // The boxes have whole-number coordinates while the caret places are fractional, so up to a
    // pixel of rounding is allowed.
    EXPECT_NEAR(bounds.getRectangle(0).getX(), editor.caretX(1) + offset, 1.0f);
    EXPECT_NEAR(bounds.getRectangle(0).getRight(), editor.caretX(2) + offset, 1.0f);
    EXPECT_GT(editor.caretX(2), editor.caretX(1));

    const auto caret = editor.getCaretRectangleForCharIndex(2);
    EXPECT_EQ(caret, juce::Rectangle<int>(juce::roundToInt(editor.caretX(2) + offset), 5, 2, 16));

    // Replaces the selection 1-3, the face and the "a", so the caret ends at 2, right after the
    // one inserted character.
    editor.insertTextAtCaret(juce::String::fromUTF8("\xE8\xAA\x9E"));
    EXPECT_EQ(editor.getText(), juce::String::fromUTF8("\xE6\x97\xA5\xE8\xAA\x9E") + "b");
    EXPECT_EQ(editor.getCaretPosition(), 2);

    // A composition shows as 2-pixel bars under its ranges.
    editor.setTemporaryUnderlining(juce::Array<juce::Range<int>>{juce::Range<int>(0, 2)});
    // The painter works from its own data record, which refresh brings up to date; the ranges must
    // be set before it.
    editor.refresh(true);
    const auto* data = editor.painter().data.read();
    ASSERT_NE(data, nullptr);
    const SkRect bar = data->composition.getBounds();
    EXPECT_FLOAT_EQ(bar.height(), 2.0f);
    EXPECT_NEAR(bar.left(), editor.caretX(0) + offset, 0.5f);
    EXPECT_NEAR(bar.right(), editor.caretX(2) + offset, 0.5f);
    // An empty list ends the composition. The record is read afresh after the refresh, as the
    // earlier pointer may not show the new state.
    editor.setTemporaryUnderlining({});
    editor.refresh(true);
    EXPECT_TRUE(editor.painter().data.read()->composition.isEmpty());
}

// Checks the record handed to the painter without drawing anything. Its rectangles are four
// numbers in the order left, top, right, bottom, in the field's own coordinates.
TEST_F(TextEditorTest, ThePainterGetsTheCaretAndSelectionGeometry)
{
    select(6, 11);
    editor.refresh(false);
    const auto* data = editor.painter().data.read();
    ASSERT_NE(data, nullptr);
    EXPECT_FALSE(data->caretVisible);
    const float offset = editor.textOffset().x;
    EXPECT_NEAR(data->selection[0], editor.caretX(6) + offset, 0.5f);
    EXPECT_NEAR(data->selection[2], editor.caretX(11) + offset, 0.5f);
    EXPECT_GT(data->selection[3], data->selection[1]);
    // The 192 by 26 field less 2 pixels on each side.
    const float area[] = {2, 2, 190, 24};
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(data->textArea[i], area[i]);

    editor.moveCaretTo(4, false);
    editor.refresh(false);
    data = editor.painter().data.read();
    // True even without the focus: this flag follows the empty selection, not the focus.
    EXPECT_TRUE(data->caretVisible);
    // Two pixels wide and from 5 to 21 high, the same box that getCaretRectangleForCharIndex
    // reports, but with x left unrounded.
    const float caret[] = {editor.caretX(4) + offset, 5, editor.caretX(4) + offset + 2, 21};
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(data->caret[i], caret[i]);
    EXPECT_EQ(data->selection[2] - data->selection[0], 0.0f);
    // Unfocused and unchanged: nothing to redraw.
    EXPECT_FALSE(editor.refresh(false));
    // Passing true forces an update even when nothing has changed.
    EXPECT_TRUE(editor.refresh(true));
}
