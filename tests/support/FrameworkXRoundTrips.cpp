#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "FrameworkXRoundTrips.h"

#include <juce_gui_basics/juce_gui_basics.h>

FrameworkXRoundTrips::FrameworkXRoundTrips()
    : mThread([this] {
          while (!mStop.load())
          {
              {
                  juce::XWindowSystemUtilities::ScopedXLock lock;
                  juce::XWindowSystem* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
                  ::Display* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
                  if (display == nullptr)
                      return;
                  auto* x11 = juce::X11Symbols::getInstance();
                  ::Window root = 0;
                  int x = 0, y = 0;
                  unsigned width = 0, height = 0, border = 0, depth = 0;
                  x11->xGetGeometry(display, x11->xRootWindow(display, x11->xDefaultScreen(display)), &root, &x, &y,
                                    &width, &height, &border, &depth);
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
