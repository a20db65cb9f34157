#pragma once
// Renders and composites the component layers on the GL render thread: keeps
// each layer's texture, offscreen target and raster surface in step with its
// size, scale and opacity; repaints a layer only when its painter data, its
// clip or its scale changed (or on the third still frame after it moved, to
// land on its final sub-pixel position); uploads only what was repainted; and
// draws every texture in tree order with premultiplied source-over, through an
// offscreen target where a layer is translucent or asks for one.
//
// Threads: the render thread with the GL context current. It owns the
// Scaffolds' render-side fields; the dirty flag and the painter are the only
// Scaffold fields shared with the message thread.

#include "KelGPUContext.h"
#include "KelLayerBuffers.h"
#include "KelLayerNode.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The layer, then each child's subtree in order. Nothing without a context.
void renderLayerTree(KelSkiaComponent::Scaffold& scaffold, KelGPUContext* context);
void renderLayer(KelSkiaComponent::Scaffold& scaffold, KelGPUContext& context);
// Clears, clips, paints and uploads the layer; surfaceIsNew forces the canvas
// matrix to be set again. A painter that throws leaves the layer cleared.
void repaintLayer(KelSkiaComponent::Scaffold& scaffold, SkCanvas& canvas, bool surfaceIsNew);
// Draws the layer and its subtree into the context's current target.
void compositeLayerTree(KelSkiaComponent::Scaffold& scaffold, KelGPUContext& context);
bool subtreeNeedsComposite(const KelSkiaComponent::Scaffold& scaffold);

// The compositor's share of one frame into the window framebuffer of the
// given viewport size: push the window target, clear to the window grey,
// and, when there is a snapshot, take its geometry into the Scaffolds, render
// and composite every layer with premultiplied blending; pop the window
// target (restoring bindings and freeing what was marked). Returns false when
// something threw; the target stack is then unwound and the frame is lost,
// never the render thread.
bool compositeLayerFrame(KelGPUContext& context, const KelLayerSnapshot* snapshot, int viewportWidth,
                         int viewportHeight) noexcept;

// Paints a component and its children into an image through the framework's
// own renderer, at a scale. The render thread paints the pane backgrounds
// this way, and the framework's components belong to the message thread, so
// it holds the message manager's lock while it reads them: it asks for the
// lock through messageLock (the message thread grants it when it next
// dispatches) and, when the owner aborts the request (messageLock.abort(), as
// the editor does when it detaches the GL context), paints nothing and
// returns false; the caller skips the frame's pane backgrounds and tries
// again in the next frame. On the message thread itself the lock is at hand.
bool renderComponentToFrameBuffer(juce::Component& component, juce::Image& image, float scale,
                                  const juce::MessageManager::Lock& messageLock);
