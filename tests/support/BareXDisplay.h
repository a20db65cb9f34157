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

private:
    _XDisplay* mDisplay;
};
