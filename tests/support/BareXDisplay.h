#pragma once
// Prepares a bare X display (xvfb, no window manager) for JUCE windows: JUCE
// looks some window-manager atoms up without creating them, and its first
// window fails when they are missing. The connection is kept open while the
// object lives, since a display whose last client leaves resets its atoms.
// It also sets the error handler JUCE sets only for a standalone application,
// which ignores protocol errors: GUI tests share one display, and JUCE walking
// the window tree meets windows that other test programs have just closed,
// on which Xlib's default handler ends the program.
// Any thread; one per test program. Xlib stays out of this header: its
// macros clash with the test framework's names.

struct _XDisplay;

class BareXDisplay
{
public:
    BareXDisplay();
    ~BareXDisplay();
    BareXDisplay(const BareXDisplay&) = delete;
    BareXDisplay& operator=(const BareXDisplay&) = delete;

    // False without a display (a test is then skipped).
    bool available() const { return mDisplay != nullptr; }

    // Marks a top-level window minimised (iconic) or normal, as a window
    // manager does through its WM_STATE property.
    void setMinimised(unsigned long window, bool minimised);

    // Maps a small window of this connection, which the server sees as
    // another application's, and gives it the keyboard focus; 0 when it never
    // showed. It lives as long as this object.
    unsigned long showFocusedWindow();

    // Maps a window of this connection with its top-left corner at (x, y):
    // a host's window to embed an editor in, or, override-redirect, one
    // stacked above every other as a window manager stacks a window brought
    // to the front. 0 when it never showed.
    unsigned long showWindow(int x, int y, int width, int height, bool overrideRedirect);
    // Unmaps or maps any window, as a host hides or shows its window or a
    // window manager minimises one, once the server has done it.
    void setMapped(unsigned long window, bool mapped);
    void destroyWindow(unsigned long window);

    // Changes a property of a window, so that its owner hears from the server
    // and reads what it had taken off its connection but not handled yet (the
    // framework handles events only when its connection turns readable, so
    // events a round trip of its own read wait for the next one).
    void wake(unsigned long window);

    // The window that has the keyboard focus: 0 for none, 1 for the window
    // under the pointer, else a window id.
    unsigned long focusedWindow();

private:
    _XDisplay* mDisplay;
};
