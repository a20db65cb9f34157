// The display scene's GPU side on a real GL context (Xvfb, Mesa llvmpipe):
// canvases sized to whole device pixels and rebuilt at a new scale, the
// per-element drawing budget, an element whose drawing throws left out in
// both modes while the others are composited, and the product display
// composited alike in GPU and raster mode.
#include "GoldenImage.h"
#include "MRV0417KelSketch.h"
#include "HostConfigs.h"
#include "MRVPublicDSP.h"
#include "OffscreenGL.h"
#include "ParameterConversions.h"
#include "ParameterIndex.h"
#include "ParameterTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <thread>

using namespace juce::gl;

namespace
{
constexpr int kWidth = 722, kHeight = 404;

mrvtest::OffscreenGL& gl()
{
    static mrvtest::OffscreenGL context(kWidth, kHeight);
    return context;
}

// An element over the output meter's rectangle that fills it red, taking a
// set time or throwing when told to.
class TestElement : public MRVSketch
{
public:
    explicit TestElement(int id) : MRVSketch(id) {}
    void drawLayers(SkCanvas* canvas, bool) override
    {
        ++draws;
        if (throws)
            throw std::runtime_error("drawing failed");
        if (drawMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(drawMs));
        SkPaint paint;
        paint.setColor(SK_ColorRED);
        canvas->drawRect(SkRect::MakeWH(spec->width, spec->height), paint);
    }
    int draws = 0;
    int drawMs = 0;
    bool throws = false;
};

class SketchCompositingGLTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(gl().failure(), "");
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, kWidth, kHeight);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    static void frame(KelSketchAbstract& scene, bool force, float scale = 1.0f)
    {
        scene.renderFrame(force, scale);
        scene.compositeLayers(nullptr, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
        scene.fullRedraw = false;
    }

    // Share of red pixels in an element's rectangle of the window (scale 1).
    static double redShare(const DisplayElementSpec& row)
    {
        const int x = int(std::ceil(row.x)), y = int(std::ceil(row.y));
        const int w = int(row.width) - 1, h = int(row.height) - 1;
        const auto pixels = mrvtest::readPixelsTopDown(kHeight, x, y, w, h);
        size_t red = 0;
        for (size_t i = 0; i < pixels.size(); i += 4)
            red += pixels[i] == 255 && pixels[i + 1] == 0 && pixels[i + 3] == 255;
        return double(red) / double(w * h);
    }
};

// x·s floors to the origin; the fraction widens the canvas and the texture
// rounds up. A new scale on a forced frame rebuilds every canvas.
TEST_F(SketchCompositingGLTest, CanvasesCoverWholeDevicePixelsAndFollowTheScale)
{
    for (const bool gpu : {true, false})
    {
        KelSketchAbstract scene(SketchConfig{kWidth, kHeight, gpu});
        auto element = std::make_shared<TestElement>(4);
        scene.addElement(element);
        const DisplayElementSpec& row = displayElementSpecs.at(4);
        for (const float scale : {1.0f, 1.5f, 2.0f, 1.25f})
        {
            frame(scene, true, scale);
            ASSERT_TRUE(element->canvas && element->canvas->isUsable()) << scale;
            const auto& record = *element->canvas;
            const float x = row.x * scale, w = row.width * scale;
            EXPECT_FLOAT_EQ(record.originX, std::floor(x)) << scale;
            EXPECT_FLOAT_EQ(record.width, w + x - std::floor(x)) << scale;
            EXPECT_EQ(record.texture->width, int(std::ceil(w + x - std::floor(x)))) << scale;
            EXPECT_EQ(record.texture->height, int(std::ceil(row.height * scale + row.y * scale - std::floor(row.y * scale))));
            EXPECT_FLOAT_EQ(record.texture->offsetX, std::floor(x));
            EXPECT_FLOAT_EQ(scene.gpuContext->quad->scale, scale);
            EXPECT_EQ(scene.grContext != nullptr, gpu);
        }
        const GLuint before = element->canvas->texture->textureId;
        frame(scene, false, 2.0f);
        EXPECT_EQ(element->canvas->texture->textureId, before) << "an unforced frame keeps the canvases";
        scene.releaseGPUResources();
        EXPECT_FALSE(scene.gpuContext || scene.grContext || element->canvas->isUsable());
    }
}

