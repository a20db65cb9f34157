#include "GoldenImage.h"
#include "GpuFixture.h"
#include "KelLayerCompositor.h"
#include "OffscreenGL.h"

#include "core/SkCanvas.h"
#include "core/SkPaint.h"

#include <atomic>
#include <cmath>
#include <functional>
#include <stdexcept>

namespace
{
using Scaffold = KelSkiaComponent::Scaffold;

constexpr Rgba grey{51, 51, 51, 255};

// Fills the whole layer with one colour and counts its paints.
struct SolidPainter : KelSkiaComponent::PainterBase
{
    explicit SolidPainter(SkColor c) : colour(c) {}
    void paint(SkCanvas* canvas) override
    {
        ++paints;
        if (throws)
            throw std::runtime_error("painter failed");
        SkPaint paint;
        paint.setColor(colour);
        canvas->drawRect(SkRect::MakeXYWH(-1000, -1000, 3000, 3000), paint);
    }
    SkColor colour;
    int paints = 0;
    bool throws = false;
};

// A disc on a transparent layer: anti-aliased edges show sub-pixel placement.
struct DiscPainter : KelSkiaComponent::PainterBase
{
    DiscPainter(SkColor c, float r) : colour(c), radius(r) {}
    void paint(SkCanvas* canvas) override
    {
        SkPaint paint;
        paint.setAntiAlias(true);
        paint.setColor(colour);
        canvas->drawCircle(radius, radius, radius, paint);
    }
    SkColor colour;
    float radius;
};

// One layer: its render record, its painter and the node the timer would collect.
struct Layer
{
    Layer(SkColor colour, juce::Rectangle<int> bounds, juce::Point<float> position)
        : scaffold(std::make_shared<Scaffold>()), painter(std::make_shared<SolidPainter>(colour))
    {
        scaffold->painter.store(painter);
        node.scaffold = scaffold;
        node.visible = true;
        node.bounds = bounds;
        node.position = position;
        node.clip = {0, 0, static_cast<float>(bounds.getWidth()), static_cast<float>(bounds.getHeight())};
    }
    KelTexture* texture() const { return scaffold->texture.lock().get(); }
    KelRenderTarget* target() const { return scaffold->renderTarget.lock().get(); }

