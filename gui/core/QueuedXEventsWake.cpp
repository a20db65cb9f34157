// Looks at the queues through the framework's own X connection and library,
// and runs the framework's own handler for that connection.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "QueuedXEventsWake.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_events/native/juce_linux_EventLoopInternal.h>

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

    int connection = -1;
    {
        juce::XWindowSystemUtilities::ScopedXLock lock;
        auto* x11 = juce::X11Symbols::getInstance();
        if (eventsWaitUnseen(display, *x11))
            connection = x11->xConnectionNumber(display);
    }
    if (connection >= 0)
        juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd(connection);
}
