// The indexed control's value list as the user meets it: a real popup menu
// window on an X server of this program's own, an item clicked with xdotool.
#include "BareXDisplay.h"
#include "ControlFixture.h"
#include "HostGestureSpy.h"
#include "KelIndexedControl.h"
#include "KelPopupMenu.h"
#include "ParameterConversions.h"
#include "ParameterIndex.h"
#include "PrivateXServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace juce
{
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages); // JUCE's Linux message loop
}

namespace
{
// Started before JUCE opens its display: menus close when their program
// loses the focus, so they must not share a display with other tests.
const PrivateXServer xServer;

void runMessages(std::chrono::milliseconds duration)
{
    const auto end = std::chrono::steady_clock::now() + duration;
    while (std::chrono::steady_clock::now() < end)
        if (!juce::dispatchNextMessageOnSystemQueue(true))
            juce::Thread::sleep(1);
}

// The drawn items of every menu window on screen, top to bottom.
std::vector<juce::Component*> shownMenuItems()
{
    std::vector<juce::Component*> items;
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
    {
        std::vector<juce::Component*> pending{desktop.getComponent(i)};
        while (!pending.empty())
        {
            juce::Component* c = pending.back();
            pending.pop_back();
            if (dynamic_cast<KelDrawableCustomComponent*>(c) != nullptr && c->isShowing())
                items.push_back(c);
            for (juce::Component* child : c->getChildren())
                pending.push_back(child);
        }
    }
    std::sort(items.begin(), items.end(), [](auto* a, auto* b) { return a->getScreenY() < b->getScreenY(); });
    return items;
}

void xdotool(const juce::StringArray& arguments)
{
    juce::ChildProcess process;
    juce::StringArray command{"xdotool"};
    command.addArray(arguments);
    ASSERT_TRUE(process.start(command)) << "xdotool (Debian package xdotool) is needed";
    process.waitForProcessToFinish(5000);
}
} // namespace

class IndexedMenuWindow : public ControlFixture
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(xServer.failure(), "");
        static BareXDisplay display;
        ASSERT_TRUE(display.available());
        showParent();
        runMessages(std::chrono::milliseconds(200));
    }
    void TearDown() override { juce::PopupMenu::dismissAllActiveMenus(); }
};

TEST_F(IndexedMenuWindow, AChoiceClickedInTheRealListSetsTheParameterInOneGesture)
{
    using ParameterIndex::processingMode;
    auto control = makeControl<KelIndexedControl>(processingMode);
    control->refresh(true);
    HostGestureSpy spy(processor.parameter(processingMode));

    // A click between the arrows opens the list; its release does not close it.
    const juce::Point<int> middle = control->localPointToGlobal(juce::Point<int>(85, 26));
    xdotool({"mousemove", juce::String(middle.x), juce::String(middle.y)});
    runMessages(std::chrono::milliseconds(150));
    xdotool({"click", "1"});
    runMessages(std::chrono::milliseconds(700)); // past the double-click window of an empty close

    const auto items = shownMenuItems();
    ASSERT_EQ(items.size(), 5u) << "one drawn item per processing mode";
    const juce::Point<int> target = items[3]->getScreenBounds().getCentre(); // "Mid Only"
    xdotool({"mousemove", juce::String(target.x), juce::String(target.y)});
    runMessages(std::chrono::milliseconds(150));
    xdotool({"click", "1"});
    runMessages(std::chrono::milliseconds(400));

    EXPECT_TRUE(shownMenuItems().empty()) << "the list closes with the choice";
    EXPECT_EQ(normalisedToPlain(processingMode, processor.parameter(processingMode).getValue()), 3.0f);
    EXPECT_TRUE(spy.isOneGestureWithValues()) << spy.pattern();
}
