#pragma once
#include <cstdint>
#include <vector>

// What a host sees of a plug-in's window on the X display without asking the
// plug-in: the windows the plug-in put under the host's window, and what is
// on screen there. A plug-in draws into X windows of its own (its framework
// copy, its OpenGL context), so neither the host's components nor the
// plug-in's hosted editor can tell whether it drew; the screen can.
// Any thread; each call opens a connection of its own. Xlib stays out of this
// header: its macros clash with the test framework's names.

namespace mrvhost
{
struct WindowExtent
{
    int width = 0;
    int height = 0;
};

// The size of the deepest mapped window under `window` (an X window id, e.g.
// a JUCE peer's native handle): the plug-in's own, innermost in the nesting
// the host and the plug-in's framework build around it. Zero without a
// display or when nothing is mapped there.
WindowExtent innermostWindow(unsigned long window);

// Gives every window on the way down from `window` to the innermost one at
// least the innermost's size, as a window manager would: a framework that
// embeds the plug-in in a window it leaves at 1x1 otherwise hides its drawing.
void uncoverInnermost(unsigned long window);

// What the screen shows inside `window` (its own extent), as 0xRRGGBB values
// row by row; empty without a display or while unmapped.
struct ScreenImage
{
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    std::uint32_t at(int x, int y) const { return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
};
ScreenImage screenImage(unsigned long window);

// Whether the X server has `window` and every window above it mapped. A
// framework's requests wait in its connection's buffer until it flushes, so
// this tells when a host's hide or show has reached the screen.
bool isViewable(unsigned long window);

// How many different colours the screen shows inside `window`, children
// included, counted up to `limit`; 0 without a display or while unmapped.
int distinctColoursShown(unsigned long window, int limit = 64);
} // namespace mrvhost
