/*
 * Turns a snapshot of the layer tree into pixels in three passes: geometry goes into the
 * Scaffolds, each layer's picture is brought up to date, then the pictures are drawn parent first.
 * renderLayer decides between repainting a layer, merely moving its texture and leaving it alone,
 * by comparing the new values with the ones it stored last time. Whatever changes a picture or its
 * place sets needsComposite, which the compositing pass reads to reuse offscreen targets and then
 * clears. The Scaffolds hold weak references to their GL objects; the context adopts each new one
 * and keeps it alive. compositeLayerFrame wraps the passes in the window target and contains
 * exceptions.
 */
#include "KelLayerCompositor.h"

#include "DroppedErrors.h"
#include "core/SkCanvas.h"
#include "core/SkImageInfo.h"

#include <algorithm>
#include <cmath>
#include <optional>

using namespace juce::gl;
using Scaffold = KelSkiaComponent::Scaffold;

namespace
{
// The raster surface's limit on a side (Cairo's).
constexpr float maxTextureSide = 32767.0f;
// A layer wider or higher than this (in device pixels) keeps only the part its
// clip shows: a long list's container spans thousands of rows, and its picture
// would otherwise outgrow memory and the surface limit.
constexpr float largeLayerSide = 4096.0f;

// The part of the layer, in its own units, that its texture holds: all of
// it, or for a large layer the whole units its clip covers.
juce::Rectangle<int> textureRegion(const Scaffold& s, float scale)
{
    const int w = s.bounds.getWidth(), h = s.bounds.getHeight();
    // A scale that is not a number fails both comparisons and yields the whole layer;
    // renderLayer's size check then turns it away.
    if (!(static_cast<float>(w) * scale > largeLayerSide || static_cast<float>(h) * scale > largeLayerSide))
        return {0, 0, w, h};
    // Rounding outwards keeps partly shown units. A layer 300 by 10000 at scale 2, with a clip
    // from y 1200.5 and 600 high, keeps rows 1200 to 1801: a region 601 high.
    const float left = std::max(0.0f, std::floor(s.clip[0])), top = std::max(0.0f, std::floor(s.clip[1]));
    const float right = std::min(static_cast<float>(w), std::ceil(s.clip[0] + s.clip[2]));
    const float bottom = std::min(static_cast<float>(h), std::ceil(s.clip[1] + s.clip[3]));
    // An empty region reads as zero size in renderLayer, which then gives up the layer's texture
    // and target.
    if (!(right > left && bottom > top))
        return {};
    return {static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
            static_cast<int>(bottom - top)};
}

// Step 3 of a layer's render: a translucent or offscreen-flagged layer is
// composited through a render target of its own; an opaque one needs none.
void followOpacity(Scaffold& s, KelGPUContext& context, const std::shared_ptr<KelTexture>& texture,
                   std::shared_ptr<KelRenderTarget>& target)
{
    s.needsComposite = true;
    // Remembering the alpha keeps this step from running again until the alpha changes or a new
    // texture is made.
    s.lastAlpha = s.alpha;
    // The layer and its children are first drawn together at full strength, and the alpha is
    // applied once to the result, so overlapping children do not show through one another.
    if (s.alpha < 1.0f || s.offscreen)
    {
        if (!target && texture)
        {
            // The target takes the texture's place and pixel size, so it covers the same part of
            // the window.
            target = KelRenderTarget::makeOffscreen(texture->offsetX, texture->offsetY,
                                                    static_cast<float>(texture->width),
                                                    static_cast<float>(texture->height));
            s.renderTarget = target;
            target->attachNewTexture();
            context.adopt(target);
        }
    }
    else if (target)
    {
        // The GL object is only marked here. Clearing the caller's pointer as well makes the rest
        // of this render treat the layer as opaque.
        target->requestRelease();
        s.renderTarget.reset();
        target.reset();
    }
}

// Texture and target move together: the target captures the area at its own offset and is drawn
// back there, so a lone move would shift the picture against it.
void placeLayer(const std::shared_ptr<KelTexture>& texture, const std::shared_ptr<KelRenderTarget>& target,
                float x, float y)
{
    if (texture)
        texture->setOffset(x, y);
    if (target)
        target->setOffset(x, y);
}
} // namespace

void renderLayerTree(Scaffold& scaffold, KelGPUContext* context)
{
    if (context == nullptr)
        return;
    renderLayer(scaffold, *context);
    for (const auto& child : scaffold.children)
        if (child.scaffold)
            renderLayerTree(*child.scaffold, context);
}

