// The display scene's GPU side: the compositor and Skia contexts, each
// element's canvas on a texture of whole device pixels, the redraw within a
// per-element time budget and the compositing of the element textures as
// quads into the editor's render target.

#include "GLStateGuard.h"

#include "DroppedErrors.h"
#include "KelSketchAbstract.h"
#include "MRVBackend.h"
#include "SingleQuadRender.h"
#include "gpu/GrBackendSurface.h"

#include <chrono>
#include <cmath>
#include <new>

using namespace juce::gl;

namespace
{
constexpr size_t skiaCacheLimit = size_t(64) << 20;
constexpr float drawBudgetMs = 4.1666665f; // a quarter of a 60 Hz frame
} // namespace

// Must have run before prepareCanvas, which reads gpuContext without a null test. The compositor
// is made on the first call and kept until releaseGPUResources; the Skia context is made in GPU
// mode only.
void KelSketchAbstract::prepareContexts(float scale)
{
    // Element textures are sized in device pixels, so a new scale makes the ones held the wrong
    // size.
    if (scale != layerScale)
    {
        for (const auto& element : elements)
            element->releaseSurfaces();
        layerScale = scale;
    }
    if (!gpuContext)
        gpuContext = std::make_unique<KelGPUContext>();
    gpuContext->renderScale = layerScale;
    // prepareCanvas sizes and places its textures by this same product, so the two have to change
    // together.
    gpuContext->quad->scale = gpuContext->renderScale * gpuContext->uiScale;
    if (useGPU && !grContext)
    {
        // MakeGL can return null; grContext then stays empty and the next call tries again. The
        // min can only lower Skia's own cache limit, to 64 MiB at most.
        grContext = GrDirectContext::MakeGL();
        if (grContext)
            grContext->setResourceCacheLimit(std::min(grContext->getResourceCacheLimit(), skiaCacheLimit));
    }
}

// Gives the element a new texture and surface that cover its rectangle in device pixels. A record
// already there is reused in the mode it was made with.
void KelSketchAbstract::prepareCanvas(MRVSketch& element)
{
    if (!element.canvas)
        element.canvas = std::make_shared<SkiaCanvasWithBackingTexture>(useGPU);
    SkiaCanvasWithBackingTexture& record = *element.canvas;
    const DisplayElementSpec& row = displayElementSpecs.at(element.id);
    // In GPU mode release() also drops the context reference, so the context has to be assigned
    // after it.
    record.release();
    if (useGPU)
        record.context = grContext;

    const float s = gpuContext->renderScale * gpuContext->uiScale;
    const float x = row.x * s, y = row.y * s, w = row.width * s, h = row.height * s;
    // The texture starts on a whole pixel and the fraction moves inside it. With x = 10.5 and w =
    // 20 the origin is 10, the width 20.5 and the texture 21 pixels wide, so the right edge at
    // 30.5 still fits.
    const float fractionX = x - std::floor(x), fractionY = y - std::floor(y);
    record.originX = std::floor(x);
    record.originY = std::floor(y);
    record.width = w + fractionX;
    record.height = h + fractionY;
    const auto textureWidth = int32_t(std::ceil(record.width));
    const auto textureHeight = int32_t(std::ceil(record.height));
    record.texture = std::make_shared<KelTexture>(textureWidth, textureHeight);
    record.texture->setOffset(record.originX, record.originY);

    if (useGPU)
    {
        const GrGLTextureInfo info{GL_TEXTURE_2D, record.texture->textureId, GL_RGBA8};
        const GrBackendTexture backend(textureWidth, textureHeight, GrMipmapped::kNo, info);
        record.surface = SkSurface::MakeFromBackendTexture(grContext.get(), backend, kTopLeft_GrSurfaceOrigin, 1,
                                                           kRGBA_8888_SkColorType, nullptr, nullptr);
    }
    else
    {
        // An allocation that fails leaves the element out instead of ending the frame.
        try
        {
            // Four bytes a pixel, matching the row stride given to Skia below. The surface draws
            // straight into this memory without owning it, so the pixels must outlive the surface.
            record.pixels = MRVArray<char>(size_t(textureWidth) * size_t(textureHeight) * 4, true);
        }
        catch (const std::bad_alloc&)
        {
            // compositeLayers passes over an element for as long as its id is in this set.
            failedElements.insert(element.id);
            record.release();
            return;
        }
        if (!record.pixels.empty())
            record.surface = SkSurface::MakeRasterDirect(
                SkImageInfo::Make(textureWidth, textureHeight, kRGBA_8888_SkColorType, kPremul_SkAlphaType),
                record.pixels.data(), size_t(textureWidth) * 4);
    }
    SkCanvas* canvas = record.surface ? record.surface->getCanvas() : nullptr;
    if (canvas != nullptr && (useGPU || !record.pixels.empty()))
    {
        // The element draws in its own layout units from its rectangle's corner.
        canvas->translate(fractionX, fractionY);
        canvas->scale(s, s);
    }
    // Nothing of the element is in the new texture yet, so the next drawing has to cover all of
    // it.
    element.redrawAll = true;
}

