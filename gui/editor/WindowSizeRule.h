#pragma once
// The window-size rule: how a scale factor becomes a window size within the
// host's width limits, and how the zoom follows a host that gives another size.
// Pure functions; the editor (message thread) applies what they return: the
// bounds, the zoom for the root layer and the render thread, and the percent
// for the banner toolbar's window-size buttons.

// Nominal sizes: the advanced pane adds 170 on the right; the height follows the width.
inline constexpr int basicPaneWidth = 552;
inline constexpr int advancedPaneWidth = 722;
inline constexpr int nominalWindowHeight = 404;

struct WindowWidthLimits
{
    int minimum = 100;
    int maximum = 2000;
};

// 100..2000, or 453..1511 inside an AAX wrapper.
WindowWidthLimits windowWidthLimits(bool aaxHost);

// A percentage rounded half away from zero, with 0.49999997 so that values
// just below one half round down; NaN gives 0, values beyond int are limited.
int roundWindowPercent(float percent);

struct WindowSizeRequest
{
    float scale = 1.0f; // 1 = nominal size
    bool advancedPaneOpen = false;
    bool aaxHost = false;
};

// What the editor applies.
struct WindowSize
{
    int width = 0, height = 0; // the size to ask for, or the size the host gave
    float zoom = 1.0f;         // the root layer's scale
    int zoomPercent = 100;     // for the window-size buttons
    int baseWidth = basicPaneWidth;
    WindowWidthLimits limits;
};

// The size for a scale. A negative scale counts as 0; the width is clamped to
// the limits in floating point before it becomes an int, a NaN width counting
// as the minimum, so no scale leaves the limits.
WindowSize windowSizeForScale(const WindowSizeRequest& request);

// When the host gave actualWidth x actualHeight instead of the requested size
// (it adjusted a size asked for, or resized the window itself): that size becomes
// the requested one, and the zoom is the largest that shows the whole layout in
// it, width and height alike, so a host size of another shape leaves a margin
// rather than cutting the layout off. The zoom stays within what the width
// limits allow, so a tiny or empty size never gives a zero or singular scale.
WindowSize windowSizeFollowingHost(const WindowSizeRequest& request, int actualWidth, int actualHeight);

// The scale setWindowScale applies for a rounded percentage.
inline float windowScaleForPercent(int roundedPercent) { return 0.01f * float(roundedPercent); }
