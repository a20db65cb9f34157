/*
 * Works out window sizes in two directions. windowSizeForScale goes from a scale to a limited
 * width, then takes zoom and height from that width; windowSizeFollowingHost keeps the size it is
 * given and derives only the zoom. Both finish in withZoom, so the percentage describes the zoom
 * in effect, not the scale asked for.
 */
#include "WindowSizeRule.h"

#include <algorithm>
#include <cmath>

namespace
{
int baseWidthOf(bool advancedPaneOpen) { return advancedPaneOpen ? advancedPaneWidth : basicPaneWidth; }

// The largest floats that still convert to an int without overflow.
constexpr float intFloor = -2147483648.0f;
// The next float up is 2147483648, one more than the largest int.
constexpr float intCeiling = 2147483520.0f;

WindowSize withZoom(const WindowSizeRequest& request, int width, int height, float zoom)
{
    WindowSize size;
    size.baseWidth = baseWidthOf(request.advancedPaneOpen);
    size.limits = windowWidthLimits(request.aaxHost);
    size.width = width;
    size.height = height;
    size.zoom = zoom;
    size.zoomPercent = roundWindowPercent(zoom * 100.0f);
    return size;
}
} // namespace

WindowWidthLimits windowWidthLimits(bool aaxHost) { return aaxHost ? WindowWidthLimits{453, 1511} : WindowWidthLimits{100, 2000}; }

int roundWindowPercent(float percent)
{
    if (std::isnan(percent))
        return 0;
    // The int conversion cuts towards zero, so the shift takes the value's sign: 80.6 becomes 81
    // and -80.6 becomes -81.
    const float shifted = percent + std::copysign(0.49999997f, percent);
    if (shifted <= intFloor)
        return int(intFloor);
    if (shifted >= intCeiling)
        return int(intCeiling);
    return int(shifted);
}

WindowSize windowSizeForScale(const WindowSizeRequest& request)
{
    const float scale = request.scale < 0.0f ? 0.0f : request.scale;
    const int baseWidth = baseWidthOf(request.advancedPaneOpen);
    const WindowWidthLimits limits = windowWidthLimits(request.aaxHost);

    float width = std::floor(scale * float(baseWidth));
    // Written as a negation so that NaN, which fails every comparison, also lands on the minimum.
    if (!(width > float(limits.minimum)))
        width = float(limits.minimum);
    else if (width > float(limits.maximum))
        width = float(limits.maximum);

    const int intWidth = int(width);
    // The zoom comes from the whole width, not the scale: 0.8 of 552 is 441.6, cut to 441, so the
    // zoom is about 0.7989, the height 322 and the percentage still 80.
    const float zoom = float(intWidth) / float(baseWidth);
    const int height = int(std::floor(float(nominalWindowHeight) * zoom));
    return withZoom(request, intWidth, height, zoom);
}

WindowSize windowSizeFollowingHost(const WindowSizeRequest& request, int actualWidth, int actualHeight)
{
    const float baseWidth = float(baseWidthOf(request.advancedPaneOpen));
    const WindowWidthLimits limits = windowWidthLimits(request.aaxHost);
    // The smaller ratio wins: 1104 x 404 with the basic pane gives 2 and 1, so the zoom is 1 and
    // the spare width stays empty.
    const float zoom = std::min(float(actualWidth) / baseWidth, float(actualHeight) / float(nominalWindowHeight));
    const float smallest = float(limits.minimum) / baseWidth;
    const float largest = float(limits.maximum) / baseWidth;
    return withZoom(request, actualWidth, actualHeight, std::clamp(zoom, smallest, largest));
}
