/*
 * Draws small textures of known colours through the context's quad into a 64 × 64 window or an
 * offscreen target, then checks the pixels read back and the GL state left behind. Most tests push
 * a target, draw and pop, and the order matters: the last pop puts back the earlier bindings and
 * frees objects marked for release, while inner pops only return to the target below. Objects
 * handed to the context with adopt stay in its release list until they are freed at such a pop or
 * when the context closes.
 */
#include "GpuFixture.h"

#include <sstream>

namespace
{
constexpr Rgba red{255, 0, 0, 255};
constexpr Rgba blue{0, 0, 255, 255};
constexpr Rgba green{0, 255, 0, 255};
// 51 is 0.2 × 255, so blend results can be worked out by hand: a half-covering layer leaves about
// 25 of it.
constexpr Rgba grey{51, 51, 51, 255};

// Asks GL itself and not the context's own record, so a target that is on the stack but was never
// bound is noticed.
GLint boundFramebuffer()
{
    GLint value = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &value);
    return value;
}

// GL writes x, y, width and height in that order, so one array comparison covers both the origin
// and the size.
std::array<GLint, 4> viewport()
{
    std::array<GLint, 4> value{};
    glGetIntegerv(GL_VIEWPORT, value.data());
    return value;
}

using GpuLayerTest = GpuFixture;

TEST_F(GpuLayerTest, TheProgramLinksAndFindsEveryUniformInDrawOrder)
{
    const Shader& shader = *context->quad->shader;
    GLint linked = 0;
    glGetProgramiv(shader.program, GL_LINK_STATUS, &linked);
    ASSERT_EQ(linked, GL_TRUE);
    // Index i joins this list to shader.locations, so both must keep the same order.
    const char* names[5] = {"Loc", "ViewportSize", "TextureOffset", "TextureScale", "ExtraAlpha"};
    for (size_t i = 0; i < 5; ++i)
    {
        // Checked apart from the next line, because two answers of -1 would be equal and hide a
        // uniform that the linker dropped.
        EXPECT_GE(shader.locations[i], 0) << names[i];
        EXPECT_EQ(shader.locations[i], glGetUniformLocation(shader.program, names[i])) << names[i];
    }
}

TEST_F(GpuLayerTest, UniformLocationsAreLookedUpOnceAndMissingOnesCachedAsMinusOne)
{
    Shader& shader = *context->quad->shader;
    const GLint alpha = shader.uniformLocation("ExtraAlpha");
    // This first miss is made while the program still exists, so that -1 is stored before the name
    // is taken away.
    EXPECT_EQ(shader.uniformLocation("NoSuchUniform"), -1);
    const GLuint program = shader.program;
    // With the program gone, only the cache can still answer.
    shader.program = 0;
    // A lookup in program 0 could not give a valid location, so a match here comes from the stored
    // value.
    EXPECT_EQ(shader.uniformLocation("ExtraAlpha"), alpha);
    EXPECT_EQ(shader.uniformLocation("NoSuchUniform"), -1);
    // Put back so that TearDown can still delete the program.
    shader.program = program;
}

TEST_F(GpuLayerTest, UploadedTexturesShowTheirFirstRowAtTheTopWhereverTheyArePlaced)
{
    clearWindow(grey);
    auto texture = makeRowsTexture(4, {red, red, blue, blue});
    // Four columns and four rows from (10, 5) cover x 10 to 13 and y 5 to 8, with red in rows 5
    // and 6 and blue in rows 7 and 8.
    texture->setOffset(10, 5);
    KelRenderTarget window = KelRenderTarget::window(windowSize, windowSize);
    context->pushRenderTarget(&window);
    context->quad->draw(*texture);
    context->popRenderTarget();

    EXPECT_EQ(pixelAt(10, 5), red);
    EXPECT_EQ(pixelAt(13, 6), red);
    EXPECT_EQ(pixelAt(10, 7), blue);
    EXPECT_EQ(pixelAt(13, 8), blue);
    // Nothing outside the quad.
    EXPECT_EQ(pixelAt(9, 5), grey);
    // Together with the check before it, this samples one pixel beyond each edge: left 9, right
    // 14, top 4 and bottom 9.
    EXPECT_EQ(pixelAt(14, 5), grey);
    EXPECT_EQ(pixelAt(10, 4), grey);
    EXPECT_EQ(pixelAt(10, 9), grey);
}

