/*
 * A tooltip window that refuses mouse hits in its border.
 */
#include "KelTooltipWindow.h"

namespace
{
constexpr int tooltipDelayMs = 700;
constexpr int passThroughBorder = 12;
} // namespace

KelTooltipWindow::KelTooltipWindow() : juce::TooltipWindow(nullptr, tooltipDelayMs)
{
    setOpaque(false);
}

bool KelTooltipWindow::hitTest(int x, int y)
{
    // In a window 100 wide, x from 12 to 87 counts as inside; at 24 or less nothing does.
    const int innerWidth = std::max(0, getWidth() - 2 * passThroughBorder);
    const int innerHeight = std::max(0, getHeight() - 2 * passThroughBorder);
    if (x < passThroughBorder || y < passThroughBorder || x >= passThroughBorder + innerWidth ||
        y >= passThroughBorder + innerHeight)
        return false;
    return juce::Component::hitTest(x, y);
}
