// Runs the built Standalone under the test display, closes its window as a
// window manager would, and reads the state it saved in its settings file:
// the factory presets beside the executable were found.
#include "PluginStateSearch.h"

#include <gtest/gtest.h>

// After the test framework: Xlib's macros (None, Bool) would clash with it.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace
{
constexpr const char* kTitle = "Mrv Plinthwave 3";
constexpr const char* kFactoryFavourite = "6b0e7c1a-3f52-4d8e-9a47-2c5d81f0b934"; // "Flat"

// The window's WM_NAME; JUCE stores it as UTF-8, which XFetchName does not return.
juce::String windowTitle(Display* display, Window window)
{
    XTextProperty property{};
    juce::String title;
    if (XGetWMName(display, window, &property) != 0 && property.value != nullptr)
        title = juce::String::fromUTF8(reinterpret_cast<const char*>(property.value), int(property.nitems));
    if (property.value != nullptr)
        XFree(property.value);
    return title;
}

// Sends WM_DELETE_WINDOW to the top-level window with the title; false when there is none.
bool requestClose(Display* display, const char* title)
{
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) == 0)
        return false;
    bool sent = false;
    for (unsigned i = 0; i < count && !sent; ++i)
    {
        if (windowTitle(display, children[i]) != title)
            continue;
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = children[i];
        event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        sent = XSendEvent(display, children[i], False, NoEventMask, &event) != 0;
    }
    if (children != nullptr)
        XFree(children);
    XFlush(display);
    return sent;
}

TEST(Standalone, SavesTheFactoryFavouriteFoundBesideItsExecutable)
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        GTEST_SKIP() << "no X display (the test suite runs this under xvfb-run)";

    const juce::File home(MRV_TEST_HOME);
    const auto settings = home.getChildFile(".config").getChildFile(juce::String(kTitle) + ".settings");
    settings.deleteFile();
    ::setenv("HOME", MRV_TEST_HOME, 1);

    // JUCE looks these atoms up without creating them when it starts; on a bare
    // display (no window manager made them) it would then ignore a close request.
    XInternAtom(display, "WM_PROTOCOLS", False);
    XInternAtom(display, "WM_DELETE_WINDOW", False);
    XSync(display, False);

    juce::ChildProcess standalone;
    ASSERT_TRUE(standalone.start(juce::StringArray{MRV_STANDALONE}, 0));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // The request is repeated: one that arrives while the window is still
    // being set up can go unheard, and a second one is harmless.
    bool closing = false;
    int tick = 0;
    while (standalone.isRunning() && std::chrono::steady_clock::now() < deadline)
    {
        if (tick++ % 5 == 0)
            closing = requestClose(display, kTitle) || closing;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    const bool exited = !standalone.isRunning();
    if (!exited)
        standalone.kill();
    XCloseDisplay(display);
    ASSERT_TRUE(closing) << "the Standalone showed no window";
    ASSERT_TRUE(exited) << "the Standalone did not quit on its window's close request";

    const auto properties = juce::parseXML(settings);
    ASSERT_NE(properties, nullptr) << settings.getFullPathName();
    juce::String filterState;
    for (const auto* value : properties->getChildWithTagNameIterator("VALUE"))
        if (value->getStringAttribute("name") == "filterState")
            filterState = value->getStringAttribute("val");
    juce::MemoryBlock block;
    ASSERT_TRUE(block.fromBase64Encoding(filterState));
    const auto root = mrvhost::findPluginStateRoot(block);
    ASSERT_NE(root, nullptr);
    const auto* pluginState = root->getChildByName("PluginState");
    ASSERT_NE(pluginState, nullptr);
    EXPECT_EQ(pluginState->getStringAttribute("LastPresetRecorded"), kFactoryFavourite);
}
} // namespace
