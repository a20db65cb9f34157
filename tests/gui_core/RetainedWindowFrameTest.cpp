// The retained window frame draws again only where the window's quads changed
// since the last frame, and what it shows is what drawing every quad from the
// window grey up gives: compared pixel for pixel after each change of a small
// scene (a quad moved by a fraction, new pixels, a new opacity, a quad added
// and one removed, another blend state, a texture replaced by a larger one,
// two changes apart).
#include "RetainedWindowFrame.h"
#include "GpuFixture.h"
#include "OffscreenGL.h"

#include <functional>
#include <string>

namespace
{
constexpr Rgba grey{51, 51, 51, 255};

struct SceneQuad
{
    std::shared_ptr<KelTexture> texture;
    bool blend = true;
};

class RetainedWindowFrameTest : public GpuFixture
{
protected:
    // A texture of a diagonal ramp of one hue, premultiplied, so a misplaced
    // or stale quad shows in every pixel it covers.
    static std::shared_ptr<KelTexture> makeRamp(int width, int height, Rgba colour, uint8_t alpha)
    {
        auto texture = std::make_shared<KelTexture>(width, height);
        fillRamp(*texture, colour, alpha);
        return texture;
    }

    static void fillRamp(KelTexture& texture, Rgba colour, uint8_t alpha)
    {
        std::vector<uint8_t> pixels;
        for (int y = 0; y < texture.height; ++y)
            for (int x = 0; x < texture.width; ++x)
            {
                const int shade = 128 + (x + y) * 127 / std::max(1, texture.width + texture.height - 2);
                for (int c = 0; c < 3; ++c)
                    pixels.push_back(uint8_t(colour[size_t(c)] * shade / 255 * alpha / 255));
                pixels.push_back(alpha);
            }
        texture.upload(pixels.data(), texture.offsetX, texture.offsetY);
    }

    void drawQuads()
    {
        KelRenderTarget window = KelRenderTarget::window(windowSize, windowSize);
        context->pushRenderTarget(&window);
        for (const SceneQuad& quad : scene)
        {
            if (quad.blend)
                glEnable(GL_BLEND);
            else
                glDisable(GL_BLEND);
            glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            context->quad->draw(*quad.texture);
        }
        context->popRenderTarget();
    }

    void drawBase() { context->quad->draw(*base); }

    // One frame as the editor draws it: quads recorded, then presented.
    std::vector<uint8_t> presentedFrame()
    {
        {
            const ScopedWindowQuadRecording recording(frame.beginFrame());
            drawQuads();
        }
        KelRenderTarget window = KelRenderTarget::window(windowSize, windowSize);
        context->pushRenderTarget(&window);
        frame.present(*context, windowSize, windowSize, false, [this] { drawBase(); });
        context->popRenderTarget();
        return windowPixels();
    }

    // The same scene with every quad drawn straight into the window.
    std::vector<uint8_t> fullFrame()
    {
        clearWindow(grey);
        KelRenderTarget window = KelRenderTarget::window(windowSize, windowSize);
        context->pushRenderTarget(&window);
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        drawBase();
        context->popRenderTarget();
        drawQuads();
        return windowPixels();
    }

    static std::vector<uint8_t> windowPixels()
    {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return mrvtest::readPixelsTopDown(windowSize, 0, 0, windowSize, windowSize);
    }