// Works in a fixed order: size and scale first, since they may replace the texture and surface,
// then opacity, which needs the texture's final size, and last the choice between repainting and
// moving.
void renderLayer(Scaffold& s, KelGPUContext& context)
{
    const float scale = context.renderScale * context.uiScale;
    const juce::Rectangle<int> region = textureRegion(s, scale);
    const int32_t w = region.getWidth();
    const int32_t h = region.getHeight();
    auto texture = s.texture.lock();
    auto target = s.renderTarget.lock();
    bool surfaceIsNew = false;
    bool opacityStep = s.alpha != s.lastAlpha;

    if (!texture || w != s.lastSize[0] || h != s.lastSize[1] || scale != s.lastScale)
    {
        s.needsComposite = true;
        // For a large layer this is the size of the kept region, so scrolling by whole units at an
        // unchanged region size reuses the texture.
        s.lastSize[0] = w;
        s.lastSize[1] = h;
        s.lastScale = scale;
        // The new surface has no picture yet; the flag makes the same call paint it further down.
        // With an empty region it stays set until the layer has an area again.
        s.dirty.store(true);
        if (w <= 0 || h <= 0)
        {
            s.surface.reset();
            if (texture)
                texture->requestRelease();
            if (target)
                target->requestRelease();
            s.texture.reset();
            s.renderTarget.reset();
            return;
        }
        // One spare pixel each way holds the sub-pixel offset of the picture.
        const float scaledWidth = std::ceil(static_cast<float>(w) * scale + 1.0f);
        const float scaledHeight = std::ceil(static_cast<float>(h) * scale + 1.0f);
        if (!(scaledWidth <= maxTextureSide && scaledHeight <= maxTextureSide))
        {
            // Too large for a raster surface, or a scale that is no number: nothing to draw.
            s.surface.reset();
            s.pixels.freeArray();
            return;
        }
        // A region of 100 by 50 at scale 1.25 gives 126 by ceil(63.5) = 64 pixels.
        const auto textureWidth = static_cast<int32_t>(scaledWidth);
        const auto textureHeight = static_cast<int32_t>(scaledHeight);
        auto fresh = std::make_shared<KelTexture>(textureWidth, textureHeight);
        if (texture)
            texture->requestRelease();
        texture = fresh;
        s.texture = fresh;
        // The Scaffold's own reference is weak, so the texture would die with this call if the
        // context did not adopt it.
        context.adopt(fresh);
        // An existing target is resized and given a new texture instead of being replaced, so the
        // opacity step need not run for it.
        if (target)
        {
            target->width = static_cast<float>(textureWidth);
            target->height = static_cast<float>(textureHeight);
            target->attachNewTexture();
        }
        // The surface draws straight into the pixel array without owning it, so it must go before
        // the array is reallocated.
        s.surface.reset();
        // The side limit keeps the unsigned product in range: 32767 * 32767 * 4 = 4294705156, just
        // below 2^32.
        s.pixels.allocateArray(static_cast<unsigned>(textureWidth) * static_cast<unsigned>(textureHeight) * 4u);
        const auto info = SkImageInfo::Make(textureWidth, textureHeight, kRGBA_8888_SkColorType, kPremul_SkAlphaType);
        s.surface = SkSurface::MakeRasterDirect(info, s.pixels.data(), static_cast<size_t>(textureWidth) * 4u);
        if (!s.surface || s.surface->getCanvas() == nullptr)
            return;
        surfaceIsNew = true;
        // With no target yet, a translucent layer needs the opacity step even if its alpha is
        // unchanged, because the step requires a texture to take its size from.
        opacityStep = !target || opacityStep;
    }
    if (opacityStep)
        followOpacity(s, context, texture, target);

    // Leaving before the dirty flag is taken keeps the pending repaint for a later frame.
    if (!s.surface || s.surface->getCanvas() == nullptr)
        return;
    SkCanvas& canvas = *s.surface->getCanvas();
    // The flag is taken before painting, in one atomic step: a change marked while the painter
    // runs sets it again and is drawn next frame.
    const bool wasDirty = s.dirty.exchange(false);

    const juce::Rectangle<float> clip(s.clip[0], s.clip[1], s.clip[2], s.clip[3]);
    // An unset clip counts as changed, so a layer's first pass repaints and gives subpixelOffset a
    // value before the moving branch reads it.
    const bool clipChanged = !s.lastClip.isValid() || s.lastClip.get() != clip;
    s.lastClip = clip;

    // The position takes renderScale alone, the region's corner the full scale. With renderScale 2
    // and uiScale 1.5, y -1000 and region row 1200 give -2000 + 3600 = 1600.
    const juce::Point<float> p(s.position[0] * context.renderScale + static_cast<float>(region.getX()) * scale,
                               s.position[1] * context.renderScale + static_cast<float>(region.getY()) * scale);
    if (!s.lastPosition.isValid() || s.lastPosition.get() != p)
    {
        // Stored before the branch because repaintLayer reads its position from here.
        s.lastPosition = p;
        if (wasDirty || clipChanged)
            repaintLayer(s, canvas, surfaceIsNew);
        else
        {
            // Moving alone shifts the texture; the picture is re-rasterised once still.
            s.needsComposite = true;
            // The picture already contains its old fraction, which must not count twice. Painted
            // at 20.5 it holds 0.5; moved to 23.25 the texture goes to 22.75.
            const auto moved = p - s.subpixelOffset.get();
            placeLayer(texture, target, moved.x, moved.y);
            s.stillFrames = 1;
        }
    }
    else if (wasDirty || clipChanged)
        repaintLayer(s, canvas, surfaceIsNew);
    else if (s.stillFrames > 0)
    {
        // A move sets the count to 1, two still frames raise it to 3, and the third repaints,
        // which sets it back to 0.
        if (s.stillFrames >= 3)
            repaintLayer(s, canvas, false);
        else
            ++s.stillFrames;
    }

    // Set on each pass because the target may have received a new texture above.
    if (target && target->texture)
        target->texture->alpha = s.lastAlpha;
}

