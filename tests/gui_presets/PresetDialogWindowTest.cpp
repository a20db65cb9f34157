// A preset dialog in a real window, with keys delivered as the window
// delivers them: focus given to the dialog lands on its first field, Tab and
// Shift+Tab cycle through the focus order, Return submits from a field and
// activates a focused button, and the URL field selects itself whole and
// takes no typing. Needs a display.
#include "BareXDisplay.h"
#include "DialogFixture.h"
#include "MessageLoop.h"

using namespace dialogtest;

class PresetDialogWindow : public DialogFixture
{
protected:
    void SetUp() override
    {
        // JUCE's first window on a display without a window manager needs these atoms.
        static BareXDisplay display;
        if (!display.available())
            GTEST_SKIP() << "no X display";
        start();
    }

    void TearDown() override
    {
        if (dialog != nullptr && dialog->isOnDesktop())
            dialog->removeFromDesktop();
        dialog.reset();
        DialogFixture::TearDown();
    }

    void show(const KelModalViewer::ModalSettings& r)
    {
        dialog = open(r);
        ASSERT_NE(dialog, nullptr);
        dialog->addToDesktop(0);
        dialog->setVisible(true);
        mrvtest::dispatchPendingMessages();
        dialog->grabKeyboardFocus(); // what the modal viewer does
    }

    // The window's own key dispatch: focused component, then its parents, then Tab traversal.
    void press(const juce::KeyPress& key)
    {
        dialog->getPeer()->handleKeyPress(key);
        mrvtest::dispatchPendingMessages();
    }

    // A left click at a point of c, through the window.
    void click(juce::Component& c, juce::Point<int> at)
    {
        const juce::Point<float> p = dialog->getLocalPoint(&c, at).toFloat();
        auto* peer = dialog->getPeer();
        const auto mouse = juce::MouseInputSource::InputSourceType::mouse;
        const auto time = juce::Time::currentTimeMillis();
        peer->handleMouseEvent(mouse, p, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier),
                               juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                               time);
        peer->handleMouseEvent(mouse, p, juce::ModifierKeys(), juce::MouseInputSource::defaultPressure,
                               juce::MouseInputSource::defaultOrientation, time + 50);
        mrvtest::dispatchPendingMessages();
    }

    juce::Component* focused() const { return juce::Component::getCurrentlyFocusedComponent(); }

    std::shared_ptr<KelPresetModal> dialog;
};

TEST_F(PresetDialogWindow, FocusStartsAtTheFirstFieldAndTabWraps)
{
    show(request(0));
    const auto& order = dialog->mFocusOrder;
    ASSERT_EQ(focused(), order.front().get());

    const juce::KeyPress tab(juce::KeyPress::tabKey);
    const juce::KeyPress shiftTab(juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier, 0);
    for (size_t i = 1; i <= order.size(); ++i)
    {
        press(tab);
        EXPECT_EQ(focused(), order[i % order.size()].get()) << "after " << i << " Tab presses";
    }
    press(shiftTab);
    EXPECT_EQ(focused(), order.back().get()) << "Shift+Tab from the name field goes to Cancel";
    press(shiftTab);
    EXPECT_EQ(focused(), order[order.size() - 2].get());
}

TEST_F(PresetDialogWindow, ReturnSubmitsFromTheFieldAndCancelsOnCancel)
{
    show(request(0));
    press(returnKey);
    EXPECT_EQ(blockText(*dialog->mErrorText), "Preset name is required");
    EXPECT_TRUE(editor.events.empty());

    const std::string before = userText();
    dialog->mFocusOrder.back()->grabKeyboardFocus();
    press(returnKey);
    EXPECT_EQ(editor.events, std::vector<std::string>{"close:1"});
    EXPECT_EQ(userText(), before);

    // Typed into the focused name field, Return saves.
    editor.events.clear();
    dialog->mFocusOrder.front()->grabKeyboardFocus();
    for (const char c : std::string("Keys"))
        press(juce::KeyPress(c, {}, c));
    press(returnKey);
    settle();
    EXPECT_EQ(editor.events, std::vector<std::string>{"close:1"});
    EXPECT_EQ(listed(), "User:[U1,U2,U3,Keys] More:[U4] Fa:[F1,F2] Fb:[F3]");
}

TEST_F(PresetDialogWindow, TheUrlFieldSelectsItselfWholeAndTakesNoTyping)
{
    show(request(1, "u-1"));
    auto& url = dynamic_cast<KelTextEditor&>(*dialog->mFocusOrder.front());
    ASSERT_EQ(focused(), &url);
    EXPECT_EQ(url.getHighlightedRegion(), juce::Range<int>(0, capturedUrl.length()));
    press(juce::KeyPress('x', {}, 'x'));
    press(juce::KeyPress(juce::KeyPress::backspaceKey));
    EXPECT_EQ(url.getText(), capturedUrl);

    // A click inside it, coming from another field, selects it whole again.
    dialog->mFocusOrder.back()->grabKeyboardFocus();
    url.setHighlightedRegion({3, 3});
    click(url, {40, 13});
    EXPECT_EQ(focused(), &url);
    EXPECT_EQ(url.getHighlightedRegion(), juce::Range<int>(0, capturedUrl.length())) << "no caret placed";
}