// A drawing of at least 10 ms from an average of 0: drawn on the first two
// frames, skipped on the third (the average is then over a quarter frame);
// a skipped frame only decays the average by 0.7356422, a drawn one averages
// the new time in, and an element under budget is always drawn.
TEST_F(SketchCompositingGLTest, AnElementOverItsBudgetIsSkippedWhileItsAverageDecays)
{
    constexpr float budget = 4.1666665f, k = 0.7356422f;
    KelSketchAbstract scene(SketchConfig{kWidth, kHeight, false});
    auto slow = std::make_shared<TestElement>(3);
    slow->drawMs = 10;
    scene.addElement(slow);
    std::vector<int> drawn;
    for (int i = 0; i < 10; ++i)
    {
        const float before = slow->drawTimeMs;
        const int draws = slow->draws;
        slow->redrawAll = true;
        frame(scene, i == 0);
        drawn.push_back(slow->draws - draws);
        if (drawn.back() == 0)
        {
            EXPECT_GE(before, budget) << i;
            EXPECT_FLOAT_EQ(slow->drawTimeMs, before * k) << i;
            EXPECT_TRUE(slow->redrawAll) << "a skipped element keeps asking";
        }
        else
        {
            EXPECT_LT(before, budget) << i;
            EXPECT_GE(slow->drawTimeMs, (before - 10.0f) * k + 10.0f - 1e-3f) << i;
        }
    }
    EXPECT_EQ(std::vector<int>(drawn.begin(), drawn.begin() + 3), (std::vector<int>{1, 1, 0}));
    EXPECT_GE(std::count(drawn.begin() + 3, drawn.end(), 1), 2);
}

// An element that throws is left out for good in either mode; the others are
// still drawn and composited, and the frame's GL state is whole.
TEST_F(SketchCompositingGLTest, AThrowingElementIsLeftOutAndTheOthersComposite)
{
    for (const bool gpu : {true, false})
    {
        SetUp();
        KelSketchAbstract scene(SketchConfig{kWidth, kHeight, gpu});
        auto good = std::make_shared<TestElement>(3);
        auto bad = std::make_shared<TestElement>(4);
        bad->throws = true;
        scene.addElement(bad);
        scene.addElement(good);
        ASSERT_NO_THROW(frame(scene, true));
        EXPECT_EQ(scene.failedElements, (std::set<int>{4})) << gpu;
        EXPECT_GT(redShare(displayElementSpecs.at(3)), 0.99) << gpu;
        EXPECT_EQ(redShare(displayElementSpecs.at(4)), 0.0) << gpu;
        GLint framebuffer = -1;
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
        EXPECT_EQ(framebuffer, 0);

        bad->throws = false;
        const int attempts = bad->draws;
        frame(scene, true);
        EXPECT_EQ(bad->draws, attempts) << "left out for the rest of the scene's life";
    }
}

