// Menus, the keyboard focus after them, and tooltips in real windows, on an X server of this program's own.
#include "BareXDisplay.h"
#include "FrameworkXRoundTrips.h"
#include "KelLookAndFeel.h"
#include "KelPopupMenu.h"
#include "KelTooltipWindow.h"
#include "PrivateXServer.h"
#include "QueuedXEventsWake.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>

namespace juce
{
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages); // JUCE's Linux message loop
}

namespace
{
using Clock = std::chrono::steady_clock;

void runMessages(std::chrono::milliseconds duration)
{
    const auto end = Clock::now() + duration;
    while (Clock::now() < end)
        if (!juce::dispatchNextMessageOnSystemQueue(true))
            juce::Thread::sleep(1);
}

// Runs messages until done, for at most the limit; done's last answer.
template <typename Done>
bool runMessagesUntil(Done done, std::chrono::milliseconds limit = std::chrono::seconds(5))
{
    const auto end = Clock::now() + limit;
    while (!done() && Clock::now() < end)
        if (!juce::dispatchNextMessageOnSystemQueue(true))
            juce::Thread::sleep(1);
    return done();
}

unsigned long handleOf(const juce::Component& window)
{
    return reinterpret_cast<uintptr_t>(window.getPeer()->getNativeHandle());
}

struct TipPanel : juce::Component, juce::SettableTooltipClient
{
    void mouseDown(const juce::MouseEvent&) override { ++presses; }
    int presses = 0;
};

// The window's regular tick, as the editor's timer runs it.
struct WakeTick : juce::Timer
{
    explicit WakeTick(const juce::Component& window) : mWindow(window) { startTimer(16); }
    ~WakeTick() override { stopTimer(); }
    void timerCallback() override { wakeForQueuedXEvents(mWindow); }
    const juce::Component& mWindow;
};

// One server for the whole program, started before any test makes a window.
const PrivateXServer& xServer()
{
    static const PrivateXServer server;
    return server;
}

class RealWindows : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(xServer().failure(), "");
        display = std::make_unique<BareXDisplay>();
        ASSERT_TRUE(display->available());
        juce = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
        lookAndFeel = KelLookAndFeelWrapper::getInstance();
        window = std::make_unique<juce::DocumentWindow>("Real windows", juce::Colours::grey, 0, true);
        panel.setSize(300, 200);
        window->setContentNonOwned(&panel, true);
        window->setTopLeftPosition(50, 50);
        window->setVisible(true);
        runMessages(std::chrono::milliseconds(200));
    }

    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        window.reset();
        lookAndFeel.reset();
        juce.reset();
        display.reset();
    }

    void showMenu(juce::PopupMenu& menu)
    {
        menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(&panel).withTargetScreenArea(
                               panel.getScreenBounds().withSize(1, 1)),
                           [this](int result) {
                               ++menuResults;
                               lastResult = result;
                           });
        runMessages(std::chrono::milliseconds(300));
    }

    std::unique_ptr<BareXDisplay> display;
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juce;
    std::shared_ptr<KelLookAndFeelWrapper> lookAndFeel;
    TipPanel panel;
    std::unique_ptr<juce::DocumentWindow> window;
    int menuResults = 0;
    int lastResult = -99;
};

TEST_F(RealWindows, AMenuGivesItsItemsTheMeasuredSizes)
{
    juce::PopupMenu menu;
    juce::ReferenceCountedObjectPtr<KelPopupMenu::Header> header(new KelPopupMenu::Header("Language"));
    menu.addCustomItem(-1, std::unique_ptr<juce::PopupMenu::CustomComponent>(header.get()), nullptr, "Language");
    menu.addItem(1, juce::String::fromUTF8("日本語"), true, true);
    menu.addItem(2, juce::String::fromUTF8("العربية"));
    menu.addSeparator();
    menu.addItem(3, "Preferences");
    showMenu(menu);

    ASSERT_EQ(menuResults, 0);
    ASSERT_TRUE(header->isShowing());
    int w = 0, h = 0;
    header->getIdealSize(w, h);
    EXPECT_EQ(header->getHeight(), h);
    // The menu is at least as wide as its widest item: "Preferences" with its icon column.
    lookAndFeel->mLookAndFeel.getIdealPopupMenuItemSizeWithOptions("Preferences", false, 0, w, h, {});
    EXPECT_GE(header->getWidth(), w);
    EXPECT_EQ(menuResults, 0);

    juce::PopupMenu::dismissAllActiveMenus();
    runMessages(std::chrono::milliseconds(100));
    EXPECT_EQ(menuResults, 1);
    EXPECT_EQ(lastResult, 0);
    EXPECT_FALSE(header->isShowing());
}

