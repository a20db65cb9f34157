// The element base: construction from the table, hit tests, dimming, the
// layers' redraw and composite rules, and the canvas record's usability.
#include "MRVSketch.h"
#include "SkiaCanvasWithBackingTexture.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace
{
// A raster target of a few pixels and a colour that tells which layer drew.
struct Target
{
    // The surface draws straight into pixels, with rows of size * 4 bytes. The buffer starts at
    // zero, so an alpha of 0 afterwards means that nothing was composited there.
    explicit Target(int size = 4)
        : pixels(size_t(size * size * 4), 0),
          surface(SkSurface::MakeRasterDirect(
              SkImageInfo::Make(size, size, kRGBA_8888_SkColorType, kPremul_SkAlphaType), pixels.data(), size_t(size) * 4))
    {
    }
    SkCanvas* canvas() { return surface->getCanvas(); }
    // Counts on rows of four pixels, the default size: (1, 1) reads byte (1 * 4 + 1) * 4 + 3 = 23.
    uint8_t alphaAt(int x, int y) const { return pixels[size_t((y * 4 + x) * 4 + 3)]; }
    // Must stay declared before surface: members are initialised in this order, and the surface is
    // built on the address of this buffer.
    std::vector<uint8_t> pixels;
    sk_sp<SkSurface> surface;
};

// Covers the whole canvas at alpha 255, so the alpha read back from a target is the opacity the
// layer was composited with.
void fillOpaque(SkCanvas* canvas) { canvas->drawColor(SK_ColorBLACK); }

TEST(ElementBaseTest, ConstructionReadsTheTableRow)
{
    struct Case
    {
        int id;
        bool inSidebar;
        int binding;
    };
    for (const Case& c : {Case{0, false, 5}, Case{3, false, 15}, Case{4, true, 0}, Case{5, false, 18}})
    {
        MRVSketch element(c.id);
        // Compares addresses: the element points at the table's own row and holds no copy of it.
        EXPECT_EQ(element.spec, &getDisplayElement(c.id));
        EXPECT_EQ(element.inSidebar, c.inSidebar) << c.id;
        EXPECT_EQ(element.getParameterBinding(), std::make_pair(c.binding, true));
        EXPECT_TRUE(element.layers.empty());
        EXPECT_EQ(element.language, 12);
    }
    // Ids on both sides of the table: one below zero, one just past the highest row used above,
    // and one far away.
    for (int id : {-1, 6, 1000})
    {
        try
        {
            MRVSketch element(id);
            ADD_FAILURE() << id;
        }
        catch (const std::out_of_range& e)
        {
            // Compared character by character, including the two spaces after the colon, so
            // another wording fails even if the exception type is right.
            EXPECT_STREQ(e.what(), "map::at:  key not found");
        }
    }
}

TEST(ElementBaseTest, SidebarTestIncludesTheColumnEdges)
{
    DisplayElementSpec row;
    struct Case
    {
        float x, y, w, h;
        bool inside;
    };
    // Each failing row breaks one edge. 490 + 62 = 552 still lies inside while 500 + 53 = 553 does
    // not; a bottom of 404 passes and 400 + 5 = 405 fails; 489 is left of the column.
    for (const Case& c : {Case{490, 0, 62, 404, true}, Case{489, 0, 10, 10, false}, Case{500, 0, 53, 10, false},
                          Case{494, 400, 54, 5, false}})
    {
        row.x = c.x, row.y = c.y, row.width = c.w, row.height = c.h;
        EXPECT_EQ(MRVSketch::liesInSidebar(row), c.inside) << c.x << "," << c.w;
    }
}

TEST(ElementBaseTest, HitTestIsInclusiveOfTheFarEdges)
{
    MRVSketch element(4); // 54 × 54
    struct Case
    {
        float x, y;
        bool hit;
    };
    // 54 hits on both axes and 54.01 misses, so two elements that share an edge would both claim a
    // point on it.
    for (const Case& c : {Case{0, 0, true}, Case{54, 54, true}, Case{27, 27, true}, Case{-0.01f, 10, false},
                          Case{54.01f, 10, false}, Case{10, 54.5f, false}})
        EXPECT_EQ(element.hitTest(c.x, c.y), c.hit) << c.x << ", " << c.y;
}

TEST(ElementBaseTest, DimmingCombinesItsTwoSourcesAndMarksRecompositeOnChange)
{
    MRVSketch element(0);
    element.setDimmed(true);
    EXPECT_TRUE(element.dimmed && element.recomposite);
    // Cleared by hand so that the next check shows whether the repeated call sets it again.
    element.recomposite = false;
    element.setDimmed(true);
    EXPECT_FALSE(element.recomposite) << "a repeated value changes nothing";

    // The second source goes on before the first goes off, so the combined value stays true
    // throughout and no recomposite is asked for. Only when the last source goes off does the
    // result flip.
    element.setDimmedByParameters(true);
    element.setDimmed(false);
    EXPECT_TRUE(element.dimmed) << "still dimmed by its parameters";
    EXPECT_FALSE(element.recomposite);
    element.setDimmedByParameters(false);
    EXPECT_FALSE(element.dimmed);
    EXPECT_TRUE(element.recomposite);
}

TEST(ElementBaseTest, SetLayerContentGrowsTheDequeAndMarksTheLayerNew)
{
    MRVSketch element(3); // a meter row
    int drawn = 0;
    // Index 2 on an empty deque creates layers 0 and 1 as well, and these stay without content.
    element.setLayerContent(2, [&](SkCanvas*) { ++drawn; });
    ASSERT_EQ(element.layers.size(), 3u);
    EXPECT_EQ(element.layers[2].dirty, 2);
    EXPECT_TRUE(element.layers[2].meterLayer);
    EXPECT_FALSE(element.layers[0].content);

    Target target;
    // The first pass runs the callback and takes dirty from 2 to 0; the second finds the layer
    // clean and reuses its picture.
    element.drawLayers(target.canvas(), false);
    EXPECT_EQ(drawn, 1);
    EXPECT_FALSE(element.layers[0].surface) << "layers without content are never drawn";
    EXPECT_EQ(element.layers[2].dirty, 0);
    element.drawLayers(target.canvas(), false);
    EXPECT_EQ(drawn, 1) << "a clean layer is only composited";
}

TEST(ElementBaseTest, MeterLayersWaitWhileMeteringIsOff)
{
    MRVSketch element(3);
    int drawn = 0;
    element.setLayerContent(0, [&](SkCanvas* c) {
        ++drawn;
        fillOpaque(c);
    });
    element.meteringEnabled = false;
    Target target;
    element.drawLayers(target.canvas(), false);
    EXPECT_EQ(drawn, 0);
    EXPECT_EQ(target.alphaAt(1, 1), 0);
    EXPECT_EQ(element.layers[0].dirty, 2) << "the request waits";

    element.meteringEnabled = true;
    element.drawLayers(target.canvas(), false);
    EXPECT_EQ(drawn, 1);
    EXPECT_EQ(target.alphaAt(1, 1), 255);

    element.meteringEnabled = false;
    // A fresh target is needed because the first already holds alpha 255 from the pass before. The
    // layer has a finished picture by now, so this checks compositing and not drawing.
    Target second;
    element.drawLayers(second.canvas(), false);
    EXPECT_EQ(second.alphaAt(1, 1), 0) << "nor composited while metering is off";
}

TEST(ElementBaseTest, DimmedLayersCompositeAtFortyPercentAndHiddenOnesNotAtAll)
{
    MRVSketch element(0);
    element.setLayerContent(0, fillOpaque);
    element.setDimmed(true);
    Target target;
    element.drawLayers(target.canvas(), false);
    // 40 % of 255 is 102; the margin of 1 allows for rounding in the blend.
    EXPECT_NEAR(target.alphaAt(2, 2), 102, 1);
    // A new canvas has a save count of 1, so any save left open by the dimmed composite would show
    // here.
    EXPECT_EQ(target.canvas()->getSaveCount(), 1) << "the save count is restored";

    element.setLayersHidden(true);
    EXPECT_TRUE(element.redrawAll);
    Target second;
    element.drawLayers(second.canvas(), false);
    EXPECT_EQ(second.alphaAt(2, 2), 0);
}

TEST(ElementBaseTest, ReleasedLayerIsRedrawnOnlyWhenAskedAgain)
{
    MRVSketch element(0);
    int drawn = 0;
    element.setLayerContent(0, [&](SkCanvas* c) {
        ++drawn;
        fillOpaque(c);
    });
    Target target;
    element.drawLayers(target.canvas(), false);
    // Drops the picture without asking for a redraw: the next pass has nothing to composite and
    // does not run the callback, until redrawAll forces it.
    element.releaseSurfaces();
    EXPECT_FALSE(element.layers[0].surface);
    Target second;
    element.drawLayers(second.canvas(), false);
    EXPECT_EQ(second.alphaAt(0, 0), 0) << "no picture kept after a release";
    element.redrawAll = true;
    element.drawLayers(second.canvas(), false);
    EXPECT_EQ(drawn, 2);
    EXPECT_EQ(second.alphaAt(0, 0), 255);
}

TEST(ElementBaseTest, IntegerPowerBySquaring)
{
    // With squaring, 3 to the 5th is 3^4 * 3 = 81 * 3 = 243; an exponent of 0 must give 1 whatever
    // the base.
    EXPECT_EQ(integerPower(2, 20), 1048576);
    EXPECT_EQ(integerPower(7, 0), 1);
    EXPECT_EQ(integerPower(3, 5), 243);
}

TEST(CanvasRecordTest, UsabilityNeedsEveryPartOfItsMode)
{
    SkiaCanvasWithBackingTexture raster(false);
    EXPECT_FALSE(raster.isUsable());
    raster.release();
    raster.release();
    EXPECT_FALSE(raster.isUsable()) << "releasing an empty record is harmless";

    std::vector<uint8_t> memory(16 * 4);
    // Four pixels of four bytes make the 16-byte rows. A valid surface alone does not make the
    // record usable.
    raster.surface = SkSurface::MakeRasterDirect(
        SkImageInfo::Make(4, 4, kRGBA_8888_SkColorType, kPremul_SkAlphaType), memory.data(), 16);
    EXPECT_FALSE(raster.isUsable()) << "no texture, no pixels";

    SkiaCanvasWithBackingTexture gpu(true);
    // Both records now share one reference-counted surface; releasing the second drops only its
    // own reference, even though its other parts were never set.
    gpu.surface = raster.surface;
    EXPECT_FALSE(gpu.isUsable()) << "no context reference";
    gpu.release();
    EXPECT_FALSE(gpu.surface);
}
} // namespace
