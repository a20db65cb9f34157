#pragma once
// An OpenGL 3.2 core context on a window of the X display (Xvfb with Mesa
// llvmpipe in the tests) that is never mapped nor swapped, current on the
// constructing thread, with JUCE's juce::gl entry points loaded, so GPU code
// runs without showing anything. Framebuffer 0 is the window's back buffer
// (RGBA 8 bits, 24-bit depth, 8-bit stencil), which reads come from. (Mesa's
// software rasteriser cannot present pbuffers under Xvfb.)
//
// Threads: the thread that built it. Tests share one per process (shared()):
// Xvfb refuses quick successions of new connections now and then.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace mrvtest
{
class OffscreenGL
{
public:
    OffscreenGL(int width, int height);
    // The process's context of 64 × 64 pixels, made on first use.
    static OffscreenGL& shared();
    ~OffscreenGL();
    OffscreenGL(const OffscreenGL&) = delete;
    OffscreenGL& operator=(const OffscreenGL&) = delete;

    // Empty when the context is current; otherwise why it could not be made.
    const std::string& failure() const { return mFailure; }
    int width() const { return mWidth; }
    int height() const { return mHeight; }

private:
    struct Impl;
    std::unique_ptr<Impl> mImpl;
    std::string mFailure;
    int mWidth;
    int mHeight;
};

// The bound read framebuffer's pixels in the rectangle, as premultiplied
// R, G, B, A bytes with the top row (highest GL y) first. x and y are in GL's
// window coordinates measured from the top edge of a framebuffer of the given
// height, so row 0 of the result is what a y-downwards picture shows first.
std::vector<uint8_t> readPixelsTopDown(int framebufferHeight, int x, int y, int width, int height);

// How many pixels of two such reads of one size differ in R, G or B (alpha
// aside: the window's alpha is whatever the last blend left there).
size_t rgbPixelsDiffering(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b);
} // namespace mrvtest
