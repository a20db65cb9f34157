#pragma once
// ControlFixture with the parent shown as a window on the bare X display, for
// the controls' key, focus and popup tests; skipped where there is no display.
// Message thread (the test's own thread).

#include "BareXDisplay.h"
#include "ControlFixture.h"

class ControlWindowFixture : public ControlFixture
{
protected:
    void SetUp() override
    {
        // JUCE's first window on a display without a window manager needs these atoms.
        static BareXDisplay display;
        if (!display.available())
            GTEST_SKIP() << "no X display";
        showParent();
    }
};