void repaintLayer(Scaffold& s, SkCanvas& canvas, bool surfaceIsNew)
{
    s.needsComposite = true;
    const juce::Point<float> p = s.lastPosition.get();
    // The whole part places the texture and the fraction goes into the picture: 20.5 splits into
    // 20 and 0.5. Truncation is towards zero, so -3.25 splits into -3 and -0.25.
    const juce::Point<float> whole(std::trunc(p.x), std::trunc(p.y));
    const juce::Point<float> fraction = p - whole;
    // A large layer's region moves with its clip: its matrix is set at every repaint.
    const juce::Rectangle<int> region = textureRegion(s, s.lastScale);
    const bool large = region != juce::Rectangle<int>(0, 0, s.bounds.getWidth(), s.bounds.getHeight());
    if (!s.subpixelOffset.isValid() || s.subpixelOffset.get() != fraction || surfaceIsNew || large)
    {
        s.subpixelOffset = fraction;
        // The last call applies to a point first: at scale 2, region row 1200 and fraction 0.5,
        // layer row 1210 lands on (1210 - 1200) * 2 + 0.5 = 20.5. The matrix is set before the
        // save below, so it outlives the restore and serves later repaints.
        canvas.resetMatrix();
        canvas.translate(fraction.x, fraction.y);
        canvas.scale(s.lastScale, s.lastScale);
        canvas.translate(-static_cast<float>(region.getX()), -static_cast<float>(region.getY()));
    }
    s.stillFrames = 0;

    const juce::Rectangle<float> clip = s.lastClip.get();
    const int saveCount = canvas.save();
    // Clearing comes before clipping so that what the old picture left outside the new clip goes
    // too. kSrc overwrites; blending transparent over it would change nothing.
    canvas.drawColor(SK_ColorTRANSPARENT, SkBlendMode::kSrc);
    canvas.clipRect(SkRect::MakeXYWH(clip.getX(), clip.getY(), clip.getWidth(), clip.getHeight()),
                    SkClipOp::kIntersect, true);
    try
    {
        // One load serves both the test and the call, so a swap of the painter in between cannot
        // matter. Without a painter the layer stays cleared.
        if (const auto painter = s.painter.load())
            painter->paint(&canvas);
    }
    catch (...)
    {
        DroppedErrors::recordCurrentException("layer painting");
        // A failing painter costs its own picture, not the frame.
        canvas.restoreToCount(saveCount);
        // The restore has dropped the clip and whatever saves the painter left open, so this
        // clears the whole surface.
        canvas.drawColor(SK_ColorTRANSPARENT, SkBlendMode::kSrc);
    }
    // After a failed painter the canvas is already at this count and the call does nothing.
    canvas.restoreToCount(saveCount);

    const auto texture = s.texture.lock();
    const auto target = s.renderTarget.lock();
    if (texture)
        texture->upload(s.pixels.data(), whole.x, whole.y);
    if (target)
        target->setOffset(whole.x, whole.y);
}

// Must be asked before the subtree is composited, since that clears the flags it reads.
bool subtreeNeedsComposite(const Scaffold& s)
{
    if (s.needsComposite)
        return true;
    for (const auto& child : s.children)
        if (child.scaffold && subtreeNeedsComposite(*child.scaffold))
            return true;
    return false;
}

// The count advances only when renderLayer runs, so a settling layer needs further frames to reach
// its final picture.
bool subtreeSettling(const Scaffold& s)
{
    if (s.stillFrames > 0)
        return true;
    for (const auto& child : s.children)
        if (child.scaffold && subtreeSettling(*child.scaffold))
            return true;
    return false;
}

