#pragma once
// Where the X server's keyboard focus is, for windows deciding whether to take
// it back after one of their own temporary windows (a menu) has closed.
// Message thread only.

// True when the keyboard focus is with no window at all: none, or the root
// window, where it falls when the window holding it (an unmapped menu) goes.
// False when any window holds it, or when there is no X display.
bool keyboardFocusIsWithNoWindow();
