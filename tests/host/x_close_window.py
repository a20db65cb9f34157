#!/usr/bin/env python3
"""Asks an X window to close the way a window manager's close button does:
a WM_DELETE_WINDOW client message, which the program answers by closing
itself. Tests run on a bare X server with no window manager, and xdotool's
windowclose destroys the window under its program instead.

    x_close_window.py WINDOW_ID

Exits 1 when the display cannot be opened or the window does not take
WM_DELETE_WINDOW."""
import ctypes
import ctypes.util
import sys

Window = Atom = ctypes.c_ulong


class XClientMessageEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", Window), ("message_type", Atom),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class XEvent(ctypes.Union):
    _fields_ = [("xclient", XClientMessageEvent), ("pad", ctypes.c_long * 24)]


CLIENT_MESSAGE = 33
NO_EVENT_MASK = 0
CURRENT_TIME = 0


def main():
    window = int(sys.argv[1], 0)
    x = ctypes.CDLL(ctypes.util.find_library("X11"))
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x.XInternAtom.restype = Atom
    x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x.XGetWMProtocols.argtypes = [ctypes.c_void_p, Window, ctypes.POINTER(ctypes.POINTER(Atom)),
                                  ctypes.POINTER(ctypes.c_int)]
    x.XSendEvent.argtypes = [ctypes.c_void_p, Window, ctypes.c_int, ctypes.c_long, ctypes.POINTER(XEvent)]
    x.XFlush.argtypes = x.XCloseDisplay.argtypes = [ctypes.c_void_p]
    x.XFree.argtypes = [ctypes.c_void_p]

    display = x.XOpenDisplay(None)
    if not display:
        print("x_close_window.py: cannot open the display", file=sys.stderr)
        return 1
    protocols_atom = x.XInternAtom(display, b"WM_PROTOCOLS", 0)
    delete_atom = x.XInternAtom(display, b"WM_DELETE_WINDOW", 0)

    protocols = ctypes.POINTER(Atom)()
    count = ctypes.c_int(0)
    takes_delete = False
    if x.XGetWMProtocols(display, window, ctypes.byref(protocols), ctypes.byref(count)):
        takes_delete = any(protocols[i] == delete_atom for i in range(count.value))
        x.XFree(protocols)
    if not takes_delete:
        print(f"x_close_window.py: window {window:#x} does not take WM_DELETE_WINDOW", file=sys.stderr)
        x.XCloseDisplay(display)
        return 1

    event = XEvent()
    event.xclient.type = CLIENT_MESSAGE
    event.xclient.window = window
    event.xclient.message_type = protocols_atom
    event.xclient.format = 32
    event.xclient.data[0] = delete_atom
    event.xclient.data[1] = CURRENT_TIME
    x.XSendEvent(display, window, 0, NO_EVENT_MASK, ctypes.byref(event))
    x.XFlush(display)
    x.XCloseDisplay(display)
    return 0


if __name__ == "__main__":
    sys.exit(main())
