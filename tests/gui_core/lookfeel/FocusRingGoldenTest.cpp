#include "GoldenImage.h"
#include "KelFocusRing.h"

#include "core/SkCanvas.h"
#include "core/SkSurface.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// The four outline shapes around 100 × 24 targets, one per row, each in its
// own colour; the last is rotated by its record's transform. Each is its
// painter's first repaint (phase −1/90), drawn at a scale as the compositor
// draws a layer.
std::vector<uint32_t> drawRings(float scale, int width, int height)
{
    std::vector<uint32_t> pixels(size_t(width) * size_t(height), 0u);
    auto surface = SkSurface::MakeRasterDirect(
        SkImageInfo::Make(width, height, kBGRA_8888_SkColorType, kPremul_SkAlphaType), pixels.data(), size_t(width) * 4);
    SkCanvas* canvas = surface->getCanvas();
    canvas->scale(scale, scale);
    const float colours[4][3] = {{0.2f, 0.5f, 1.0f}, {0.9f, 0.3f, 0.2f}, {0.1f, 0.7f, 0.3f}, {0.5f, 0.2f, 0.8f}};
    const int shapes[4] = {0, 2, 3, 9};
    for (int row = 0; row < 4; ++row)
    {
        KelFocusRingParent::Painter painter;
        KelFocusRing::Data& d = painter.data;
        d.visible = true;
        d.shape = shapes[row];
        d.width = 100;
        d.height = 24;
        d.cornerRadius = 6;
        d.colour[0] = colours[row][0];
        d.colour[1] = colours[row][1];
        d.colour[2] = colours[row][2];
        d.colour[3] = 1;
        if (row == 3)
            d.transform = juce::AffineTransform::rotation(0.1f, 50, 12);
        canvas->save();
        canvas->translate(4, 4 + 48.0f * float(row));
        painter.paint(canvas);
        canvas->restore();
    }
    return pixels;
}

TEST(FocusRingGolden, TheFourShapesAt100And200Percent)
{
    for (int percent : {100, 200})
    {
        const float scale = float(percent) / 100.0f;
        const int w = int(132 * scale), h = int(196 * scale);
        const std::vector<uint32_t> pixels = drawRings(scale, w, h);
        // Anti-aliased edges may move by a step of the path flattening.
        EXPECT_MATCHES_GOLDEN("focus-rings-" + std::to_string(percent), pixels.data(), w, h, size_t(w) * 4,
                              mrvtest::PixelOrder::BGRA, {8, 0.002});
    }
}
} // namespace