// The product display in both modes: the same pixels, and something drawn.
TEST_F(SketchCompositingGLTest, ProductDisplayCompositesAlikeInBothModes)
{
    std::vector<uint8_t> pictures[2];
    for (const bool gpu : {true, false})
    {
        SetUp();
        MRV0417KelSketch sketch(SketchConfig{kWidth, kHeight, gpu}, DisplaySetup{}, nullptr);
        ParameterPairs pairs{};
        for (int i = 0; i < 24; ++i)
        {
            float plain = parameterTable[size_t(i)].defaultValue;
            if (i == ParameterIndex::bassGain)
                plain = 9;
            if (i == ParameterIndex::trebleGain)
                plain = -6;
            if (i == ParameterIndex::highCutOn)
                plain = 1;
            if (i == ParameterIndex::highCutFreq)
                plain = 8000;
            const float n = plainToNormalised(i, plain);
            pairs[size_t(i)] = packValuePair({n, n});
        }
        sketch.advancedPaneOpen = true;
        sketch.updateParameterValues(true, pairs);
        for (int i = 0; i < 3; ++i)
        {
            sketch.renderFrame(i == 0, 1.0f);
            sketch.compositeLayers(nullptr, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
        }
        EXPECT_TRUE(sketch.failedElements.empty());
        pictures[gpu ? 0 : 1] = mrvtest::readPixelsTopDown(kHeight, 0, 0, kWidth, kHeight);
    }
    EXPECT_EQ(pictures[0], pictures[1]);
    // For a person to look at, beside the test binary.
    mrvtest::writePng("product-display-frame.png",
                      mrvtest::unpremultiply(pictures[0].data(), kWidth, kHeight, kWidth * 4, mrvtest::PixelOrder::RGBA));
    size_t covered = 0;
    for (size_t i = 3; i < pictures[0].size(); i += 4)
        covered += pictures[0][i] != 0;
    EXPECT_GT(covered, 1000u) << "the thumbnail's curve, grid and the indicators are drawn";
}

// The GL context closes while the editor lives: the display frees its GPU
// objects, keeps its hub subscriptions, and on the next forced frame of a new
// context rebuilds its canvases, and the meter goes on following the audio.
TEST_F(SketchCompositingGLTest, MeteringGoesOnAcrossAContextRecreation)
{
    constexpr unsigned block = 256;
    MRVPublicDSP host(mrvtest::hostConfig(block, 48000), false);
    MeterMessaging& hub = *host.getActiveChain()->getMeterHub();
    MRV0417KelSketch sketch(SketchConfig{kWidth, kHeight, true}, DisplaySetup{48000, 2}, &hub);
    hub.open();
    ParameterPairs pairs{};
    for (int i = 0; i < 24; ++i)
    {
        const float n = plainToNormalised(i, parameterTable[size_t(i)].defaultValue);
        pairs[size_t(i)] = packValuePair({n, n});
    }
    sketch.updateParameterValues(true, pairs);
    uint64_t phase = 0;
    const auto play = [&](float peakDb, unsigned blocks) {
        std::vector<float> in(block), outL(block), outR(block);
        MRVChannelBuffer<float> input(2), output(2);
        for (unsigned b = 0; b < blocks; ++b)
        {
            for (unsigned i = 0; i < block; ++i)
                in[i] = std::pow(10.0f, peakDb / 20) * std::sin(2 * std::numbers::pi_v<float> * 997.0f * float(phase++) / 48000.0f);
            input.mChannels = {in.data(), in.data()};
            output.mChannels = {outL.data(), outR.data()};
            host.processBlock(input, output, block);
        }
    };
    const auto frames = [&](int count, bool forceFirst) {
        for (int i = 0; i < count; ++i)
        {
            hub.deliverPending();
            sketch.updateParameterValues(false, pairs);
            frame(sketch, forceFirst && i == 0);
        }
    };

    play(-6, 20);
    frames(3, true);
    EXPECT_NEAR(sketch.outputMeter->target, -6, 0.3);
    const GLuint oldTexture = sketch.outputMeter->canvas->texture->textureId;

    sketch.releaseGPUResources();
    EXPECT_FALSE(glIsTexture(oldTexture));
    play(-24, 20);
    frames(3, true);
    EXPECT_NEAR(sketch.outputMeter->target, -24, 0.3) << "the subscription outlived the context";
    ASSERT_TRUE(sketch.outputMeter->canvas->isUsable()) << "rebuilt on the new context's forced frame";
    EXPECT_TRUE(sketch.failedElements.empty());
}
} // namespace
