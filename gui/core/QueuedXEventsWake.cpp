// Reads the queue and sends the message through the framework's own X
// connection and library.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "QueuedXEventsWake.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

void wakeForQueuedXEvents(const juce::Component& window)
{
    juce::ComponentPeer* peer = window.getPeer();
    juce::XWindowSystem* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    ::Display* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
    if (peer == nullptr || display == nullptr)
        return;

    juce::XWindowSystemUtilities::ScopedXLock lock;
    auto* x11 = juce::X11Symbols::getInstance();
    // Only what is already queued: no I/O unless something waits.
    if (x11->xEventsQueued(display, QueuedAlready) == 0)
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
