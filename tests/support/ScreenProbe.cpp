/*
 * Each public function works through an X connection of its own, closed again when the function
 * returns, so calls share no state but the process's error handler. Finding or uncovering the
 * innermost window rests on one recursive walk of the mapped child windows. Pixels are read from
 * the root window within an area already clipped to the screen, and the colour count is taken from
 * that image. A failed request gives an empty, zero or false result instead of ending the program.
 */
#include "ScreenProbe.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <memory>
#include <set>
#include <vector>

namespace mrvhost
{
namespace
{
// unique_ptr calls this only for a non-null pointer, so a failed open closes nothing.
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
    // The handler belongs to the whole process, not to one connection, and stays installed after
    // the display is closed.
    XSetErrorHandler(ignoreProtocolError);
    return DisplayPtr(XOpenDisplay(nullptr));
}

// The mapped windows from below `window` down to the deepest one; the first found wins.
void deepestPath(Display* display, Window window, std::vector<Window>& path, std::vector<Window>& deepest)
{
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, window, &root, &parent, &children, &count) == 0)
        return;
    for (unsigned i = 0; i < count; ++i)
    {
        XWindowAttributes attributes{};
        // A child that is not viewable is skipped with its whole subtree, since nothing below an
        // unmapped window can be viewable.
        if (XGetWindowAttributes(display, children[i], &attributes) == 0 || attributes.map_state != IsViewable)
            continue;
        path.push_back(children[i]);
        // The strict comparison keeps the first of equally deep paths: with A holding C and B
        // holding D, {A, C} stays when {B, D} is reached.
        if (path.size() > deepest.size())
            deepest = path;
        deepestPath(display, children[i], path, deepest);
        path.pop_back();
    }
    if (children != nullptr)
        XFree(children);
}

// Where `window` is on the screen, limited to the screen; empty while unmapped.
struct ScreenArea
{
    int left = 0, top = 0, width = 0, height = 0;
};
ScreenArea screenAreaOf(Display* display, Window window)
{
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, window, &attributes) == 0 || attributes.map_state != IsViewable)
        return {};
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
    const int screenWidth = DisplayWidth(display, DefaultScreen(display));
    const int screenHeight = DisplayHeight(display, DefaultScreen(display));
    ScreenArea area;
    area.left = x < 0 ? 0 : x;
    area.top = y < 0 ? 0 : y;
    // The right edge is clipped before the clipped left is taken off. On a screen 1024 wide, x =
    // -20 with width 100 gives left 0 and width 80; x = 1100 gives 1024 - 1100 = -76, raised to 0.
    area.width = std::max(0, std::min(x + attributes.width, screenWidth) - area.left);
    area.height = std::max(0, std::min(y + attributes.height, screenHeight) - area.top);
    return area;
}
} // namespace

void uncoverInnermost(unsigned long window)
{
    const auto display = openDisplay();
    if (display == nullptr)
        return;
    std::vector<Window> path, deepest;
    deepestPath(display.get(), Window(window), path, deepest);
    if (deepest.empty())
        return;
    XWindowAttributes innermost{};
    if (XGetWindowAttributes(display.get(), deepest.back(), &innermost) == 0)
        return;
    // Stops before the last entry, the innermost window itself. `window` is not in the path, so it
    // keeps its size.
    for (std::size_t i = 0; i + 1 < deepest.size(); ++i)
    {
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(display.get(), deepest[i], &attributes) == 0)
            continue;
        // Each dimension grows by itself and none shrinks: 1000x1 around an 800x600 innermost
        // becomes 1000x600.
        if (attributes.width < innermost.width || attributes.height < innermost.height)
            XResizeWindow(display.get(), deepest[i], unsigned(std::max(attributes.width, innermost.width)),
                          unsigned(std::max(attributes.height, innermost.height)));
    }
    // Waits until the server has handled the resizes, so a later call on another connection finds
    // them done.
    XSync(display.get(), False);
}

ScreenImage screenImage(unsigned long window)
{
    const auto display = openDisplay();
    if (display == nullptr)
        return {};
    const ScreenArea area = screenAreaOf(display.get(), Window(window));
    if (area.width <= 0 || area.height <= 0)
        return {};
    // Reading the root shows what is really on screen, windows lying over this one included. The
    // server rejects a rectangle reaching past the screen, hence the clipping.
    XImage* image = XGetImage(display.get(), DefaultRootWindow(display.get()), area.left, area.top,
                              unsigned(area.width), unsigned(area.height), AllPlanes, ZPixmap);
    if (image == nullptr)
        return {};
    ScreenImage shown;
    shown.width = area.width;
    shown.height = area.height;
    shown.pixels.reserve(std::size_t(area.width) * std::size_t(area.height));
    // Row by row, the order ScreenImage::at() indexes; the mask drops any bits above the low 24.
    for (int row = 0; row < area.height; ++row)
        for (int column = 0; column < area.width; ++column)
            shown.pixels.push_back(std::uint32_t(XGetPixel(image, column, row)) & 0xffffffu);
    XDestroyImage(image);
    return shown;
}

WindowExtent innermostWindow(unsigned long window)
{
    const auto display = openDisplay();
    if (display == nullptr)
        return {};
    std::vector<Window> path, deepest;
    deepestPath(display.get(), Window(window), path, deepest);
    XWindowAttributes innermost{};
    if (deepest.empty() || XGetWindowAttributes(display.get(), deepest.back(), &innermost) == 0)
        return {};
    return {innermost.width, innermost.height};
}

bool isViewable(unsigned long window)
{
    const auto display = openDisplay();
    XWindowAttributes attributes{};
    return display != nullptr && XGetWindowAttributes(display.get(), Window(window), &attributes) != 0
           && attributes.map_state == IsViewable;
}

int distinctColoursShown(unsigned long window, int limit)
{
    const ScreenImage shown = screenImage(window);
    std::set<std::uint32_t> colours;
    // Stops once `limit` colours are found, so a result equal to `limit` means at least that many;
    // a limit of 0 or less gives 0.
    for (std::size_t i = 0; i < shown.pixels.size() && int(colours.size()) < limit; ++i)
        colours.insert(shown.pixels[i]);
    return int(colours.size());
}
} // namespace mrvhost
