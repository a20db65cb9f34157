// The text editor in a real window on the X display: the placeholder and the
// caret follow the keyboard focus, the clipboard keys (with copying blocked
// in password mode, read-only copying and trimmed pastes), and text typed
// with xdotool, Latin and not, and a Ctrl+V paste, read back from the field;
// a right press opens the menu.
#include "BareXDisplay.h"
#include "HeldKeyboardKeys.h"
#include "KelTextEditor.h"
#include "MessageLoop.h"

#include <KelSignals.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
using juce::KeyPress;
using juce::ModifierKeys;

KeyPress ctrlKey(char letter)
{
    return KeyPress(juce::CharacterFunctions::toUpperCase(juce::juce_wchar(letter)),
                    ModifierKeys(ModifierKeys::commandModifier), juce::juce_wchar(letter));
}

struct ChangeCount : KelSignals::Trackable
{
    void onText() { ++count; }
    int count = 0;
};

// Runs xdotool with args while this thread keeps handling the window's
// events: xdotool lends a spare key code to each character the keyboard map
// lacks and takes it back soon after, so each key press must be looked up
// while its mapping still stands. False when xdotool cannot run or fails.
bool xdotool(const juce::StringArray& args)
{
    juce::StringArray command{"xdotool"};
    command.addArray(args);
    juce::ChildProcess process;
    if (!process.start(command))
        return false;
    mrvtest::dispatchUntil([&] { return !process.isRunning(); });
    return process.waitForProcessToFinish(10000) && process.getExitCode() == 0;
}
} // namespace

class TextEditorWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // JUCE's first window on a display without a window manager needs these atoms.
        static BareXDisplay display;
        if (!display.available())
            GTEST_SKIP() << "no X display";
        window.setBounds(20, 20, 420, 80);
        editor.setBounds(10, 10, 192, 26);
        other.setBounds(210, 10, 192, 26);
        window.addAndMakeVisible(editor);
        window.addAndMakeVisible(other);
        window.addToDesktop(0);
        window.setVisible(true);
        editor.textChanged.connect(&ChangeCount::onText, &changes);
        mrvtest::dispatchPendingMessages();
    }
    ~TextEditorWindowTest() override
    {
        window.removeAllChildren();
        if (window.isOnDesktop())
            window.removeFromDesktop();
    }

    void focus(juce::Component& c)
    {
        c.grabKeyboardFocus();
        ASSERT_TRUE(mrvtest::dispatchUntil([&] { return c.hasKeyboardFocus(false); }));
    }

    juce::ScopedJuceInitialiser_GUI juceRuntime;
    juce::Component window;
    KelTextEditor editor, other;
    ChangeCount changes;
};

TEST_F(TextEditorWindowTest, ThePlaceholderShowsOnlyWhileUnfocused)
{
    editor.setPlaceholder("Preset Name", 0xbfffffffu);
    EXPECT_TRUE(editor.showsPlaceholder());
    focus(editor);
    EXPECT_FALSE(editor.showsPlaceholder());
    EXPECT_TRUE(editor.refresh(false)) << "a focused field redraws every tick, for the caret";
    focus(other);
    EXPECT_TRUE(editor.showsPlaceholder());
    editor.setText("x");
    EXPECT_FALSE(editor.showsPlaceholder());
}

TEST_F(TextEditorWindowTest, LeavingTheFieldCollapsesAndSelectAllOnFocusSelects)
{
    editor.setText("hello world");
    focus(editor);
    editor.setHighlightedRegion({2, 8});
    focus(other);
    EXPECT_EQ(editor.getHighlightedRegion(), juce::Range<int>(0, 0));
    EXPECT_EQ(editor.getCaretPosition(), 0);

    editor.setSelectAllOnFocus(true);
    focus(editor);
    EXPECT_EQ(editor.getHighlightedRegion(), juce::Range<int>(0, 11));
    EXPECT_EQ(editor.getCaretPosition(), 11);
    EXPECT_EQ(changes.count, 0);
}

