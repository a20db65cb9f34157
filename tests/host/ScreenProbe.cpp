/*
 * Asks the X server what a window really shows: the size of its most deeply nested visible
 * descendant, or how many different colours are on the screen in its area. Each query opens its
 * own display connection and closes it on return. Failures come back as a default extent or a
 * count of 0, not as errors.
 */
#include "ScreenProbe.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <memory>
#include <set>

namespace mrvhost
{
namespace
{
struct DisplayCloser
{
    void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

// Windows closed by another client between the query and the read are
// expected on a shared display; Xlib's default handler would end the program.
int ignoreProtocolError(Display*, XErrorEvent*) { return 0; }

DisplayPtr openDisplay()
{
    // The handler applies to the whole process, not to one connection. A failed open gives a null
    // pointer, which both callers test.
    XSetErrorHandler(ignoreProtocolError);
    return DisplayPtr(XOpenDisplay(nullptr));
}

// The deepest mapped window under `window`, below `depth`; the first found wins.
void findInnermost(Display* display, Window window, int depth, int& bestDepth, WindowExtent& best)
{
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, window, &root, &parent, &children, &count) == 0)
        return;
    for (unsigned i = 0; i < count; ++i)
    {
        XWindowAttributes attributes{};
        // Skipping a window here skips everything below it too.
        if (XGetWindowAttributes(display, children[i], &attributes) == 0 || attributes.map_state != IsViewable)
            continue;
        // Strictly deeper, so of two windows at the same depth the earlier one stays.
        if (depth + 1 > bestDepth)
        {
            bestDepth = depth + 1;
            best = {attributes.width, attributes.height};
        }
        findInnermost(display, children[i], depth + 1, bestDepth, best);
    }
    if (children != nullptr)
        XFree(children);
}
} // namespace

WindowExtent innermostWindow(unsigned long window)
{
    WindowExtent innermost;
    int depth = 0;
    if (const auto display = openDisplay())
        findInnermost(display.get(), Window(window), 0, depth, innermost);
    return innermost;
}

int distinctColoursShown(unsigned long window, int limit)
{
    const auto display = openDisplay();
    if (display == nullptr)
        return 0;
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display.get(), Window(window), &attributes) == 0 || attributes.map_state != IsViewable)
        return 0;
    // Read from the root window: the screen holds what the children drew,
    // whatever their depth or visual.
    const Window root = DefaultRootWindow(display.get());
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(display.get(), Window(window), root, 0, 0, &x, &y, &child);
    const int screenWidth = DisplayWidth(display.get(), DefaultScreen(display.get()));
    const int screenHeight = DisplayHeight(display.get(), DefaultScreen(display.get()));
    // The area is clipped to the screen, because XGetImage fails on a rectangle that reaches
    // outside the root window. A window 100 wide at x = -20 gives left 0 and width 80.
    const int left = x < 0 ? 0 : x, top = y < 0 ? 0 : y;
    const int width = std::min(x + attributes.width, screenWidth) - left;
    const int height = std::min(y + attributes.height, screenHeight) - top;
    if (width <= 0 || height <= 0)
        return 0;
    XImage* image = XGetImage(display.get(), root, left, top, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
    if (image == nullptr)
        return 0;
    std::set<unsigned long> colours;
    // Counting stops at the limit, so a result equal to it means at least that many colours.
    for (int row = 0; row < height && int(colours.size()) < limit; ++row)
        for (int column = 0; column < width && int(colours.size()) < limit; ++column)
            colours.insert(XGetPixel(image, column, row));
    XDestroyImage(image);
    return int(colours.size());
}
} // namespace mrvhost
