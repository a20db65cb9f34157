#pragma once
// Renders and composites the component layers on the GL render thread: keeps
// each layer's texture, offscreen target and raster surface in step with its
// size, scale and opacity; repaints a layer only when its painter data, its
// clip or its scale changed (or on the third still frame after it moved, to
// land on its final sub-pixel position); uploads only what was repainted; keeps
// of a layer larger than 4096 device pixels a side only the part its clip
// shows (its texture follows the clip, repainted as the clip moves); and
// draws every texture with a picture (a layer without a painter has none) in
// tree order with premultiplied source-over, through an offscreen target where
// a layer is translucent or asks for one.
//
// Threads: the render thread with the GL context current. It owns the
// Scaffolds' render-side fields; the dirty flag and the painter are the only
// Scaffold fields shared with the message thread.

#include "KelGPUContext.h"
#include "KelLayerBuffers.h"
#include "KelLayerNode.h"
#include "RetainedWindowFrame.h"

#include <functional>

// The layer, then each child's subtree in order. Nothing without a context.
void renderLayerTree(KelSkiaComponent::Scaffold& scaffold, KelGPUContext* context);
void renderLayer(KelSkiaComponent::Scaffold& scaffold, KelGPUContext& context);
// Clears, clips, paints and uploads the layer; surfaceIsNew forces the canvas
// matrix to be set again. A painter that throws leaves the layer cleared.
void repaintLayer(KelSkiaComponent::Scaffold& scaffold, SkCanvas& canvas, bool surfaceIsNew);
// Draws the layer and its subtree into the context's current target.
void compositeLayerTree(KelSkiaComponent::Scaffold& scaffold, KelGPUContext& context);
bool subtreeNeedsComposite(const KelSkiaComponent::Scaffold& scaffold);
// True while a layer of the subtree that moved waits for the still frame
// that re-rasterises it at its final sub-pixel position.
bool subtreeSettling(const KelSkiaComponent::Scaffold& scaffold);

// Takes the snapshot's geometry into the Scaffolds, renders every layer that
// needs it and composites them all into the current target with premultiplied
// blending; the blend function is straight alpha again afterwards.
void drawLayerSnapshot(const KelLayerSnapshot& snapshot, KelGPUContext& context);

// The compositor's share of one frame into the window framebuffer of the
// given viewport size: push the window target, clear to the window grey,
// and, when there is a snapshot, take its geometry into the Scaffolds, render
// and composite every layer with premultiplied blending; pop the window
// target (restoring bindings and freeing what was marked). Returns false when
// something threw; the target stack is then unwound and the frame is lost,
// never the render thread.
bool compositeLayerFrame(KelGPUContext& context, const KelLayerSnapshot* snapshot, int viewportWidth,
                         int viewportHeight) noexcept;

// What a window adds to the layers of its frame. With a retained frame the
// quads drawn into the window are recorded, drawn into its image only where
// they changed, over drawBase (the picture under every quad; baseChanged draws
// all of it again), and the image is copied to the window, which is then not
// cleared first. The hooks run only with a snapshot: beforeLayers once the
// window target is bound (it may render into targets of its own, and binds the
// window again), underLayers before the layers inside the recording. A hook
// that throws loses the frame as a layer would.
struct WindowFrameParts
{
    RetainedWindowFrame* retained = nullptr;
    bool baseChanged = false;
    std::function<void()> drawBase = [] {};
    std::function<void()> beforeLayers = [] {};
    std::function<void()> underLayers = [] {};
};
bool compositeLayerFrame(KelGPUContext& context, const KelLayerSnapshot* snapshot, int viewportWidth,
                         int viewportHeight, const WindowFrameParts& parts) noexcept;