// Draws the elements in drawList order and redraws the marked ones just before their quad. Both
// order limits are inclusive, and a null target means the framebuffer and viewport in force on
// entry.
void KelSketchAbstract::compositeLayers(KelRenderTarget* target, int minimumOrder, int maximumOrder)
{
    if (!gpuContext)
        return;
    GLStateGuard framebufferGuard({GL_DRAW_FRAMEBUFFER_BINDING});
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    KelRenderTarget window = KelRenderTarget::window(float(viewport[2]), float(viewport[3]));
    const bool toWindow = target == nullptr;
    gpuContext->pushRenderTarget(toWindow ? &window : target);
    // A pushed target can bring its own viewport, so it is read again; these values are put back
    // after each redraw.
    if (!toWindow)
        glGetIntegerv(GL_VIEWPORT, viewport);

    for (const auto& element : drawList)
    {
        if (failedElements.count(element->id) != 0 || element->drawOrder < minimumOrder
            || element->drawOrder > maximumOrder || !element->canvas)
            continue;
        SkiaCanvasWithBackingTexture& record = *element->canvas;
        // One dirty layer is enough to redraw; an element with no mark goes straight to its quad
        // with the texture it has.
        bool redraw = element->redrawAll || element->recomposite;
        for (const auto& layer : element->layers)
            redraw = redraw || layer.dirty != 0;

        if (redraw)
        {
            GLStateGuard drawGuard({GL_DRAW_FRAMEBUFFER_BINDING, GL_TEXTURE_BINDING_2D, GL_VERTEX_ARRAY_BINDING});
            // Both modes: a throwing element is left out and the frame goes on.
            try
            {
                drawLayer(record, *element, fullRedraw);
            }
            catch (...)
            {
                DroppedErrors::recordCurrentException("display element drawing");
                failedElements.insert(element->id);
            }
            // Skia leaves its own viewport and blend state behind, which the quad below would
            // otherwise inherit.
            glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
            glEnable(GL_BLEND);
            glBlendEquation(GL_FUNC_ADD);
            glBlendColor(0, 0, 0, 0);
        }
        // Asked a second time because the drawing just above may have added this element.
        if (failedElements.count(element->id) != 0)
            continue;

        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA); // source-over for premultiplied alpha
        // A redraw skipped for being over budget also gets here, so the element's last picture
        // stays in the frame.
        if (record.isUsable())
            gpuContext->quad->draw(*record.texture);
    }
    gpuContext->popRenderTarget();
}

void KelSketchAbstract::drawLayer(SkiaCanvasWithBackingTexture& record, MRVSketch& element, bool redrawEverything)
{
    if (!record.isUsable())
        return;
    const float k = element.drawTimeCoefficient;
    // With a coefficient of 0.9, an average of 6 ms falls to 5.4, 4.86, 4.37 and 3.94: four calls
    // are skipped and the fifth draws.
    if (!(element.drawTimeMs < drawBudgetMs))
    {
        // Over budget: skipped while the average decays; the element stays marked.
        element.drawTimeMs *= k;
        return;
    }
    SkCanvas* canvas = record.surface->getCanvas();
    canvas->clear(SK_ColorTRANSPARENT);
    const auto start = std::chrono::steady_clock::now();
    // The compositor has changed GL state since Skia last drew, so Skia must drop what it
    // remembers of it.
    if (record.useGPU && record.context)
        record.context->resetContext();
    // The save and the restore at the end keep the translation and scale set by prepareCanvas
    // intact for the next redraw.
    canvas->save();
    element.drawLayers(canvas, redrawEverything);
    canvas->flush();
    if (!record.useGPU)
        record.texture->upload(record.pixels.data(), record.originX, record.originY);
    const float t = std::chrono::duration<float, std::milli>(std::chrono::steady_clock::now() - start).count();
    // Moving average of the draw time: an average of 2 ms, a new time of 6 ms and a coefficient of
    // 0.75 give 3 ms.
    element.drawTimeMs = (element.drawTimeMs - t) * k + t;
    // Reached only when nothing above threw, so a failed drawing leaves both marks set.
    element.redrawAll = false;
    element.recomposite = false;
    canvas->restore();
}

// Surfaces and textures go first, while the contexts they were made with still exist. Afterwards
// prepareContexts builds both contexts anew.
void KelSketchAbstract::releaseGPUResources()
{
    for (const auto& element : elements)
        element->releaseSurfaces();
    if (gpuContext)
        gpuContext->releaseGLObjects();
    gpuContext.reset();
    grContext.reset();
}
