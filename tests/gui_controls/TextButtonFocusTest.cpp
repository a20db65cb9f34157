// Keyboard focus between text buttons in a window: Tab moves to the next
// button, Shift-Tab and the backquote to the previous one. Needs a display.
#include "BareXDisplay.h"
#include "KelTextButton.h"
#include "MessageLoop.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>

class TextButtonFocusTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // JUCE's first window on a display without a window manager needs these atoms.
        static BareXDisplay display;
        if (!display.available())
            GTEST_SKIP() << "no X display";
        window.setBounds(0, 0, 300, 60);
        for (size_t i = 0; i < buttons.size(); ++i)
        {
            buttons[i] = std::make_unique<KelTextButton>(int(i), 1);
            buttons[i]->setWantsKeyboardFocus(true);
            buttons[i]->setBounds(int(i) * 90, 10, 80, 24);
            window.addAndMakeVisible(*buttons[i]);
        }
        window.addToDesktop(0);
        window.setVisible(true);
        mrvtest::dispatchPendingMessages();
    }
    ~TextButtonFocusTest() override
    {
        window.removeAllChildren();
        if (window.isOnDesktop())
            window.removeFromDesktop();
    }

    juce::ScopedJuceInitialiser_GUI juceRuntime;
    juce::Component window;
    std::array<std::unique_ptr<KelTextButton>, 3> buttons;
};

TEST_F(TextButtonFocusTest, TabAndBackquoteMoveBetweenSiblings)
{
    buttons[0]->grabKeyboardFocus();
    ASSERT_TRUE(buttons[0]->hasKeyboardFocus(false));
    EXPECT_TRUE(buttons[0]->keyPressed(juce::KeyPress(juce::KeyPress::tabKey)));
    EXPECT_TRUE(buttons[1]->hasKeyboardFocus(false));
    EXPECT_TRUE(buttons[1]->keyPressed(
        juce::KeyPress(juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_TRUE(buttons[0]->hasKeyboardFocus(false));
    buttons[2]->grabKeyboardFocus();
    EXPECT_TRUE(buttons[2]->keyPressed(juce::KeyPress('`', {}, '`')));
    EXPECT_TRUE(buttons[1]->hasKeyboardFocus(false));
}