TEST_F(GpuLayerTest, ARenderTargetsTextureIsDrawnUprightAndItsOffsetIsItsOrigin)
{
    clearWindow(grey);
    auto target = KelRenderTarget::makeOffscreen(20, 30, 8, 8);
    // Adopted, so the context frees the target and its texture in TearDown.
    context->adopt(target);
    KelRenderTarget window = KelRenderTarget::window(windowSize, windowSize);
    context->pushRenderTarget(&window);
    target->attachNewTexture();
    ASSERT_TRUE(target->texture);
    EXPECT_TRUE(target->texture->flipY);

    context->pushRenderTarget(target.get());
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    // Placed at the target's own offset, so it covers the target's top half.
    auto texture = makeRowsTexture(8, {red, red, red, red});
    // Offsets stay in window coordinates inside a target too: (20, 30) less the target's origin
    // (20, 30) lands on its own (0, 0).
    texture->setOffset(20, 30);
    context->quad->draw(*texture);
    context->popRenderTarget();

    // Drawn after the inner pop, so the window is bound again and the texture is not read while it
    // is also being rendered to.
    context->quad->draw(*target->texture);
    context->popRenderTarget();

    EXPECT_EQ(pixelAt(20, 30), red);
    EXPECT_EQ(pixelAt(27, 33), red);
    // Row 34 is the target's fifth row, the first below the four red ones. Blending is off here,
    // so transparent pixels overwrite the window instead of letting it show through.
    EXPECT_EQ(pixelAt(20, 34), (Rgba{0, 0, 0, 0})); // the cleared lower half replaced the grey
    EXPECT_EQ(pixelAt(19, 30), grey);
}

TEST_F(GpuLayerTest, TheTargetStackBindsTruncatedSizesAndNullEntriesLeaveTheBinding)
{
    // 10.7 tells truncation from rounding: it must become 10, where rounding would give 11.
    auto offscreen = KelRenderTarget::makeOffscreen(0, 0, 10.7f, 20.2f);
    context->adopt(offscreen);
    KelRenderTarget window = KelRenderTarget::window(windowSize, windowSize);

    context->pushRenderTarget(&window);
    offscreen->attachNewTexture();
    EXPECT_EQ(offscreen->texture->width, 10);
    EXPECT_EQ(offscreen->texture->height, 20);
    EXPECT_EQ(boundFramebuffer(), 0) << "attaching keeps the caller's framebuffer";

    context->pushRenderTarget(offscreen.get());
    EXPECT_EQ(boundFramebuffer(), static_cast<GLint>(offscreen->framebufferId));
    EXPECT_EQ(viewport(), (std::array<GLint, 4>{0, 0, 10, 20}));
    // The quad keeps its own copy of the size, which has to follow the GL viewport on every change
    // of target.
    EXPECT_EQ(context->quad->viewportWidth, 10u);
    EXPECT_EQ(context->quad->viewportHeight, 20u);

    // A null entry still takes a place on the stack and needs its own pop, although it changes no
    // binding.
    context->pushRenderTarget(nullptr);
    EXPECT_EQ(boundFramebuffer(), static_cast<GLint>(offscreen->framebufferId));
    context->pushRenderTarget(&window);
    context->popRenderTarget(); // back to the null entry: nothing rebound
    EXPECT_EQ(boundFramebuffer(), 0);
    EXPECT_EQ(viewport(), (std::array<GLint, 4>{0, 0, windowSize, windowSize}));
    context->popRenderTarget(); // the offscreen target again
    EXPECT_EQ(boundFramebuffer(), static_cast<GLint>(offscreen->framebufferId));
    context->popRenderTarget();
    EXPECT_EQ(boundFramebuffer(), 0);
    EXPECT_EQ(viewport(), (std::array<GLint, 4>{0, 0, windowSize, windowSize}));
    context->popRenderTarget();
    EXPECT_TRUE(context->targets.empty());
}

