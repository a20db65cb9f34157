// The preset context menu as a real menu window on the bare X display: the
// panel reports it open while it shows and closed when it returns without a
// choice, and asks for nothing else. GUI: runs under xvfb-run.
#include "BareXDisplay.h"
#include "KelPresetView.h"
#include "MessageLoop.h"
#include "PresetBrowserFixture.h"

using namespace presetbrowsertest;

namespace
{
// Writes menu states and dialog requests into one sequence, so comparing the whole vector also
// proves that nothing else was asked for.
struct PopupLog : KelSignals::Trackable
{
    std::vector<std::string> events;
    void onPopup(bool open) { events.push_back(open ? "open" : "closed"); }
    void onDialog(KelModalViewer::ModalSettings) { events.push_back("dialog"); }
};
} // namespace

class PresetMenuWindow : public PresetBrowserFixture
{
protected:
    // Declared before the panel, so it is destroyed after it: members go in reverse order.
    BareXDisplay display;
    std::unique_ptr<KelPresetView> view;
    PopupLog log;

    void SetUp() override
    {
        // The skip leaves SetUp() at once, before the panel exists. TearDown() still runs then and
        // has to cope with a null view.
        if (!display.available())
            GTEST_SKIP() << "no X display";
        start();
        view = std::make_unique<KelPresetView>(store);
        view->setBounds(0, 0, 490, 352);
        view->popupStateChanged.connect(&PopupLog::onPopup, &log);
        view->openDialogRequested.connect(&PopupLog::onDialog, &log);
        view->addToDesktop(0);
        // The qualified name calls JUCE's own setVisible() and bypasses virtual dispatch, so the
        // window is shown without any override in the panel.
        view->juce::Component::setVisible(true);
        mrvtest::dispatchPendingMessages();
    }
    void TearDown() override
    {
        // Menus are dismissed and their messages delivered while the panel still exists; only then
        // is it taken off the desktop and destroyed.
        juce::PopupMenu::dismissAllActiveMenus();
        mrvtest::dispatchPendingMessages();
        if (view)
            view->removeFromDesktop();
        view.reset();
    }
    // Dismissal reports back through the message loop, so it has to be run until a second event
    // arrives after "open". Call it only with a menu open and the log holding that one event.
    bool dismissAndWait()
    {
        juce::PopupMenu::dismissAllActiveMenus();
        return mrvtest::dispatchUntil([&] { return log.events.size() >= 2; });
    }
};

TEST_F(PresetMenuWindow, GearMenuOpensAndReportsItsDismissal)
{
    view->showCurrentPresetMenu();
    // Checked without running the message loop: "open" is reported before the call returns.
    EXPECT_EQ(log.events, (std::vector<std::string>{"open"}));
    EXPECT_EQ(juce::Desktop::getInstance().getNumComponents(), 2) << "the panel and the menu window";
    ASSERT_TRUE(dismissAndWait());
    EXPECT_EQ(log.events, (std::vector<std::string>{"open", "closed"})) << "no choice: no request";
}

TEST_F(PresetMenuWindow, RightClickOnARowOpensThatPresetsMenu)
{
    const auto& user = view->list()->headers()[0];
    // The current preset is F2, so the user section starts closed and its rows have to be opened
    // first.
    user->toggleOpen();
    KelPresetElement& u1 = *user->rows()[0];
    u1.mouseDown(rowEvent(u1, 0, juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier), false));
    EXPECT_EQ(log.events, (std::vector<std::string>{"open"}));
    EXPECT_EQ(juce::Desktop::getInstance().getNumComponents(), 2) << "the panel and the menu window";
    EXPECT_EQ(currentName(), "F2") << "the right click loads nothing";
    ASSERT_TRUE(dismissAndWait());
}
