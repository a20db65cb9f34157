/*
 * Keeps an element's picture in off-screen layers and lays them over its canvas. setLayerContent
 * stores drawing code and marks the layer, wantsFrame reports the mark, and drawLayers redraws
 * marked layers into their own surfaces before compositing the visible ones. Dimming acts only
 * while compositing, so a change of it raises recomposite and redraws no layer. drawLayers reads
 * redrawAll but leaves both it and recomposite set. Handlers such as mouseEvent and reset do
 * nothing here and exist to be overridden.
 */
#include "MRVSketch.h"

#include "core/SkBlendMode.h"
#include "core/SkColor.h"
#include "core/SkImageInfo.h"
#include "gpu/GrDirectContext.h"
#include "gpu/GrTypes.h"

#include <algorithm>

MRVSketch::SkiaDrawLayer::SkiaDrawLayer()
{
    // Paint and sampling are read through this at each call, so later changes to the layer's
    // fields take effect without replacing the function.
    compositeWith = [this](SkCanvas* canvas, CanvasDrawFunction& draw) {
        draw(canvas, usePaint ? &paint : nullptr, sampling);
    };
    drawSurface = [this](SkCanvas* canvas, SkPaint* layerPaint, SkSamplingOptions layerSampling) {
        if (!surface)
            return;
        const int saveCount = canvas->getSaveCount();
        canvas->save();
        // The surface already holds device pixels drawn under the target's matrix; without the
        // reset a 2x scale would be applied twice, giving 4x.
        canvas->resetMatrix();
        surface->draw(canvas, 0, 0, layerSampling, layerPaint);
        canvas->restoreToCount(saveCount);
    };
}

void MRVSketch::SkiaDrawLayer::ensureSurface(SkCanvas& target)
{
    // An existing surface is kept whatever the target's size or matrix is now, so a resize takes
    // effect only after releaseSurfaces.
    if (surface)
        return;
    const SkISize size = target.getBaseLayerSize();
    GrRecordingContext* gpu = target.recordingContext();
    if (renderMode != 2 && gpu != nullptr)
    {
        const auto info = SkImageInfo::Make(size.width(), size.height(), kBGRA_8888_SkColorType, kPremul_SkAlphaType);
        surface = SkSurface::MakeRenderTarget(gpu, SkBudgeted::kNo, info, 4, kBottomLeft_GrSurfaceOrigin, nullptr);
        // If no surface with 4 samples can be made, one without multisampling is tried.
        if (!surface)
            surface = SkSurface::MakeRenderTarget(gpu, SkBudgeted::kNo, info, 0, kBottomLeft_GrSurfaceOrigin, nullptr);
    }
    else
    {
        const auto info = SkImageInfo::Make(size.width(), size.height(), kRGBA_8888_SkColorType, kPremul_SkAlphaType);
        const unsigned bytes = unsigned(std::max(size.width(), 0)) * unsigned(std::max(size.height(), 0)) * 4u;
        pixels = MRVArray<char>(bytes, false);
        // The raster surface draws straight into pixels without owning it, so the array must
        // outlive the surface. A width of 200 gives rows of 800 bytes.
        surface = SkSurface::MakeRasterDirect(info, pixels.data(), size_t(std::max(size.width(), 0)) * 4);
    }
    if (surface && surface->getCanvas())
    {
        SkCanvas* canvas = surface->getCanvas();
        canvas->setMatrix(target.getLocalToDeviceAs3x3());
        canvas->drawColor(SK_ColorTRANSPARENT, SkBlendMode::kSrc);
    }
}

bool MRVSketch::liesInSidebar(const DisplayElementSpec& row)
{
    return row.x >= sidebarBounds.x && row.x + row.width <= sidebarBounds.x + sidebarBounds.width &&
           row.y >= sidebarBounds.y && row.y + row.height <= sidebarBounds.y + sidebarBounds.height;
}

// spec must be set before inSidebar, which reads through it; the members' declaration order
// ensures that.
MRVSketch::MRVSketch(int elementId)
    : id(elementId), spec(&getDisplayElement(elementId)), inSidebar(liesInSidebar(*spec))
{
}

MRVSketch::~MRVSketch() = default;

void MRVSketch::advance(float) {}

// Dirty marks stay as they are, so a layer that was up to date gets a new surface only after it is
// marked again or redrawAll is set.
void MRVSketch::releaseSurfaces()
{
    if (canvas)
        canvas->release();
    for (SkiaDrawLayer& layer : layers)
        layer.surface.reset();
}

