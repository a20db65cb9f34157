#pragma once
// A cleared BGRA raster of w × h pixels over memory the test owns, for tests
// that draw with Skia and read the words back. Test thread.

#include "core/SkCanvas.h"
#include "core/SkSurface.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace mrvtest
{
struct BgraRaster
{
    BgraRaster(int w, int h)
        : width(w),
          pixels(size_t(w) * size_t(h), 0u),
          surface(SkSurface::MakeRasterDirect(SkImageInfo::Make(w, h, kBGRA_8888_SkColorType, kPremul_SkAlphaType),
                                              pixels.data(), size_t(w) * 4))
    {
    }
    SkCanvas* canvas() { return surface->getCanvas(); }
    // The pixel word at (x, y): premultiplied, blue in the low byte.
    uint32_t at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
    // Whether anything was drawn.
    bool anyInk() const
    {
        for (uint32_t p : pixels)
            if (p != 0)
                return true;
        return false;
    }
    int width;
    std::vector<uint32_t> pixels;
    sk_sp<SkSurface> surface;
};
} // namespace mrvtest
