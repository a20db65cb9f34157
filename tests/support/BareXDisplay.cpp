#include "BareXDisplay.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <initializer_list>

namespace
{
int ignoreProtocolError(Display*, XErrorEvent*) { return 0; }
} // namespace

BareXDisplay::BareXDisplay() : mDisplay(XOpenDisplay(nullptr))
{
    if (mDisplay == nullptr)
        return;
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
    const long value[2] = {minimised ? IconicState : NormalState, 0};
    XChangeProperty(mDisplay, window, state, state, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(value),
                    2);
    XSync(mDisplay, False);
}
