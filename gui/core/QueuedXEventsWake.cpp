// Reads the queue and sends the message through the framework's own X
// connection and library.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "QueuedXEventsWake.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

#include <poll.h>

namespace
{
// Whether events wait that the framework's handler will not see by itself.
// Xlib's own queue first; then, unless the connection is readable (the
// handler's next look takes what is there, and reading it here would hide it
// again), what XCB read meanwhile: Mesa's GLX asks the server through XCB,
// which keeps the events it reads where Xlib's queue does not show them, and
// Xlib takes them over when asked to read (with nothing on the socket, that
// read does not wait).
bool eventsWaitUnseen(::Display* display, juce::X11Symbols& x11)
{
    if (x11.xEventsQueued(display, QueuedAlready) > 0)
        return true;
    pollfd connection{x11.xConnectionNumber(display), POLLIN, 0};
    if (poll(&connection, 1, 0) > 0)
        return false;
    return x11.xEventsQueued(display, QueuedAfterReading) > 0;
}
} // namespace

void wakeForQueuedXEvents(const juce::Component& window)
{
    juce::ComponentPeer* peer = window.getPeer();
    juce::XWindowSystem* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    ::Display* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
    if (peer == nullptr || display == nullptr)
        return;

    juce::XWindowSystemUtilities::ScopedXLock lock;
    auto* x11 = juce::X11Symbols::getInstance();
    if (!eventsWaitUnseen(display, *x11))
        return;

    // A client message of a type nobody else uses: the framework passes over it.
    // Asked each time (only when events wait), since an atom kept from an
    // earlier connection names nothing once the server has reset.
    const ::Atom wakeType = x11->xInternAtom(display, "_MRV_QUEUED_EVENTS_WAKE", False);
    XEvent wake{};
    wake.xclient.type = ClientMessage;
    wake.xclient.window = static_cast<::Window>(reinterpret_cast<uintptr_t>(peer->getNativeHandle()));
    wake.xclient.message_type = wakeType;
    wake.xclient.format = 32;
    x11->xSendEvent(display, wake.xclient.window, False, NoEventMask, &wake);
    x11->xFlush(display);
}
