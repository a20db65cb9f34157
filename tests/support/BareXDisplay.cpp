/*
 * Acts as a separate X client beside the program's own windows: it opens a connection, creates the
 * atoms, then shows, hides, marks and destroys windows on request. Without a connection each
 * operation does nothing or returns 0. Those that change a window end in a round trip to the
 * server, so the change has been processed when they return.
 */
#include "BareXDisplay.h"

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdlib>
#include <initializer_list>
#include <thread>

namespace
{
int ignoreProtocolError(Display*, XErrorEvent*) { return 0; }

// A server whose last client has just left resets, and refuses connections
// meanwhile: the test before this one may have been that last client.
Display* openDisplay()
{
    if (std::getenv("DISPLAY") == nullptr)
        return nullptr;
    // Up to 100 tries 20 ms apart ride out a reset of about 2 s; an unset DISPLAY has already
    // returned, so that case costs no wait.
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        if (Display* display = XOpenDisplay(nullptr))
            return display;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return nullptr;
}
} // namespace

BareXDisplay::BareXDisplay() : mDisplay(openDisplay())
{
    if (mDisplay == nullptr)
        return;
    // The handler holds for the whole process, not just this connection, and stays set after the
    // object is gone. A request on a vanished window then fails silently.
    XSetErrorHandler(ignoreProtocolError);
    for (const char* name : {"WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE",
                             "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN"})
        XInternAtom(mDisplay, name, False);
    XSync(mDisplay, False);
}

BareXDisplay::~BareXDisplay()
{
    if (mDisplay != nullptr)
        XCloseDisplay(mDisplay);
}

void BareXDisplay::setMinimised(unsigned long window, bool minimised)
{
    if (mDisplay == nullptr)
        return;
    const Atom state = XInternAtom(mDisplay, "WM_STATE", False);
    // Xlib takes format-32 data as an array of long even where long has 64 bits, so a 32-bit
    // integer type would be misread. The second element is the icon window, here none.
    const long value[2] = {minimised ? IconicState : NormalState, 0};
    XChangeProperty(mDisplay, window, state, state, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(value),
                    2);
    XSync(mDisplay, False);
}

unsigned long BareXDisplay::showWindow(int x, int y, int width, int height, bool overrideRedirect)
{
    if (mDisplay == nullptr)
        return 0;
    XSetWindowAttributes attributes{};
    attributes.override_redirect = overrideRedirect ? True : False;
    attributes.background_pixel = BlackPixel(mDisplay, DefaultScreen(mDisplay));
    const Window window =
        XCreateWindow(mDisplay, DefaultRootWindow(mDisplay), x, y, unsigned(width), unsigned(height), 0,
                      CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
    // The round trip inside setMapped makes the server handle the mapping before the query below.
    // The zeroed attributes mean unmapped, so a failed query also returns 0.
    setMapped(window, true);
    XWindowAttributes shown{};
    XGetWindowAttributes(mDisplay, window, &shown);
    return shown.map_state == IsViewable ? window : 0;
}

void BareXDisplay::setMapped(unsigned long window, bool mapped)
{
    if (mDisplay == nullptr)
        return;
    if (mapped)
        XMapRaised(mDisplay, window);
    else
        XUnmapWindow(mDisplay, window);
    XSync(mDisplay, False);
}

void BareXDisplay::destroyWindow(unsigned long window)
{
    if (mDisplay == nullptr)
        return;
    XDestroyWindow(mDisplay, window);
    XSync(mDisplay, False);
}

unsigned long BareXDisplay::showFocusedWindow()
{
    if (mDisplay == nullptr)
        return 0;
    const Window window = XCreateSimpleWindow(mDisplay, DefaultRootWindow(mDisplay), 0, 0, 40, 40, 0, 0, 0);
    // Must come before the mapping: MapNotify is sent only to clients that have asked for it, and
    // without it the loop below would run its 5 s and return 0.
    XSelectInput(mDisplay, window, StructureNotifyMask);
    XMapWindow(mDisplay, window);
    // The focus can go only to a window that shows.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    XEvent event;
    // This check does not block, which lets the deadline work, and it flushes the output buffer
    // when it finds nothing, so the map request does reach the server.
    while (!XCheckTypedWindowEvent(mDisplay, window, MapNotify, &event))
    {
        if (std::chrono::steady_clock::now() > end)
            return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // If the window later stops being viewable, the focus goes to its parent, the root window
    // here, unless a window manager has reparented it.
    XSetInputFocus(mDisplay, window, RevertToParent, CurrentTime);
    XSync(mDisplay, False);
    return window;
}

unsigned long BareXDisplay::focusedWindow()
{
    if (mDisplay == nullptr)
        return 0;
    Window focus = None;
    int revertTo = 0;
    XGetInputFocus(mDisplay, &focus, &revertTo);
    return focus;
}

void BareXDisplay::wake(unsigned long window)
{
    if (mDisplay == nullptr)
        return;
    // The server reports a property change even when the new value equals the old one, so writing
    // the same 1 wakes the owner on repeated calls too.
    const Atom wake = XInternAtom(mDisplay, "MRV_TEST_WAKE", False);
    const long value = 1;
    XChangeProperty(mDisplay, window, wake, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&value), 1);
    XSync(mDisplay, False);
}
