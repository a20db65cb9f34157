#pragma once
// A tooltip client whose text shows only while the pointer is inside and the
// owner has decided to show it (over a control's value area, with tooltips
// on). Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

class KelTooltipClient : public juce::SettableTooltipClient
{
public:
    juce::String getTooltip() override { return mouseInside && tooltipShown ? storedTooltip : juce::String(); }

    void showTooltip() { tooltipShown = true; }
    void clearTooltip() { tooltipShown = false; }

    bool mouseInside = false;
    bool tooltipShown = false;
    juce::String storedTooltip;
};