TEST_F(RealWindows, APressInAHostedItemClosesTheMenusAfterItsDelay)
{
    for (int delayMs : {850, 0})
    {
        SCOPED_TRACE(delayMs);
        menuResults = 0;
        auto content = std::make_unique<juce::Component>();
        content->setSize(120, 40);
        juce::ReferenceCountedObjectPtr<KelPopupMenu::CustomComponent> item(
            new KelPopupMenu::CustomComponent(std::move(content), delayMs, 1000));
        juce::PopupMenu menu;
        menu.addCustomItem(351, std::unique_ptr<juce::PopupMenu::CustomComponent>(item.get()), nullptr, "Diagnostics");
        menu.addItem(1, "Preferences");
        showMenu(menu);
        ASSERT_TRUE(item->isShowing());

        const juce::MouseEvent press(juce::Desktop::getInstance().getMainMouseSource(), {5, 5}, {}, 1.0f, 0, 0, 0, 0,
                                     item.get(), item.get(), juce::Time::getCurrentTime(), {5, 5},
                                     juce::Time::getCurrentTime(), 1, false);
        item->mouseDown(press);
        runMessages(std::chrono::milliseconds(600));
        EXPECT_EQ(menuResults, 0);
        runMessages(std::chrono::milliseconds(500));
        EXPECT_EQ(menuResults, delayMs != 0 ? 1 : 0);
        juce::PopupMenu::dismissAllActiveMenus();
        runMessages(std::chrono::milliseconds(100));
    }
}

TEST_F(RealWindows, ATipAppearsAfterItsDelayWhereTheLookAndFeelPlacesIt)
{
    KelTooltipWindow tooltips;
    panel.setTooltip("Low Cut");
    const juce::Point<int> pointer = panel.getScreenBounds().getCentre();
    // The pointer moves as a hand moves it (a warp alone sends the window no motion).
    for (juce::Point<int> p : {pointer - juce::Point<int>(4, 4), pointer})
    {
        juce::ChildProcess xdotool;
        ASSERT_TRUE(xdotool.start(juce::StringArray{"xdotool", "mousemove", juce::String(p.x), juce::String(p.y)}))
            << "xdotool (Debian package xdotool) is needed";
        xdotool.waitForProcessToFinish(5000);
        runMessages(std::chrono::milliseconds(100));
    }
    ASSERT_EQ(juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse(), &panel);
    // About 300 ms after the last move: still waiting for the 700 ms delay.
    runMessages(std::chrono::milliseconds(200));
    EXPECT_FALSE(tooltips.isVisible());
    runMessages(std::chrono::milliseconds(1000));
    ASSERT_TRUE(tooltips.isVisible());
    const juce::Rectangle<int> screen =
        juce::Desktop::getInstance().getDisplays().getDisplayForPoint(pointer)->userArea;
    const juce::Point<int> mouse = juce::Desktop::getInstance().getMainMouseSource().getScreenPosition().toInt();
    EXPECT_EQ(tooltips.getScreenBounds(), lookAndFeel->mLookAndFeel.getTooltipBounds("Low Cut", mouse, screen));
    EXPECT_EQ(tooltips.getScreenBounds().getPosition(), mouse + juce::Point<int>(8, 18));
}
// A menu closed with Escape is off the screen before its callback runs: the
// server has put the keyboard focus, which the menu's window held, on no
// window, and the framework, told that window lost it, believes the
// application was left. The window takes the keyboard back all the same.
TEST_F(RealWindows, AWindowTakesTheKeyboardBackFromAMenuGoneFromTheScreen)
{
    // A menu's window as the framework makes it: temporary, on the desktop.
    juce::Component menuWindow;
    menuWindow.setBounds(60, 60, 80, 40);
    menuWindow.addToDesktop(juce::ComponentPeer::windowIsTemporary | juce::ComponentPeer::windowIgnoresKeyPresses);
    menuWindow.setVisible(true);
    runMessages(std::chrono::milliseconds(100));
    // The framework gives an open menu the focus when its owner's window gets it.
    menuWindow.getPeer()->grabFocus();
    ASSERT_TRUE(runMessagesUntil([&] { return display->focusedWindow() == handleOf(menuWindow); }));
    display->wake(handleOf(menuWindow));
    runMessages(std::chrono::milliseconds(200));

    menuWindow.setVisible(false);
    display->wake(handleOf(*window));
    ASSERT_TRUE(runMessagesUntil([] { return !juce::Process::isForegroundProcess(); }));
    ASSERT_FALSE(window->getPeer()->isFocused());

    KelPopupMenu::regainWindowFocus(panel);
    EXPECT_TRUE(runMessagesUntil([&] { return window->getPeer()->isFocused(); }));
}