    std::shared_ptr<KelTexture> base = makeRamp(64, 40, {40, 90, 160, 255}, 255);
    std::vector<SceneQuad> scene;
    RetainedWindowFrame frame;
};

TEST_F(RetainedWindowFrameTest, EachChangeShowsWhatAFullRedrawShowsAndDrawsOnlyTheQuadsItReaches)
{
    auto back = makeRamp(30, 30, {200, 40, 40, 255}, 255);
    back->setOffset(4, 6);
    auto glass = makeRamp(16, 16, {40, 200, 40, 255}, 128);
    glass->setOffset(20, 20);
    auto chip = makeRamp(6, 5, {250, 250, 60, 255}, 255);
    chip->setOffset(50, 50);
    auto corner = makeRamp(8, 8, {200, 60, 220, 255}, 200);
    corner->setOffset(54, 2);
    scene = {{back}, {glass}, {chip}, {corner}};

    struct Step
    {
        const char* name;
        std::function<void()> change;
        // Whether every quad must be drawn again: the first frame only.
        bool everything;
    };
    auto added = makeRamp(10, 10, {20, 220, 220, 255}, 180);
    added->setOffset(40, 10);
    const Step steps[] = {
        {"the first frame", [] {}, true},
        {"nothing changed", [] {}, false},
        {"a quad moved by a fraction of a pixel", [&] { chip->setOffset(47.5f, 44.25f); }, false},
        {"new pixels in a translucent quad",
         [&] {
             fillRamp(*glass, {60, 60, 240, 255}, 90);
         },
         false},
        {"a new opacity", [&] { glass->alpha = 0.5f; }, false},
        {"a quad added in the middle", [&] { scene.insert(scene.begin() + 2, SceneQuad{added}); }, false},
        {"the bottom quad removed", [&] { scene.erase(scene.begin()); }, false},
        {"blending switched off", [&] { scene.back().blend = false; }, false},
        {"a texture replaced by a larger one",
         [&] {
             auto larger = makeRamp(12, 9, {250, 120, 30, 255}, 255);
             larger->setOffset(46, 40);
             scene[2].texture = larger;
             chip = larger;
         },
         false},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.name);
        step.change();
        const std::vector<uint8_t> presented = presentedFrame();
        const size_t drawn = frame.quadsDrawn();
        const std::vector<uint8_t> full = fullFrame();
        ASSERT_EQ(presented.size(), full.size());
        EXPECT_EQ(mrvtest::rgbPixelsDiffering(presented, full), 0u) << "pixels that differ from a full redraw";
        if (step.everything)
            EXPECT_EQ(drawn, scene.size());
        else
            EXPECT_LT(drawn, scene.size()) << "the whole window was drawn again";
    }
    EXPECT_EQ(frame.quadsDrawn(), 1u) << "only the replaced quad reaches where it changed";
}

// A dragged control and the display it moves sit apart: the quad between
// them is not drawn again, and the window still shows a full redraw's pixels.
TEST_F(RetainedWindowFrameTest, TwoChangesApartRedrawOnlyTheQuadsReachingEither)
{
    auto low = makeRamp(8, 8, {200, 40, 40, 255}, 255);
    low->setOffset(2, 2);
    auto middle = makeRamp(20, 20, {40, 200, 40, 255}, 255);
    middle->setOffset(22, 22);
    auto high = makeRamp(8, 8, {40, 40, 200, 255}, 160);
    high->setOffset(54, 54);
    scene = {{low}, {middle}, {high}};
    presentedFrame();

    fillRamp(*low, {250, 250, 60, 255}, 255);
    fillRamp(*high, {200, 60, 220, 255}, 90);
    const std::vector<uint8_t> presented = presentedFrame();
    EXPECT_EQ(frame.quadsDrawn(), 2u) << "the quad between the two changes was drawn again";
    const std::vector<uint8_t> full = fullFrame();
    ASSERT_EQ(presented.size(), full.size());
    EXPECT_EQ(mrvtest::rgbPixelsDiffering(presented, full), 0u) << "pixels that differ from a full redraw";
}

TEST(WindowDamage, IsTheAreasOfTheQuadsThatDifferBeforeAndAfter)
{
    const auto quad = [](GLuint texture, float x, float y, float w, float h) {
        WindowQuad q;
        q.texture = texture;
        q.loc[0] = x;
        q.loc[1] = y;
        q.loc[2] = w;
        q.loc[3] = h;
        return q;
    };
    const std::vector<WindowQuad> before{quad(1, 0, 64, 64, 64), quad(2, 10, 50, 4, 4), quad(3, 30, 20, 8, 8)};
    auto moved = before;
    moved[1].loc[0] = 12.5f;
    auto fresh = before;
    fresh[2].contentVersion = 7;
    auto inserted = before;
    inserted.insert(inserted.begin() + 1, quad(9, 40, 60, 2, 2));
    auto removed = before;
    removed.erase(removed.begin() + 2);
    auto movedAndFresh = moved;
    movedAndFresh[2].contentVersion = 7;

    struct Row
    {
        const char* name;
        const std::vector<WindowQuad>& after;
        std::vector<WindowArea> damage;
    };
    // Areas are one pixel wider each way than the quads, for linear filtering.
    const Row rows[] = {
        {"unchanged", before, {}},
        {"moved: old and new place, joined", moved, {WindowArea{9, 45, 9, 6}}},
        {"new content", fresh, {WindowArea{29, 11, 10, 10}}},
        {"inserted", inserted, {WindowArea{39, 57, 4, 4}}},
        {"removed", removed, {WindowArea{29, 11, 10, 10}}},
        // Not the area around both, which would hold the pixels between them.
        {"two changes apart: two areas", movedAndFresh, {WindowArea{9, 45, 9, 6}, WindowArea{29, 11, 10, 10}}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(windowDamage(before, row.after), row.damage);
    }
    EXPECT_EQ(windowDamage({}, before), (std::vector{WindowArea{-1, -1, 66, 66}}))
        << "a first frame: all of it, the areas inside it joined";
}
} // namespace
