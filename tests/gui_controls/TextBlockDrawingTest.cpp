// Where a value-text block lands in its rectangle: right, left or centred by
// its justification and centred vertically on its ink, and what a hidden
// block draws (nothing).
#include "TextBlockDrawing.h"

#include "core/SkCanvas.h"
#include "core/SkImageInfo.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <vector>

namespace
{
struct TextBlockDrawing : ::testing::Test
{
    TextBlockDrawing()
    {
        appendTextRun(block, "12.5", KelTextStyle(4, 0xffffffff, 0, 0xffffffff, 0, 18.0f));
        appendTextRun(block, "dB", KelTextStyle(4, 0x99ffffff, 0, 0xffffffff, 0, 14.0f));
        block.visible = true;
    }
    juce::ScopedJuceInitialiser_GUI juce;
    ControlTextBlock block;
};
} // namespace

TEST_F(TextBlockDrawing, PlacementByJustification)
{
    const SkRect ink = textBlockInk(block);
    ASSERT_GT(ink.width(), 10.0f);
    const SkRect area = SkRect::MakeXYWH(10, 20, 120, 40);
    struct Case
    {
        int justification;
        float left;
    };
    for (const Case& c : {Case{0, area.centerX() - ink.width() / 2}, Case{1, area.left()},
                          Case{2, area.right() - ink.width()}})
    {
        SCOPED_TRACE(c.justification);
        block.justification = c.justification;
        const SkRect placed = getTextBlockBounds(block, area.x(), area.y(), area.width(), area.height());
        EXPECT_NEAR(placed.left(), c.left, 1e-3f);
        EXPECT_NEAR(placed.width(), ink.width(), 1e-3f);
        EXPECT_NEAR(placed.centerY(), area.centerY(), 1e-3f);
    }
}

TEST_F(TextBlockDrawing, DrawsInsideItsPlaceAndNothingWhenHidden)
{
    std::vector<uint32_t> pixels(200 * 80, 0);
    const auto info = SkImageInfo::Make(200, 80, kBGRA_8888_SkColorType, kPremul_SkAlphaType);
    auto canvas = SkCanvas::MakeRasterDirect(info, pixels.data(), 200 * 4);
    block.justification = 1;
    const SkRect placed = getTextBlockBounds(block, 10, 20, 120, 40);
    drawTextBlock(block, 10, 20, 120, 40, 1.0f, canvas.get());
    int inside = 0, outside = 0;
    const SkRect margin = placed.makeOutset(2, 6); // descenders and anti-aliasing
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 200; ++x)
            if (pixels[size_t(y * 200 + x)] >> 24 != 0)
                (margin.contains(float(x) + 0.5f, float(y) + 0.5f) ? inside : outside)++;
    EXPECT_GT(inside, 30);
    EXPECT_EQ(outside, 0);

    std::fill(pixels.begin(), pixels.end(), 0u);
    block.visible = false;
    drawTextBlock(block, 10, 20, 120, 40, 1.0f, canvas.get());
    EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 0u), long(pixels.size()));
}

// Drawn larger or smaller, a block keeps its anchor: the centre of a centred
// block, the left edge of a left-justified one and the right edge of a
// right-justified one stay where they are at scale 1, the ink around them
// scaled (a pressed button's text grows about its centre, not about the
// canvas origin).
TEST_F(TextBlockDrawing, AScaledBlockKeepsItsAnchor)
{
    const SkRect area = SkRect::MakeXYWH(60, 40, 80, 30);
    struct Ink
    {
        int left = 240, right = -1, top = 120, bottom = -1;
    };
    const auto draw = [&](float scale) {
        std::vector<uint32_t> pixels(240 * 120, 0);
        const auto info = SkImageInfo::Make(240, 120, kBGRA_8888_SkColorType, kPremul_SkAlphaType);
        auto canvas = SkCanvas::MakeRasterDirect(info, pixels.data(), 240 * 4);
        drawTextBlock(block, area.x(), area.y(), area.width(), area.height(), scale, canvas.get());
        Ink ink;
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 240; ++x)
                if (pixels[size_t(y * 240 + x)] >> 24 > 0x40)
                {
                    ink.left = std::min(ink.left, x);
                    ink.right = std::max(ink.right, x + 1);
                    ink.top = std::min(ink.top, y);
                    ink.bottom = std::max(ink.bottom, y + 1);
                }
        return ink;
    };
    struct Case
    {
        int justification;
        float scale;
    };
    for (const Case& c : {Case{0, 1.3f}, Case{0, 0.7f}, Case{1, 1.3f}, Case{2, 1.3f}})
    {
        SCOPED_TRACE(testing::Message() << c.justification << " at " << c.scale);
        block.justification = c.justification;
        const Ink one = draw(1.0f), scaled = draw(c.scale);
        ASSERT_GE(one.right, 0);
        // Within two pixels: anti-aliased edges.
        EXPECT_NEAR(scaled.right - scaled.left, (one.right - one.left) * c.scale, 2.0f);
        EXPECT_NEAR((scaled.top + scaled.bottom) / 2.0f, (one.top + one.bottom) / 2.0f, 1.5f);
        if (c.justification == 0)
        {
            EXPECT_NEAR((scaled.left + scaled.right) / 2.0f, (one.left + one.right) / 2.0f, 1.5f);
        }
        else if (c.justification == 1)
        {
            EXPECT_NEAR(scaled.left - area.left(), (one.left - area.left()) * c.scale, 1.5f);
        }
        else
        {
            EXPECT_NEAR(area.right() - scaled.right, (area.right() - one.right) * c.scale, 1.5f);
        }
    }
}
