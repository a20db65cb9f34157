// Keeps a background thread asking the X server for the root window's geometry on JUCE's own
// display connection, over Xlib or XCB as chosen at construction, until the destructor sets the
// stop flag and joins the thread.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "FrameworkXRoundTrips.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xlib-xcb.h>

#include <cstdlib>

namespace
{
void roundTrip(::Display* display, FrameworkXRoundTrips::Through through)
{
    auto* x11 = juce::X11Symbols::getInstance();
    const ::Window rootWindow = x11->xRootWindow(display, x11->xDefaultScreen(display));
    if (through == FrameworkXRoundTrips::Through::xcb)
    {
        xcb_connection_t* connection = XGetXCBConnection(display);
        // The reply is heap memory the caller must free; a failed request gives null, which free()
        // accepts.
        std::free(xcb_get_geometry_reply(connection, xcb_get_geometry(connection, rootWindow), nullptr));
        return;
    }
    ::Window root = 0;
    int x = 0, y = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    x11->xGetGeometry(display, rootWindow, &root, &x, &y, &width, &height, &border, &depth);
}
} // namespace

FrameworkXRoundTrips::FrameworkXRoundTrips(Through through)
    : mThread([this, through] {
          while (!mStop.load())
          {
              {
                  // Held across the display lookup and the round trip, then released before the
                  // sleep so that other threads can take the X lock.
                  juce::XWindowSystemUtilities::ScopedXLock lock;
                  juce::XWindowSystem* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
                  ::Display* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
                  if (display == nullptr)
                      return;
                  roundTrip(display, through);
              }
              std::this_thread::sleep_for(std::chrono::milliseconds(2));
          }
      })
{
}

FrameworkXRoundTrips::~FrameworkXRoundTrips()
{
    mStop.store(true);
    mThread.join();
}
