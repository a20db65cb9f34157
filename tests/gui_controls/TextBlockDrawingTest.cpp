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
