#pragma once
// The editor's tooltip window: the framework's tooltip window, drawn by the
// shared look and feel, whose outer 12 units let the mouse through to the
// controls underneath.
//
// Threads: message thread only. Owned by the editor.

#include <juce_gui_basics/juce_gui_basics.h>

class KelTooltipWindow : public juce::TooltipWindow
{
public:
    // No parent component; a tip shows after 700 ms; not opaque.
    KelTooltipWindow();

    bool hitTest(int x, int y) override;
};
