#pragma once
// A small BGRA raster canvas for the text tests: draw, then read pixels, find
// where ink landed, or compare with a golden. One test thread each.

#include "core/SkCanvas.h"
#include "core/SkImageInfo.h"
#include "core/SkRect.h"
#include "core/SkSurface.h"

#include <cstdint>
#include <vector>

namespace textcanvas
{
struct Pixel
{
    uint8_t b, g, r, a;
};

struct TextCanvas
{
    TextCanvas(int w, int h) : width(w), height(h), pixels(size_t(w) * size_t(h))
    {
        surface = SkSurface::MakeRasterDirect(SkImageInfo::Make(w, h, kBGRA_8888_SkColorType, kPremul_SkAlphaType),
                                              pixels.data(), size_t(w) * 4, nullptr);
    }
    SkCanvas* canvas() { return surface ? surface->getCanvas() : nullptr; }
    const Pixel& at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }

    // The pixel box where alpha exceeds threshold; empty when nothing was drawn.
    SkIRect ink(int threshold = 0) const
    {
        SkIRect box = SkIRect::MakeEmpty();
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (at(x, y).a > threshold)
                    box.join(SkIRect::MakeLTRB(x, y, x + 1, y + 1));
        return box;
    }
    bool samePixelsAs(const TextCanvas& other) const
    {
        if (width != other.width || height != other.height)
            return false;
        for (size_t i = 0; i < pixels.size(); ++i)
        {
            const Pixel &p = pixels[i], &q = other.pixels[i];
            if (p.b != q.b || p.g != q.g || p.r != q.r || p.a != q.a)
                return false;
        }
        return true;
    }

    int width, height;
    std::vector<Pixel> pixels;
    sk_sp<SkSurface> surface;
};
} // namespace textcanvas