namespace
{
void compositeLayerAndChildren(Scaffold& s, KelGPUContext& context, const std::shared_ptr<KelTexture>& texture)
{
    // A layer without a painter is only ever cleared, so its quad would change
    // no pixel; on a software rasteriser the window's large containers made
    // most of each frame's fill.
    if (texture && s.painter.load() != nullptr)
        context.quad->draw(*texture);
    // Cleared after the draw, so an exception there leaves the layer marked for the next frame.
    s.needsComposite = false;
    for (const auto& child : s.children)
        if (child.scaffold)
            compositeLayerTree(*child.scaffold, context);
}
} // namespace

void compositeLayerTree(Scaffold& s, KelGPUContext& context)
{
    const auto texture = s.texture.lock();
    const auto target = s.renderTarget.lock();
    if (!target)
    {
        compositeLayerAndChildren(s, context, texture);
        return;
    }
    // An unchanged translucent subtree costs one quad: its target is kept.
    if (subtreeNeedsComposite(s))
    {
        // While pushed, the target receives the layer and its subtree; it starts transparent so
        // that uncovered pixels let the background through. The pop must precede the final quad,
        // which belongs to the outer target.
        context.pushRenderTarget(target.get());
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        compositeLayerAndChildren(s, context, texture);
        context.popRenderTarget();
    }
    if (target->texture)
        context.quad->draw(*target->texture);
}

void drawLayerSnapshot(const KelLayerSnapshot& snapshot, KelGPUContext& context)
{
    // Layer textures hold premultiplied colour.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    const auto nodes = copyLayerNodes(snapshot.nodes);
    // Geometry goes first because rendering walks the Scaffolds' child lists, which this step
    // fills.
    for (const auto& node : nodes)
        if (node.scaffold)
            KelLayerNode::updateFrom(*node.scaffold, node);
    for (const auto& node : nodes)
        if (node.scaffold)
            renderLayerTree(*node.scaffold, &context);
    // Follows rendering, which sets the needsComposite flags that decide whether an offscreen
    // target is redrawn.
    for (const auto& node : nodes)
        if (node.scaffold)
            compositeLayerTree(*node.scaffold, context);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

bool compositeLayerFrame(KelGPUContext& context, const KelLayerSnapshot* snapshot, int viewportWidth,
                         int viewportHeight) noexcept
{
    // Default parts have no retained frame and hooks that do nothing, so the window is cleared and
    // the layers are drawn straight into it.
    return compositeLayerFrame(context, snapshot, viewportWidth, viewportHeight, WindowFrameParts{});
}

namespace
{
void drawLayersOverHooks(const KelLayerSnapshot& snapshot, KelGPUContext& context, const WindowFrameParts& parts)
{
    parts.beforeLayers();
    {
        // The inner scope ends the recording before the caller presents the retained frame, and
        // also when a layer or hook throws.
        std::optional<ScopedWindowQuadRecording> recording;
        if (parts.retained != nullptr)
            recording.emplace(parts.retained->beginFrame());
        parts.underLayers();
        // Enabled after the hooks, so the layers blend whatever state those left.
        glEnable(GL_BLEND);
        drawLayerSnapshot(snapshot, context);
    }
}
} // namespace

bool compositeLayerFrame(KelGPUContext& context, const KelLayerSnapshot* snapshot, int viewportWidth,
                         int viewportHeight, const WindowFrameParts& parts) noexcept
{
    // Taken before the window target is pushed, so the handler can drop exactly what this frame
    // added. The window object lives outside the try block because the stack still points to it
    // during that unwinding.
    const size_t stackDepth = context.targets.size();
    KelRenderTarget window = KelRenderTarget::window(static_cast<float>(viewportWidth),
                                                     static_cast<float>(viewportHeight));
    try
    {
        context.pushRenderTarget(&window);
        // A retained image covers the whole window: clearing it first would change no pixel.
        if (parts.retained == nullptr || snapshot == nullptr)
        {
            // Also reached without a snapshot, which leaves a plain grey window.
            glEnable(GL_MULTISAMPLE);
            glClearColor(0.2f, 0.2f, 0.2f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        }
        if (snapshot != nullptr)
        {
            drawLayersOverHooks(*snapshot, context, parts);
            if (parts.retained != nullptr)
                parts.retained->present(context, viewportWidth, viewportHeight, parts.baseChanged, parts.drawBase);
        }
        context.popRenderTarget();
        return true;
    }
    catch (...)
    {
        DroppedErrors::recordCurrentException("layer frame");
        glDisable(GL_SCISSOR_TEST);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        // An exception inside one offscreen target leaves that target and the window on the stack,
        // so two pops bring it back to the starting depth.
        while (context.targets.size() > stackDepth)
            context.popRenderTarget();
        return false;
    }
}