TEST_F(TextEditorWindowTest, ClipboardKeys)
{
    using juce::SystemClipboard;
    editor.setText("hello brave world");
    focus(editor);

    editor.setHighlightedRegion({6, 11});
    EXPECT_TRUE(editor.keyPressed(ctrlKey('c')));
    EXPECT_EQ(SystemClipboard::getTextFromClipboard(), "brave");
    EXPECT_TRUE(editor.keyPressed(KeyPress(KeyPress::insertKey, ModifierKeys(ModifierKeys::ctrlModifier), 0)));
    EXPECT_EQ(SystemClipboard::getTextFromClipboard(), "brave");

    // Cut takes the selection away; paste trims the clipboard's surrounding white space.
    editor.setHighlightedRegion({0, 6});
    EXPECT_TRUE(editor.keyPressed(ctrlKey('x')));
    EXPECT_EQ(SystemClipboard::getTextFromClipboard(), "hello ");
    EXPECT_EQ(editor.getText(), "brave world");
    SystemClipboard::copyTextToClipboard(" \t fresh \n");
    editor.moveCaretTo(5, false);
    EXPECT_TRUE(editor.keyPressed(ctrlKey('v')));
    EXPECT_EQ(editor.getText(), "bravefresh world");
    EXPECT_TRUE(editor.keyPressed(KeyPress(KeyPress::insertKey, ModifierKeys(ModifierKeys::shiftModifier), 0)));
    EXPECT_EQ(editor.getText(), "bravefreshfresh world");
    const int before = changes.count;
    SystemClipboard::copyTextToClipboard("  \n ");
    EXPECT_TRUE(editor.keyPressed(ctrlKey('v')));
    EXPECT_EQ(editor.getText(), "bravefreshfresh world");
    EXPECT_EQ(changes.count, before);

    // A password never reaches the clipboard, not even through cut.
    SystemClipboard::copyTextToClipboard("kept");
    editor.setPasswordMode(true);
    editor.setText("secret");
    editor.selectAll();
    EXPECT_TRUE(editor.keyPressed(ctrlKey('c')));
    EXPECT_EQ(SystemClipboard::getTextFromClipboard(), "kept");
    EXPECT_TRUE(editor.keyPressed(KeyPress(KeyPress::deleteKey, ModifierKeys(ModifierKeys::shiftModifier), 0)));
    EXPECT_EQ(SystemClipboard::getTextFromClipboard(), "kept");
    EXPECT_EQ(editor.getText(), "");

    // Read only: copying works, cutting and pasting are not taken.
    editor.setPasswordMode(false);
    editor.setReadOnly(true);
    editor.setText("fixed text");
    EXPECT_TRUE(editor.keyPressed(ctrlKey('a')));
    EXPECT_TRUE(editor.keyPressed(ctrlKey('c')));
    EXPECT_EQ(SystemClipboard::getTextFromClipboard(), "fixed text");
    EXPECT_FALSE(editor.keyPressed(ctrlKey('x')));
    EXPECT_FALSE(editor.keyPressed(ctrlKey('v')));
    editor.runMenuCommand(juce::StandardApplicationCommandIDs::paste);
    EXPECT_EQ(editor.getText(), "fixed text");
}

TEST_F(TextEditorWindowTest, TextTypedOnTheKeyboardArrives)
{
    const juce::String windowId(juce::String(juce::pointer_sized_int(window.getWindowHandle())));
    focus(editor);
    ASSERT_TRUE(xdotool({"windowfocus", "--sync", windowId})) << "xdotool (Debian package xdotool) is needed";
    mrvtest::dispatchPendingMessages();

    const juce::String typed = juce::String::fromUTF8("Gain +3 dB, w\xC3\xA4rmer \xD0\xB7\xD0\xB2\xD1\x83\xD0\xBA "
                                                      "\xE6\x97\xA5\xE6\x9C\xAC");
    // The characters the keyboard map lacks get keys of their own while the
    // text is typed, as on a keyboard that has them.
    std::vector<uint32_t> unmapped;
    for (const juce::juce_wchar c : typed)
        if (c > 0x7e && std::find(unmapped.begin(), unmapped.end(), uint32_t(c)) == unmapped.end())
            unmapped.push_back(uint32_t(c));
    const HeldKeyboardKeys keys(unmapped);
    ASSERT_TRUE(keys.held()) << "no spare key codes on the display";
    ASSERT_TRUE(xdotool({"type", "--delay", "60", typed}));
    EXPECT_TRUE(mrvtest::dispatchUntil([&] { return editor.getText() == typed; })) << editor.getText();

    // Select the last word (an ideograph is a word of its own) and paste over it.
    juce::SystemClipboard::copyTextToClipboard(juce::String::fromUTF8("  \xD9\x85\xD8\xB2\xD9\x8A\xD8\xAC\n"));
    ASSERT_TRUE(xdotool({"key", "--delay", "60", "ctrl+shift+Left", "ctrl+v"}));
    const juce::String expected = typed.dropLastCharacters(1) + juce::String::fromUTF8("\xD9\x85\xD8\xB2\xD9\x8A\xD8\xAC");
    EXPECT_TRUE(mrvtest::dispatchUntil([&] { return editor.getText() == expected; })) << editor.getText();
    EXPECT_EQ(editor.getCaretPosition(), expected.length());
}

TEST_F(TextEditorWindowTest, ARightPressOpensTheMenuAndKeepsTheSelection)
{
    editor.setText("hello brave world");
    focus(editor);
    editor.setHighlightedRegion({6, 11});
    const int windowsBefore = juce::Desktop::getInstance().getNumComponents();
    const juce::MouseEvent press(juce::Desktop::getInstance().getMainMouseSource(), {20, 13},
                                 ModifierKeys(ModifierKeys::rightButtonModifier), 1.0f, 0, 0, 0, 0, &editor, &editor,
                                 juce::Time::getCurrentTime(), {20, 13}, juce::Time::getCurrentTime(), 1, false);
    editor.mouseDown(press);
    editor.mouseUp(press);
    EXPECT_TRUE(mrvtest::dispatchUntil(
        [&] { return juce::Desktop::getInstance().getNumComponents() > windowsBefore; }))
        << "no menu window";
    EXPECT_EQ(editor.getHighlightedRegion(), juce::Range<int>(6, 11));
    // Dismissed, the menu runs nothing.
    juce::PopupMenu::dismissAllActiveMenus();
    EXPECT_TRUE(mrvtest::dispatchUntil(
        [&] { return juce::Desktop::getInstance().getNumComponents() == windowsBefore; }));
    EXPECT_EQ(editor.getHighlightedRegion(), juce::Range<int>(6, 11));
    EXPECT_EQ(editor.getText(), "hello brave world");
}
