// Reads the focus through the framework's own X connection and library.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "DesktopKeyboardFocus.h"

#include <juce_gui_basics/juce_gui_basics.h>

bool keyboardFocusIsWithNoWindow()
{
    // The window system is looked up without being created, so while none exists the answer is
    // false.
    juce::XWindowSystem* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    ::Display* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
    if (display == nullptr)
        return false;

    // The display connection is shared with the framework, so the lock is held across the Xlib
    // calls below until the function returns.
    juce::XWindowSystemUtilities::ScopedXLock lock;
    auto* x11 = juce::X11Symbols::getInstance();
    ::Window focus = None;
    int revertTo = 0;
    x11->xGetInputFocus(display, &focus, &revertTo);
    return focus == None || focus == x11->xRootWindow(display, x11->xDefaultScreen(display));
}
