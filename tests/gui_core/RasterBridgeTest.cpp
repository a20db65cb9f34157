/*
 * Checks the bridge that lets a Skia drawing function paint into a JUCE graphics context. The
 * tests draw plain colours through it into a small cleared image and read single pixels back,
 * which shows the placement, the scale and the cases where nothing may appear. A table then checks
 * the size calculation by itself, including the inputs that must give an empty size.
 */
#include "SkiaGraphicsBridge.h"

#include "core/SkCanvas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace
{
// A logical canvas of 20 x 10 units drawn at the given scale into a cleared image.
struct ScaledGraphics
{
    // The image starts fully transparent, so an alpha of zero later means that nothing was drawn
    // there. The sizes are cut to whole pixels, which loses nothing at the whole scales used here.
    explicit ScaledGraphics(float s)
        : scale(s), image(juce::Image::ARGB, int(20 * s), int(10 * s), true, juce::SoftwareImageType()), g(image)
    {
        g.addTransform(juce::AffineTransform::scale(s));
    }

    juce::Colour at(int x, int y) const { return image.getPixelAt(x, y); }

    float scale;
    // Must stay declared before g, which is constructed from it and draws into it.
    juce::Image image;
    juce::Graphics g;
};

TEST(RasterBridge, DrawsAtTheGraphicsScaleIntoItsArea)
{
    ScaledGraphics target(2.0f);
    EXPECT_FLOAT_EQ(target.g.getInternalContext().getPhysicalPixelScaleFactor(), 2.0f);
    SkISize canvasSize{0, 0};
    paintSkiaIntoGraphics(
        target.g,
        [&](SkCanvas* canvas) {
            canvasSize = canvas->getBaseLayerSize();
            canvas->drawColor(0xFFFF0000);
        },
        {2.0f, 3.0f, 10.2f, 5.0f});
    // 10.2 x 5 units at scale 2: an image of 22 x 10 pixels placed at 11 x 5 units.
    EXPECT_EQ(canvasSize.width(), 22);
    EXPECT_EQ(canvasSize.height(), 10);
    // The area starts at 2, 3 units, which is pixel 4, 6. With 22 x 10 pixels the last one inside
    // is 25, 15, and the four checks after these two look just beyond each edge.
    EXPECT_EQ(target.at(4, 6), juce::Colour(0xFFFF0000));
    EXPECT_EQ(target.at(25, 15), juce::Colour(0xFFFF0000));
    EXPECT_EQ(target.at(3, 6).getAlpha(), 0);
    EXPECT_EQ(target.at(26, 6).getAlpha(), 0);
    EXPECT_EQ(target.at(4, 5).getAlpha(), 0);
    EXPECT_EQ(target.at(4, 16).getAlpha(), 0);
}

TEST(RasterBridge, TheCanvasIsInUnitsAtEveryScale)
{
    for (float scale : {1.0f, 2.0f, 3.0f})
    {
        ScaledGraphics target(scale);
        paintSkiaIntoGraphics(
            target.g,
            [](SkCanvas* canvas) {
                canvas->clipRect(SkRect::MakeXYWH(0, 0, 4, 2));
                canvas->drawColor(0xFF0000FF);
            },
            {0.0f, 0.0f, 8.0f, 8.0f});
        // The clip is 4 units wide: at scale 3 pixel 11 is the last inside and 12 the first
        // outside. If the canvas were in pixels, the clip would end at pixel 4 at every scale.
        const int inside = int(4 * scale) - 1, outside = int(4 * scale);
        EXPECT_EQ(target.at(inside, 0), juce::Colour(0xFF0000FF)) << scale;
        EXPECT_EQ(target.at(outside, 0).getAlpha(), 0) << scale;
        EXPECT_EQ(target.at(0, int(2 * scale)).getAlpha(), 0) << scale;
    }
}

TEST(RasterBridge, NothingForAnEmptyAreaAFailingDrawOrAnEmptyFunction)
{
    ScaledGraphics target(2.0f);
    int calls = 0;
    paintSkiaIntoGraphics(target.g, [&](SkCanvas*) { ++calls; }, {1.0f, 1.0f, 0.0f, 5.0f});
    paintSkiaIntoGraphics(target.g, [&](SkCanvas*) { ++calls; }, {1.0f, 1.0f, 5.0f, 0.0f});
    EXPECT_EQ(calls, 0);
    paintSkiaIntoGraphics(
        target.g,
        [](SkCanvas* canvas) {
            // Colour is laid down before the throw, so the scan below also proves that a
            // half-finished drawing is dropped and that the exception does not reach the caller.
            canvas->drawColor(0xFFFF0000);
            throw std::runtime_error("drawing failed");
        },
        {0.0f, 0.0f, 20.0f, 10.0f});
    // Calling an empty std::function throws, so this too has to end without an exception and
    // without pixels.
    paintSkiaIntoGraphics(target.g, std::function<void(SkCanvas*)>(), {0.0f, 0.0f, 20.0f, 10.0f});
    for (int y = 0; y < target.image.getHeight(); ++y)
        for (int x = 0; x < target.image.getWidth(); ++x)
            ASSERT_EQ(target.at(x, y).getAlpha(), 0) << x << "," << y;
}

// Sides are rounded up to whole units first and to whole pixels after scaling: 10.2 becomes 11,
// and 11 x 1.5 = 16.5 becomes 17. A scale of zero, NaN or a huge value, and a negative or infinite
// side, give 0 x 0.
TEST(RasterBridge, ImageSizeRefusesWhatCannotBeDrawn)
{
    const struct
    {
        juce::Rectangle<float> area;
        float scale;
        juce::Point<int> size;
    } cases[] = {
        {{0, 0, 10.2f, 5}, 2, {22, 10}},
        {{0, 0, 10.2f, 5}, 1.5f, {17, 8}},
        {{0, 0, 552, 404}, 2, {1104, 808}},
        {{0, 0, 0.2f, 0.2f}, 1, {1, 1}},
        {{0, 0, 10, 10}, 0, {0, 0}},
        {{0, 0, 10, 10}, std::nanf(""), {0, 0}},
        {{0, 0, 10, 10}, 1e9f, {0, 0}},
        {{0, 0, -4, 10}, 1, {0, 0}},
        {{0, 0, std::numeric_limits<float>::infinity(), 10}, 1, {0, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(bridgeImageSize(c.area, c.scale), c.size) << c.area.toString() << " x " << c.scale;
}
} // namespace