TEST_F(GpuLayerTest, TheLastPopRestoresTheBindingsFromBeforeTheFirstPush)
{
    GLuint vertexArray = 0;
    glGenVertexArrays(1, &vertexArray);
    auto before = std::make_shared<KelTexture>(2, 2);
    // Both bindings are set to something other than 0, so restoring them can be told from merely
    // resetting them.
    glBindVertexArray(vertexArray);
    glBindTexture(GL_TEXTURE_2D, before->textureId);

    KelRenderTarget window = KelRenderTarget::window(windowSize, windowSize);
    context->pushRenderTarget(&window);
    auto drawn = makeSolidTexture(2, 2, red);
    context->quad->draw(*drawn); // binds the program's texture
    // Disturbs the vertex array by hand, so the pop has to restore it whatever the draw left
    // bound.
    glBindVertexArray(0);
    context->popRenderTarget();

    GLint boundArray = 0, boundTexture = 0;
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &boundArray);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &boundTexture);
    EXPECT_EQ(boundArray, static_cast<GLint>(vertexArray));
    EXPECT_EQ(boundTexture, static_cast<GLint>(before->textureId));
    glBindVertexArray(0);
    glDeleteVertexArrays(1, &vertexArray);
    before->release();
}

TEST_F(GpuLayerTest, MarkedObjectsLiveUntilTheFrameEndsAndOnlyTheyAreFreed)
{
    auto kept = std::make_shared<KelTexture>(4, 4);
    auto marked = std::make_shared<KelTexture>(4, 4);
    auto target = KelRenderTarget::makeOffscreen(0, 0, 4, 4);
    context->adopt(kept);
    context->adopt(marked);
    context->adopt(target);
    KelRenderTarget window = KelRenderTarget::window(windowSize, windowSize);
    context->pushRenderTarget(&window);
    target->attachNewTexture();
    // The names are copied now because releasing sets the objects' own ids to 0.
    const GLuint markedName = marked->textureId;
    const GLuint framebuffer = target->framebufferId;
    const GLuint targetTexture = target->texture->textureId;

    marked->requestRelease();
    target->requestRelease();
    context->pushRenderTarget(target.get());
    context->popRenderTarget(); // not the last pop: nothing is freed yet
    EXPECT_TRUE(glIsTexture(markedName));
    context->quad->draw(*marked); // still usable in this frame
    // Counts kept, marked and target. The target's texture is not an entry of its own; it goes
    // when its target goes.
    EXPECT_EQ(context->releaseList.size(), 3u);

    // The stack becomes empty, which ends the frame and frees the two marked objects.
    context->popRenderTarget();
    EXPECT_FALSE(glIsTexture(markedName));
    EXPECT_FALSE(glIsFramebuffer(framebuffer));
    EXPECT_FALSE(glIsTexture(targetTexture));
    EXPECT_TRUE(glIsTexture(kept->textureId));
    ASSERT_EQ(context->releaseList.size(), 1u);
    EXPECT_EQ(context->releaseList[0].get(), kept.get());
    EXPECT_EQ(marked->textureId, 0u);
}

TEST_F(GpuLayerTest, ReleasingTwiceDeletesOnce)
{
    KelTexture first(4, 4);
    first.release();
    EXPECT_EQ(first.textureId, 0u);
    // GL hands the freed name out again; a second delete would hit this texture.
    KelTexture second(4, 4);
    // The first release left the id at 0, so this one has no name to delete.
    first.release();
    EXPECT_TRUE(glIsTexture(second.textureId));

    auto target = KelRenderTarget::makeOffscreen(0, 0, 4, 4);
    target->attachNewTexture();
    target->release();
    EXPECT_EQ(target->framebufferId, 0u);
    EXPECT_FALSE(target->texture);
    GLuint reused = 0;
    glGenFramebuffers(1, &reused);
    // A generated name becomes a framebuffer object only once it is bound; without this,
    // glIsFramebuffer would be false in any case.
    glBindFramebuffer(GL_FRAMEBUFFER, reused);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    target->release();
    EXPECT_TRUE(glIsFramebuffer(reused));
    glDeleteFramebuffers(1, &reused);
    second.release();
}