// Another application's window that took the keyboard keeps it.
TEST_F(RealWindows, AWindowLeavesTheKeyboardWithAnotherApplication)
{
    window->getPeer()->grabFocus();
    ASSERT_TRUE(runMessagesUntil([&] { return display->focusedWindow() == handleOf(*window); }));
    display->wake(handleOf(*window));
    runMessages(std::chrono::milliseconds(200));
    const unsigned long other = display->showFocusedWindow();
    ASSERT_NE(other, 0ul);
    display->wake(handleOf(*window));
    ASSERT_TRUE(runMessagesUntil([] { return !juce::Process::isForegroundProcess(); }));

    KelPopupMenu::regainWindowFocus(panel);
    runMessages(std::chrono::milliseconds(100));
    EXPECT_EQ(display->focusedWindow(), other);
    EXPECT_FALSE(window->getPeer()->isFocused());
}

// A thread making round trips on the framework's connection, as the render
// thread does when it presents a frame, reads the clicks the server sends off
// the connection before the message loop sees it readable: through Xlib, or
// through XCB as Mesa's GLX does, which leaves them where Xlib has not looked
// yet. Each click still reaches the window at once, not at the pointer's next
// move.
TEST_F(RealWindows, AClickAnotherThreadReadOffTheConnectionStillReachesTheWindow)
{
    WakeTick tick(*window);
    const juce::Point<int> centre = panel.getScreenBounds().getCentre();
    constexpr int kClicks = 12;
    for (const auto through : {FrameworkXRoundTrips::Through::xlib, FrameworkXRoundTrips::Through::xcb})
    {
        SCOPED_TRACE(through == FrameworkXRoundTrips::Through::xcb ? "through XCB" : "through Xlib");
        FrameworkXRoundTrips roundTrips(through);
        panel.presses = 0;
        int late = 0;
        for (int i = 1; i <= kClicks; ++i)
        {
            juce::ChildProcess xdotool;
            ASSERT_TRUE(xdotool.start(juce::StringArray{"xdotool", "mousemove", juce::String(centre.x),
                                                        juce::String(centre.y + i % 2), "click", "1"}))
                << "xdotool (Debian package xdotool) is needed";
            xdotool.waitForProcessToFinish(5000);
            if (!runMessagesUntil([&] { return panel.presses >= i; }, std::chrono::milliseconds(400)))
                ++late;
            // A late click arrives with the next one's events: counted once.
            panel.presses = i;
        }
        EXPECT_EQ(late, 0) << "of " << kClicks << " clicks";
    }
}
} // namespace
