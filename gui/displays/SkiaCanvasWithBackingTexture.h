#pragma once
// One display element's canvas: the 2D-layer surface the element is drawn
// onto and the OpenGL texture the compositor draws, in one of two modes fixed
// when the record is made. GPU mode: the surface renders into the texture
// through the 2D layer's GPU context. Raster mode: the surface draws into
// pixel memory owned here, uploaded into the texture after each redraw.
//
// Threads: the render thread with the editor's GL context current (release()
// deletes the texture's GL object). Owned by its element through a shared
// pointer; filled and composited by the display scene.

#include "KelTexture.h"
#include "MRVArray.h"
#include "core/SkRefCnt.h"
#include "core/SkSurface.h"
#include "gpu/GrDirectContext.h"

#include <memory>

struct SkiaCanvasWithBackingTexture
{
    explicit SkiaCanvasWithBackingTexture(bool gpuMode) : useGPU(gpuMode) {}

    // GPU mode: a context reference, a texture and a surface with a canvas.
    // Raster mode: a texture, a surface with a canvas and pixel memory.
    bool isUsable();
    // Drops the surface, deletes and drops the texture and drops the context
    // reference (GPU) or frees the pixels (raster). Harmless when empty.
    void release();

    bool useGPU;
    float originX = 0, originY = 0; // device pixels; the texture's content offset
    float width = 0, height = 0;    // scaled size plus the fraction of the scaled position
    sk_sp<SkSurface> surface;
    std::shared_ptr<KelTexture> texture;
    MRVArray<char> pixels;
    sk_sp<GrDirectContext> context;
};