    std::shared_ptr<Scaffold> scaffold;
    std::shared_ptr<SolidPainter> painter;
    KelLayerNode node;
};

class CompositorTest : public GpuFixture
{
protected:
    // One frame with these top-level nodes, as the editor's render callback runs it.
    void frame(std::vector<KelLayerNode> nodes)
    {
        KelLayerSnapshot snapshot;
        snapshot.nodes = std::move(nodes);
        ASSERT_TRUE(compositeLayerFrame(*context, &snapshot, windowSize, windowSize));
    }
    void frame(const Layer& layer) { frame(std::vector<KelLayerNode>{layer.node}); }
};

// From a settled layer, one change, then one frame: what happens to the layer.
struct DirtyCase
{
    const char* name;
    std::function<void(Layer&, KelGPUContext&)> change;
    int repaints;
    bool newTexture;
    bool renderTarget;
    float textureX; // where the frame leaves the texture
};

TEST_F(CompositorTest, OnlyPainterDataClipSizeAndScaleRepaintALayer)
{
    const DirtyCase cases[] = {
        {"nothing changed", [](Layer&, KelGPUContext&) {}, 0, false, false, 10},
        {"painter data changed", [](Layer& l, KelGPUContext&) { l.scaffold->markDirty(); }, 1, false, false, 10},
        {"clip changed",
         [](Layer& l, KelGPUContext&) {
             l.node.clip = {0, 0, 5, 5};
         },
         1, false, false, 10},
        {"resized", [](Layer& l, KelGPUContext&) { l.node.bounds.setWidth(21); }, 1, true, false, 10},
        {"rendering scale changed", [](Layer&, KelGPUContext& c) { c.renderScale = 2.0f; }, 1, true, false, 20},
        {"editor scale changed", [](Layer&, KelGPUContext& c) { c.uiScale = 1.5f; }, 1, true, false, 10},
        {"moved by whole pixels", [](Layer& l, KelGPUContext&) { l.node.position.x += 3; }, 0, false, false, 13},
        {"moved and repainted",
         [](Layer& l, KelGPUContext&) {
             l.node.position.x += 3;
             l.scaffold->markDirty();
         },
         1, false, false, 13},
        {"faded to half", [](Layer& l, KelGPUContext&) { l.node.alpha = 0.5f; }, 0, false, true, 10},
    };
    for (const DirtyCase& c : cases)
    {
        context = std::make_unique<KelGPUContext>();
        Layer layer(SK_ColorRED, {0, 0, 20, 10}, {10, 5});
        frame(layer);
        frame(layer);
        ASSERT_EQ(layer.painter->paints, 1) << c.name;
        const KelTexture* before = layer.texture();

        c.change(layer, *context);
        frame(layer);
        EXPECT_EQ(layer.painter->paints - 1, c.repaints) << c.name;
        EXPECT_EQ(layer.texture() != before, c.newTexture) << c.name;
        EXPECT_EQ(layer.target() != nullptr, c.renderTarget) << c.name;
        ASSERT_NE(layer.texture(), nullptr) << c.name;
        EXPECT_FLOAT_EQ(layer.texture()->offsetX, c.textureX) << c.name;
        EXPECT_FALSE(layer.scaffold->needsComposite) << c.name;
        context->releaseGLObjects();
    }
}

TEST_F(CompositorTest, AStillFrameRepaintsNothingAndShowsTheSamePixels)
{
    Layer back(0xFF2080C0, {0, 0, 40, 30}, {4, 4});
    Layer front(0x80FF0000, {0, 0, 10, 10}, {10, 8});
    back.node.children.push_back(front.node);
    frame(back);
    const auto first = mrvtest::readPixelsTopDown(windowSize, 0, 0, windowSize, windowSize);
    const size_t objects = context->releaseList.size();
    for (int i = 0; i < 5; ++i)
        frame(back);
    EXPECT_EQ(back.painter->paints, 1);
    EXPECT_EQ(front.painter->paints, 1);
    EXPECT_EQ(context->releaseList.size(), objects);
    EXPECT_FALSE(subtreeNeedsComposite(*back.scaffold));
    EXPECT_EQ(mrvtest::readPixelsTopDown(windowSize, 0, 0, windowSize, windowSize), first);
}

TEST_F(CompositorTest, TranslucentLayersCompositePremultipliedWithGroupOpacity)
{
    // An opaque red parent with a half-transparent blue child.
    Layer parent(SK_ColorRED, {0, 0, 20, 20}, {0, 0});
    Layer child(SK_ColorBLUE, {5, 5, 10, 10}, {5, 5});
    child.node.alpha = 0.5f;
    parent.node.children.push_back(child.node);
    frame(parent);
    EXPECT_EQ(pixelAt(2, 2), (Rgba{255, 0, 0, 255}));
    EXPECT_TRUE(near(pixelAt(8, 8), {128, 0, 128, 255}, 1));
    EXPECT_EQ(pixelAt(25, 25), grey);

    // A half-transparent parent: its opaque child covers it inside the group,
    // and the group is faded once (not child and parent each).
    Layer fadedParent(SK_ColorRED, {0, 0, 20, 20}, {30, 30});
    Layer opaqueChild(SK_ColorBLUE, {5, 5, 10, 10}, {35, 35});
    fadedParent.node.alpha = 0.5f;
    fadedParent.node.children.push_back(opaqueChild.node);
    frame({fadedParent.node});
    EXPECT_TRUE(near(pixelAt(32, 32), {153, 25, 25, 255}, 1));
    EXPECT_TRUE(near(pixelAt(38, 38), {25, 25, 153, 255}, 1));
    ASSERT_NE(fadedParent.target(), nullptr);
    EXPECT_EQ(opaqueChild.target(), nullptr);
}

TEST_F(CompositorTest, FadingGivesARenderTargetThatOpacityOneFreesAndTheOffscreenFlagKeeps)
{
    Layer layer(SK_ColorGREEN, {0, 0, 8, 8}, {0, 0});
    layer.node.alpha = 0.5f;
    frame(layer);
    ASSERT_NE(layer.target(), nullptr);
    const GLuint framebuffer = layer.target()->framebufferId;
    EXPECT_TRUE(glIsFramebuffer(framebuffer));

    layer.node.alpha = 1.0f;
    frame(layer);
    EXPECT_EQ(layer.target(), nullptr);
    EXPECT_FALSE(glIsFramebuffer(framebuffer)) << "freed at the end of that frame";
    EXPECT_EQ(pixelAt(3, 3), (Rgba{0, 255, 0, 255}));

    Layer flagged(SK_ColorGREEN, {0, 0, 8, 8}, {20, 0});
    flagged.scaffold->offscreen = true;
    frame(flagged);
    frame(flagged);
    EXPECT_NE(flagged.target(), nullptr);
    EXPECT_EQ(pixelAt(23, 3), (Rgba{0, 255, 0, 255}));
}

TEST_F(CompositorTest, ALayerResizedToNoWidthFreesItsTextureAtTheEndOfTheFrameAndDrawsNothing)
{
    Layer layer(SK_ColorRED, {0, 0, 8, 8}, {2, 2});
    frame(layer);
    const GLuint name = layer.texture()->textureId;
    layer.node.bounds.setWidth(0);
    frame(layer);
    EXPECT_EQ(layer.texture(), nullptr);
    EXPECT_FALSE(glIsTexture(name));
    EXPECT_TRUE(context->releaseList.empty());
    EXPECT_EQ(pixelAt(4, 4), grey);
}

TEST_F(CompositorTest, AGoneLayersTextureAndTargetAreFreedAtTheEndOfTheNextFrame)
{
    auto layer = std::make_unique<Layer>(SK_ColorRED, juce::Rectangle<int>(0, 0, 8, 8), juce::Point<float>(0, 0));
    layer->node.alpha = 0.5f;
    frame(*layer);
    const GLuint texture = layer->texture()->textureId;
    const GLuint framebuffer = layer->target()->framebufferId;
    layer.reset(); // the component, its node and its Scaffold go
    EXPECT_TRUE(glIsTexture(texture)) << "no GL call off the frame";
    frame(std::vector<KelLayerNode>{});
    EXPECT_FALSE(glIsTexture(texture));
    EXPECT_FALSE(glIsFramebuffer(framebuffer));
    EXPECT_TRUE(context->releaseList.empty());
}

TEST_F(CompositorTest, AMovingLayerIsRepaintedOnlyOnTheThirdStillFrame)
{
    Layer layer(SK_ColorRED, {0, 0, 8, 8}, {1.0f, 1.0f});
    frame(layer);
    ASSERT_EQ(layer.painter->paints, 1);
    for (int i = 0; i < 5; ++i)
    {
        layer.node.position.x += 0.3f;
        frame(layer);
    }
    EXPECT_EQ(layer.painter->paints, 1) << "moving shifts the texture only";
    EXPECT_NEAR(layer.texture()->offsetX, 2.5f, 1e-4f);

    frame(layer);
    frame(layer);
    EXPECT_EQ(layer.painter->paints, 1);
    frame(layer);
    EXPECT_EQ(layer.painter->paints, 2) << "the third frame after it stopped";
    EXPECT_FLOAT_EQ(layer.texture()->offsetX, 2.0f) << "whole pixels, the fraction drawn into the picture";
    for (int i = 0; i < 4; ++i)
        frame(layer);
    EXPECT_EQ(layer.painter->paints, 2);
}

TEST_F(CompositorTest, TexturesAreTheScaledSizePlusOnePixelRoundedUp)
{
    struct SizeCase
    {
        int width, height;
        float renderScale, uiScale;
        int textureWidth, textureHeight;
    };
    const SizeCase cases[] = {
        {100, 50, 1.0f, 1.0f, 101, 51},  {100, 50, 2.0f, 1.0f, 201, 101}, {100, 50, 1.5f, 1.0f, 151, 76},
        {100, 50, 1.0f, 1.25f, 126, 64}, {33, 17, 1.0f, 1.75f, 59, 31},   {7, 3, 1.5f, 1.5f, 17, 8},
    };
    for (const SizeCase& c : cases)
    {
        context->renderScale = c.renderScale;
        context->uiScale = c.uiScale;
        Layer layer(SK_ColorRED, {0, 0, c.width, c.height}, {0, 0});
        frame(layer);
        ASSERT_NE(layer.texture(), nullptr);
        EXPECT_EQ(layer.texture()->width, c.textureWidth) << c.width << " at " << c.renderScale << " x " << c.uiScale;
        EXPECT_EQ(layer.texture()->height, c.textureHeight) << c.width << " at " << c.renderScale << " x " << c.uiScale;
        EXPECT_FLOAT_EQ(layer.scaffold->lastScale, c.renderScale * c.uiScale);
    }
}

// Horizontal bands down a tall layer: red, then blue from y 15000, green from 25000.
struct BandPainter : KelSkiaComponent::PainterBase
{
    void paint(SkCanvas* canvas) override
    {
        ++paints;
        SkPaint paint;
        const std::pair<float, SkColor> bands[] = {{0, SK_ColorRED}, {15000, SK_ColorBLUE}, {25000, SK_ColorGREEN}};
        for (size_t i = 0; i < 3; ++i)
        {
            paint.setColor(bands[i].second);
            const float bottom = i + 1 < 3 ? bands[i + 1].first : 40000.0f;
            canvas->drawRect(SkRect::MakeLTRB(0, bands[i].first, 20, bottom), paint);
        }
    }
    int paints = 0;
};

// A layer far taller than any texture (the container of a list of thousands
// of presets) keeps only what its clip shows, and follows the clip as it
// scrolls; a layer under the limit keeps all of itself.
TEST_F(CompositorTest, ALargeLayerKeepsOnlyWhatItsClipShows)
{
    Layer tall(0, {0, 0, 20, 40000}, {4, 4 - 30000.0f});
    auto bands = std::make_shared<BandPainter>();
    tall.scaffold->painter.store(bands);
    tall.node.clip = {0, 30000, 20, 40};
    frame(tall);
    ASSERT_NE(tall.texture(), nullptr);
    EXPECT_EQ(tall.texture()->width, 21);
    EXPECT_EQ(tall.texture()->height, 41);
    EXPECT_EQ(pixelAt(10, 20), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(pixelAt(10, 50), grey) << "nothing below the clip";

    // Scrolled up by 10000: the same texture shows the blue band.
    tall.node.position.y = 4 - 20000.0f;
    tall.node.clip = {0, 20000, 20, 40};
    frame(tall);
    EXPECT_EQ(bands->paints, 2);
    EXPECT_EQ(tall.texture()->height, 41);
    EXPECT_EQ(pixelAt(10, 20), (Rgba{0, 0, 255, 255}));

    // At the top, clipped by half a unit: the region starts at the layer's origin.
    tall.node.position.y = 4.5f;
    tall.node.clip = {0, 0, 20, 39.5f};
    frame(tall);
    EXPECT_EQ(pixelAt(10, 20), (Rgba{255, 0, 0, 255}));

    Layer under(SK_ColorRED, {0, 0, 20, 4000}, {4, 4});
    under.node.clip = {0, 0, 20, 40};
    frame(under);
    ASSERT_NE(under.texture(), nullptr);
    EXPECT_EQ(under.texture()->height, 4001);
}

TEST_F(CompositorTest, APainterThatThrowsCostsItsOwnPictureNotTheFrame)
{
    Layer failing(SK_ColorRED, {0, 0, 8, 8}, {0, 0});
    Layer fine(SK_ColorBLUE, {0, 0, 8, 8}, {20, 0});
    failing.painter->throws = true;
    frame({failing.node, fine.node});
    EXPECT_EQ(pixelAt(3, 3), grey);
    EXPECT_EQ(pixelAt(23, 3), (Rgba{0, 0, 255, 255}));
    EXPECT_TRUE(context->targets.empty());
}

// The whole pipeline in one picture: an opaque panel, a translucent disc
// half outside it (clipped to the panel), a faded group of two discs and a
// layer at a fractional position; at a rendering scale of 2 with the scene
// drawn at half size, the window shows the same pixels.
TEST_F(CompositorTest, AComposedFrameMatchesItsPicture)
{
    for (const float scale : {1.0f, 2.0f})
    {
        context = std::make_unique<KelGPUContext>();
        context->renderScale = scale;
        const float unit = 1.0f / scale; // keeps the scene inside the 64-pixel window
        Layer panel(0xFF2A3F55, {0, 0, static_cast<int>(40 * unit), static_cast<int>(40 * unit)}, {2 * unit, 2 * unit});
        Layer disc(0, {0, 0, static_cast<int>(20 * unit), static_cast<int>(20 * unit)}, {30 * unit, 10 * unit});
        disc.scaffold->painter.store(std::make_shared<DiscPainter>(0xB0F0C020, 10 * unit));
        disc.node.clip = {0, 0, 12 * unit, 20 * unit}; // the part inside the panel
        panel.node.children.push_back(disc.node);

        Layer group(0, {0, 0, static_cast<int>(24 * unit), static_cast<int>(24 * unit)}, {36 * unit, 36 * unit});
        group.scaffold->painter.store(std::make_shared<DiscPainter>(0xFFE04040, 12 * unit));
        group.node.alpha = 0.6f;
        Layer inner(0, {0, 0, static_cast<int>(12 * unit), static_cast<int>(12 * unit)}, {48 * unit, 48 * unit});
        inner.scaffold->painter.store(std::make_shared<DiscPainter>(0xFF40E0A0, 6 * unit));
        group.node.children.push_back(inner.node);

        Layer offPixel(0, {0, 0, static_cast<int>(10 * unit), static_cast<int>(10 * unit)},
                       {6.5f * unit, 46.25f * unit});
        offPixel.scaffold->painter.store(std::make_shared<DiscPainter>(0xFFFFFFFF, 5 * unit));

        frame({panel.node, group.node, offPixel.node});
        const auto pixels = mrvtest::readPixelsTopDown(windowSize, 0, 0, windowSize, windowSize);
        EXPECT_MATCHES_GOLDEN("composed-frame", pixels.data(), windowSize, windowSize, windowSize * 4,
                              mrvtest::PixelOrder::RGBA, {2, 0.002});
        context->releaseGLObjects();
    }
}

TEST_F(CompositorTest, LayersTooLargeOrAtAScaleThatIsNoNumberAreLeftOutAndTheRestIsDrawn)
{
    struct BadCase
    {
        const char* name;
        juce::Rectangle<int> bounds;
        float renderScale;
    };
    const BadCase cases[] = {
        {"wider than a surface", {0, 0, 40000, 8}, 1.0f},
        {"within a surface until scaled by 2", {0, 0, 30000, 30000}, 2.0f},
        {"scale NaN", {0, 0, 8, 8}, std::nanf("")},
        {"scale infinite", {0, 0, 8, 8}, INFINITY},
    };
    for (const BadCase& c : cases)
    {
        context = std::make_unique<KelGPUContext>();
        context->renderScale = c.renderScale;
        Layer bad(SK_ColorRED, c.bounds, {0, 0});
        Layer fine(SK_ColorBLUE, {0, 0, 8, 8}, {20, 20});
        KelLayerSnapshot snapshot;
        snapshot.nodes = {bad.node, fine.node};
        EXPECT_TRUE(compositeLayerFrame(*context, &snapshot, windowSize, windowSize)) << c.name;
        EXPECT_EQ(bad.painter->paints, 0) << c.name;
        EXPECT_FALSE(bad.scaffold->surface) << c.name;
        context->releaseGLObjects();
    }
    // At a sane scale, the good layer shows.
    context = std::make_unique<KelGPUContext>();
    Layer bad(SK_ColorRED, {0, 0, 40000, 8}, {0, 0});
    Layer fine(SK_ColorBLUE, {0, 0, 8, 8}, {20, 20});
    frame({bad.node, fine.node});
    EXPECT_EQ(pixelAt(23, 23), (Rgba{0, 0, 255, 255}));
}

// The window's frame kept in a retained image, with a quad drawn under the
// layers, as the editor draws its display there: every frame shows what the
// same frame drawn straight into the window shows; a still frame draws no quad
// again, a moved layer only its own; without a snapshot no part runs.
TEST_F(CompositorTest, ARetainedWindowFrameShowsTheDirectFramesPixelsAndRedrawsOnlyWhatChanged)
{
    Layer left(SK_ColorRED, {0, 0, 10, 10}, {2, 2});
    Layer right(0x800000FF, {0, 0, 10, 10}, {40, 40});
    const auto under = makeSolidTexture(20, 20, {0, 128, 0, 255});
    RetainedWindowFrame retained;
    int baseDraws = 0, hookRuns = 0;
    WindowFrameParts parts;
    parts.drawBase = [&] { ++baseDraws; };
    parts.beforeLayers = [&] { ++hookRuns; };
    parts.underLayers = [&] {
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        context->quad->draw(*under);
    };
    const auto windowPixels = [&](bool throughRetained) {
        KelLayerSnapshot snapshot;
        snapshot.nodes = {left.node, right.node};
        parts.retained = throughRetained ? &retained : nullptr;
        clearWindow({255, 255, 255, 255});
        EXPECT_TRUE(compositeLayerFrame(*context, &snapshot, windowSize, windowSize, parts));
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return mrvtest::readPixelsTopDown(windowSize, 0, 0, windowSize, windowSize);
    };
    struct Step
    {
        const char* name;
        std::function<void()> change;
        size_t quadsDrawn;
        int baseDraws; // the base is drawn only where something changed
    };
    const Step steps[] = {
        {"the first frame", [] {}, 3, 1},
        {"nothing changed", [] {}, 0, 0},
        {"a layer moved", [&] { right.node.position.x += 3; }, 1, 1},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.name);
        step.change();
        baseDraws = 0;
        const std::vector<uint8_t> presented = windowPixels(true);
        EXPECT_EQ(retained.quadsDrawn(), step.quadsDrawn);
        EXPECT_EQ(baseDraws, step.baseDraws);
        const std::vector<uint8_t> direct = windowPixels(false);
        ASSERT_EQ(presented.size(), direct.size());
        EXPECT_EQ(mrvtest::rgbPixelsDiffering(presented, direct), 0u) << "pixels that differ from the direct frame";
    }
    EXPECT_EQ(pixelAt(15, 15), (Rgba{0, 128, 0, 255})) << "the quad under the layers";
    EXPECT_EQ(pixelAt(5, 5), (Rgba{255, 0, 0, 255})) << "a layer over it";

    const int runsBefore = hookRuns;
    parts.retained = &retained;
    clearWindow({255, 255, 255, 255});
    ASSERT_TRUE(compositeLayerFrame(*context, nullptr, windowSize, windowSize, parts));
    EXPECT_EQ(hookRuns, runsBefore);
    EXPECT_EQ(pixelAt(5, 5), grey);
    EXPECT_TRUE(context->targets.empty());
}

TEST_F(CompositorTest, WithoutASnapshotTheFrameOnlyClearsAndTheStackIsLeftEmpty)
{
    clearWindow({255, 255, 255, 255});
    ASSERT_TRUE(compositeLayerFrame(*context, nullptr, windowSize, windowSize));
    EXPECT_EQ(pixelAt(0, 0), grey);
    EXPECT_TRUE(context->targets.empty());
}
} // namespace