TEST_F(GpuLayerTest, TheWindowTargetIsNeitherOwnedNorDeleted)
{
    KelRenderTarget window = KelRenderTarget::window(windowSize, windowSize);
    // Framebuffer 0 belongs to the window, so attaching leaves it without a texture.
    window.attachNewTexture();
    EXPECT_FALSE(window.texture);
    window.release();
    EXPECT_EQ(window.framebufferId, 0u);
}

TEST_F(GpuLayerTest, ClosingTheContextFreesEveryObjectFlaggedOrNot)
{
    auto texture = std::make_shared<KelTexture>(4, 4);
    auto target = KelRenderTarget::makeOffscreen(0, 0, 4, 4);
    target->attachNewTexture();
    context->adopt(texture);
    context->adopt(target);
    const GLuint name = texture->textureId;
    const GLuint framebuffer = target->framebufferId;
    const GLuint vertexArray = context->quad->vertexArray;
    const GLuint program = context->quad->shader->program;

    // TearDown calls this again, so it must also cope with a context that is already empty.
    context->releaseGLObjects();
    EXPECT_TRUE(context->releaseList.empty());
    EXPECT_FALSE(glIsTexture(name));
    EXPECT_FALSE(glIsFramebuffer(framebuffer));
    EXPECT_FALSE(glIsVertexArray(vertexArray));
    // GL keeps a deleted program alive while it is in use, so false also shows that it was not
    // left current.
    EXPECT_FALSE(glIsProgram(program)) << "a program kept would outlive its context";
    EXPECT_EQ(context->quad->vertexArray, 0u);
    EXPECT_EQ(context->quad->vertexBuffer, 0u);
    EXPECT_EQ(context->quad->indexBuffer, 0u);
    EXPECT_EQ(context->quad->shader->program, 0u);
}

// Premultiplied source-over: result = source + destination × (1 − source alpha),
// with the texture's extra alpha scaling every channel of the source.
struct BlendCase
{
    const char* name;
    Rgba source;
    // 0.5 turns a source of (128, 0, 0, 128) into about (64, 0, 0, 64) before it is blended.
    float extraAlpha;
    Rgba expected;
};

TEST_F(GpuLayerTest, TranslucentTexturesBlendPremultipliedOverWhatIsThere)
{
    // Half red over grey gives red 128 + 51 × 127/255, about 153, and green 0 + 25. At half alpha
    // it is 64 + 51 × 191/255, about 102, and green 38. The glow has alpha 0, so nothing is taken
    // from the grey and 60 + 51 gives 111.
    const BlendCase cases[] = {
        {"opaque covers", {10, 200, 30, 255}, 1.0f, {10, 200, 30, 255}},
        {"half red over grey", {128, 0, 0, 128}, 1.0f, {153, 25, 25, 255}},
        {"half red at half alpha", {128, 0, 0, 128}, 0.5f, {102, 38, 38, 255}},
        {"transparent leaves grey", {0, 0, 0, 0}, 1.0f, grey},
        {"opaque at alpha 0 leaves grey", {255, 255, 255, 255}, 0.0f, grey},
        {"additive-looking glow", {60, 60, 60, 0}, 1.0f, {111, 111, 111, 255}},
    };
    KelRenderTarget window = KelRenderTarget::window(windowSize, windowSize);
    glEnable(GL_BLEND);
    // The source factor is one because the colours are already multiplied by their alpha; using
    // the alpha again would darken them.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    for (const BlendCase& c : cases)
    {
        // Each case starts from plain grey, so results do not build up. Clearing is not affected
        // by blending.
        clearWindow(grey);
        auto texture = makeSolidTexture(4, 4, c.source);
        texture->alpha = c.extraAlpha;
        texture->setOffset(2, 2);
        context->pushRenderTarget(&window);
        context->quad->draw(*texture);
        context->popRenderTarget();
        // One step of tolerance allows for rounding when GL turns the blended value back into a
        // byte.
        EXPECT_TRUE(near(pixelAt(3, 3), c.expected, 1)) << c.name;
        texture->release();
    }
    glDisable(GL_BLEND);
}
} // namespace
