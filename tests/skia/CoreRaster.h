#pragma once
// A raster surface over memory the test owns, with pixel readers that give the
// same premultiplied ARGB word whichever byte order the surface uses. Test thread.

#include "GoldenImage.h"
#include "core/SkCanvas.h"
#include "core/SkColor.h"
#include "core/SkSurface.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace coretest
{
struct Raster
{
    // Pixels start as `fill` (a byte pattern), so tests can see what was left alone.
    Raster(int w, int h, SkColorType type = kBGRA_8888_SkColorType, std::uint8_t fill = 0)
        : width(w), height(h), rowBytes(std::size_t(w) * 4), colorType(type),
          pixels(rowBytes * std::size_t(h), fill),
          surface(SkSurface::MakeRasterDirect(SkImageInfo::Make(w, h, type, kPremul_SkAlphaType),
                                              pixels.data(), rowBytes))
    {
    }

    SkCanvas* canvas() { return surface ? surface->getCanvas() : nullptr; }

    // Premultiplied 0xAARRGGBB at (x, y).
    std::uint32_t at(int x, int y) const
    {
        const std::uint8_t* p = pixels.data() + std::size_t(y) * rowBytes + std::size_t(x) * 4;
        const bool bgra = colorType == kBGRA_8888_SkColorType;
        const std::uint32_t r = bgra ? p[2] : p[0], b = bgra ? p[0] : p[2];
        return (std::uint32_t(p[3]) << 24) | (r << 16) | (std::uint32_t(p[1]) << 8) | b;
    }
    unsigned alphaAt(int x, int y) const { return at(x, y) >> 24; }

    mrvtest::PixelOrder order() const
    {
        return colorType == kBGRA_8888_SkColorType ? mrvtest::PixelOrder::BGRA : mrvtest::PixelOrder::RGBA;
    }

    // Whether every pixel reads the same ARGB word as other's.
    bool samePicture(const Raster& other) const
    {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (at(x, y) != other.at(x, y))
                    return false;
        return true;
    }

    int width, height;
    std::size_t rowBytes;
    SkColorType colorType;
    std::vector<std::uint8_t> pixels;
    sk_sp<SkSurface> surface;
};
} // namespace coretest