FocusOutline MRVSketch::getFocusOutline() { return {}; }

bool MRVSketch::mouseEvent(int, const SketchMouseEvent&, std::vector<ParameterChange>&) { return false; }

void MRVSketch::arrowKeyTargets(const SketchKey&, std::vector<int32_t>&) {}

std::pair<int32_t, bool> MRVSketch::getParameterBinding() { return {spec->bindingParameter, spec->hasBinding}; }

std::optional<int> MRVSketch::getMouseCursor() { return std::nullopt; }

void MRVSketch::drawLayers(SkCanvas* target, bool)
{
    if (target == nullptr)
        return;
    for (SkiaDrawLayer& layer : layers)
    {
        if (!layer.content)
            continue;
        // redrawAll overrides both tests, so even a meter layer is redrawn then while metering is
        // off.
        if (!redrawAll && (layer.dirty == 0 || layerSkippedForMetering(layer)))
            continue;
        layer.ensureSurface(*target);
        SkCanvas* canvas = layer.surface ? layer.surface->getCanvas() : nullptr;
        // Without a surface the layer stays dirty and is tried again at the next call.
        if (canvas == nullptr)
            continue;
        canvas->drawColor(SK_ColorTRANSPARENT, SkBlendMode::kSrc);
        layer.content(canvas);
        layer.dirty = 0;
    }

    const int saveCount = target->getSaveCount();
    if (dimmed)
    {
        target->save();
        // 102 of 255 is 40 %. One group for all layers fades them as a single picture; fading each
        // alone would make two overlapping opaque layers 64 % opaque.
        target->saveLayerAlpha(nullptr, 102);
    }
    for (SkiaDrawLayer& layer : layers)
        if (layer.surface && layer.surface->getCanvas() && !layer.hidden && !layerSkippedForMetering(layer))
            layer.compositeWith(target, layer.drawSurface);
    if (dimmed)
        target->restoreToCount(saveCount);
}

void MRVSketch::reset() {}
void MRVSketch::visibilityChanged() {}
void MRVSketch::darkModeChanged() {}
void MRVSketch::setFocusedParameter(int32_t parameter) { focusedParameter = parameter; }
void MRVSketch::meteringChanged() {}

void MRVSketch::updateDimmed()
{
    // Either source is enough to dim, so clearing one while the other holds changes nothing and
    // asks for no new frame.
    const bool value = dimmedByElement || dimmedByParameters;
    if (value != dimmed)
    {
        dimmed = value;
        recomposite = true;
    }
}

void MRVSketch::setDimmed(bool value)
{
    if (value == dimmedByElement)
        return;
    dimmedByElement = value;
    updateDimmed();
}

void MRVSketch::setDimmedByParameters(bool value)
{
    if (value == dimmedByParameters)
        return;
    dimmedByParameters = value;
    updateDimmed();
}

bool MRVSketch::keyPressed(const juce::KeyPress&, juce::Component*) { return false; }

bool MRVSketch::keyStateChanged(bool, juce::Component*) { return false; }

bool MRVSketch::hitTest(float x, float y)
{
    const float w = spec->width, h = spec->height;
    return w > 0 && h > 0 && x >= 0 && x <= w && y >= 0 && y <= h;
}

void MRVSketch::setLayersHidden(bool value)
{
    for (SkiaDrawLayer& layer : layers)
        layer.hidden = value;
    redrawAll = true;
}

bool MRVSketch::wantsFrame(float)
{
    if (!canvas || !canvas->isUsable())
        return false;
    if (redrawAll || recomposite)
        return true;
    // The same test as in drawLayers, so a layer that would be passed over there does not ask for
    // frames.
    return std::any_of(layers.begin(), layers.end(), [this](const SkiaDrawLayer& layer) {
        return layer.content && layer.dirty != 0 && !layerSkippedForMetering(layer);
    });
}

void MRVSketch::setLayerContent(unsigned index, std::function<void(SkCanvas*)> content)
{
    // Growing a deque at its end leaves existing layers in place, which their this-capturing
    // functions rely on. Layers added on the way to index have no content and are skipped.
    while (layers.size() < size_t(index) + 1)
        layers.emplace_back();
    SkiaDrawLayer& layer = layers[index];
    layer.dirty = 2;
    layer.meterLayer = spec->meterLayer;
    layer.content = std::move(content);
}
