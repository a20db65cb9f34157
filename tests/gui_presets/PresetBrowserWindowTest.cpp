// The preset browser in a real window on the bare X display: the context
// menu reports open while it shows and closed when it returns without a
// choice, and keys pressed on a focused row travel up through the list (the
// arrows) to the panel (the rest). GUI: runs under xvfb-run.
#include "BareXDisplay.h"
#include "KelPresetView.h"
#include "MessageLoop.h"
#include "PresetBrowserFixture.h"

using namespace presetbrowsertest;

namespace
{
// Both slots append to one vector, so a test compares menu reports and dialog requests as a single
// sequence, in the order they arrived.
struct PopupLog : KelSignals::Trackable
{
    std::vector<std::string> events;
    void onPopup(bool open) { events.push_back(open ? "open" : "closed"); }
    void onDialog(KelModalViewer::ModalSettings) { events.push_back("dialog"); }
};
} // namespace

class PresetBrowserWindow : public PresetBrowserFixture
{
protected:
    BareXDisplay display;
    std::unique_ptr<KelPresetView> view;
    PopupLog log;

    void SetUp() override
    {
        if (!display.available())
            GTEST_SKIP() << "no X display";
        start();
        view = std::make_unique<KelPresetView>(store);
        // The view gets its size, its signal connections and its desktop window before messages
        // are dispatched, so whatever showing it triggers meets a complete setup.
        view->setBounds(0, 0, 490, 352);
        view->popupStateChanged.connect(&PopupLog::onPopup, &log);
        view->openDialogRequested.connect(&PopupLog::onDialog, &log);
        view->addToDesktop(0);
        view->juce::Component::setVisible(true);
        mrvtest::dispatchPendingMessages();
    }
    void TearDown() override
    {
        // Open menus are dismissed and their messages dispatched while the view and the log still
        // exist, so a late "closed" report has both its sender and its receiver.
        juce::PopupMenu::dismissAllActiveMenus();
        mrvtest::dispatchPendingMessages();
        // The view is null when SetUp skipped for want of a display, because googletest still runs
        // TearDown then.
        if (view)
            view->removeFromDesktop();
        view.reset();
    }
    // Call this with just "open" in the log: "closed" is then the second event that ends the wait.
    // With two events already logged it would return at once.
    bool dismissAndWait()
    {
        juce::PopupMenu::dismissAllActiveMenus();
        return mrvtest::dispatchUntil([&] { return log.events.size() >= 2; });
    }
};

TEST_F(PresetBrowserWindow, GearMenuOpensAndReportsItsDismissal)
{
    view->showCurrentPresetMenu();
    EXPECT_EQ(log.events, (std::vector<std::string>{"open"}));
    EXPECT_EQ(juce::Desktop::getInstance().getNumComponents(), 2) << "the panel and the menu window";
    ASSERT_TRUE(dismissAndWait());
    EXPECT_EQ(log.events, (std::vector<std::string>{"open", "closed"})) << "no choice: no request";
}

TEST_F(PresetBrowserWindow, KeysOnAFocusedRowReachTheListAndThePanel)
{
    const auto& user = view->list()->headers()[0];
    // A JUCE component must be showing before it can take keyboard focus, hence the section is
    // toggled before the row is used.
    user->toggleOpen();
    KelPresetElement& u1 = *user->rows()[0];
    u1.mouseDown(rowEvent(u1, 0, left(), false));
    u1.grabKeyboardFocus();
    // Focus on X arrives through messages, so they are dispatched until the row has it. The peer
    // hands its key presses to the focused component.
    ASSERT_TRUE(mrvtest::dispatchUntil([&] { return u1.hasKeyboardFocus(false); }));
    ASSERT_EQ(currentName(), "U1");

    auto* peer = view->getPeer();
    ASSERT_NE(peer, nullptr);
    EXPECT_TRUE(peer->handleKeyPress(juce::KeyPress(juce::KeyPress::downKey)));
    EXPECT_EQ(currentName(), "U2") << "the list loads the next preset";
    EXPECT_TRUE(peer->handleKeyPress(juce::KeyPress('n', juce::ModifierKeys(), 'n')));
    EXPECT_EQ(log.events, (std::vector<std::string>{"dialog"})) << "the panel asks for the new-preset dialog";
}

TEST_F(PresetBrowserWindow, RightClickOnARowOpensThatPresetsMenu)
{
    const auto& user = view->list()->headers()[0];
    user->toggleOpen();
    KelPresetElement& u1 = *user->rows()[0];
    u1.mouseDown(rowEvent(u1, 0, juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier), false));
    EXPECT_EQ(log.events, (std::vector<std::string>{"open"}));
    EXPECT_EQ(juce::Desktop::getInstance().getNumComponents(), 2) << "the panel and the menu window";
    EXPECT_EQ(currentName(), "F2") << "the right click loads nothing";
    ASSERT_TRUE(dismissAndWait());
}
