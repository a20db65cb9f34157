#pragma once
// Raster pictures of a control's painter for golden and pixel tests: the
// painter runs enough frames for its animations to settle, then paints once
// onto a transparent BGRA picture of the control's size, which a test may lay
// over a panel colour as the editor's layers are composited. Render-thread
// code run on the test's thread; the picture owns its pixels.

#include "KelControl.h"

#include "core/SkCanvas.h"
#include "core/SkImageInfo.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace mrvtest
{
struct ControlPicture
{
    int width = 0, height = 0;
    std::vector<uint32_t> pixels; // premultiplied BGRA words

    uint32_t at(int x, int y) const { return pixels[size_t(y * width + x)]; }

    // This picture laid over an opaque panel colour (source over).
    ControlPicture over(uint32_t panel) const
    {
        ControlPicture out = *this;
        for (uint32_t& p : out.pixels)
        {
            const uint32_t inverse = 255 - (p >> 24);
            uint32_t result = 0xff000000u;
            for (int shift = 0; shift < 24; shift += 8)
            {
                const uint32_t c = (p >> shift & 0xff) + ((panel >> shift & 0xff) * inverse + 127) / 255;
                result |= std::min(c, 255u) << shift;
            }
            p = result;
        }
        return out;
    }
};

// 45 frames let a 500 ms animation settle at 60 frames per second.
inline ControlPicture paintSettled(KelControl& control, int frames = 45)
{
    const RectSpec& r = control.traits().bounds;
    ControlPicture p{int(std::ceil(r.width)), int(std::ceil(r.height)), {}};
    p.pixels.assign(size_t(p.width * p.height), 0);
    const auto info = SkImageInfo::Make(p.width, p.height, kBGRA_8888_SkColorType, kPremul_SkAlphaType);
    std::vector<uint32_t> scratch(p.pixels.size());
    for (int frame = 0; frame < frames; ++frame)
    {
        control.painter().paint(SkCanvas::MakeRasterDirect(info, scratch.data(), size_t(p.width) * 4).get());
        control.refresh(true);
    }
    control.painter().paint(SkCanvas::MakeRasterDirect(info, p.pixels.data(), size_t(p.width) * 4).get());
    return p;
}
} // namespace mrvtest
