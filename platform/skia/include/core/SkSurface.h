// A drawing surface over pixel memory and the canvas that draws into it.
//
// Raster surfaces draw straight into the caller's memory, which must outlive
// the surface; nothing is cleared or initialised by the layer. Formats: BGRA or
// RGBA 8888, premultiplied (or opaque, kept premultiplied). Both are drawn by
// Cairo in place: Cairo's native 32-bit pixel is B, G, R, A in memory, so an
// RGBA surface is drawn with red and blue exchanged in every colour it is given
// (paint colours, gradient stops, shadow colours, pixels of surfaces drawn onto
// it), which leaves R, G, B, A in memory and the same picture as BGRA.
//
// One thread at a time per surface (its canvas included); distinct surfaces
// may be used on distinct threads.
#pragma once

#include "core/SkImageInfo.h"
#include "core/SkRefCnt.h"
#include "core/SkSamplingOptions.h"

#include <cstddef>
#include <memory>

class GrBackendTexture;
class GrRecordingContext;
enum GrSurfaceOrigin : int;
enum class SkBudgeted : bool;
class SkCanvas;
class SkPaint;
class SkSurfaceProps;

class SkSurface : public SkRefCnt {
public:
    // Null when the info is not BGRA/RGBA 8888 with premul or opaque alpha, the
    // size is not positive (or too large for Cairo: 32767 a side), pixels is
    // null, or rowBytes is smaller than a row or not a multiple of 4.
    static sk_sp<SkSurface> MakeRasterDirect(const SkImageInfo& info, void* pixels, size_t rowBytes,
                                             const SkSurfaceProps* props = nullptr);

    // GPU surfaces (gpu/GrDirectContext.h), made by the editor's GPU layer in
    // the GUI core: raster surfaces flagged with their context. One on a
    // texture starts transparent and uploads its pixels to the texture at each
    // flush; null without a context, for an invalid texture or a colour type
    // other than RGBA 8888.
    static sk_sp<SkSurface> MakeFromBackendTexture(GrRecordingContext* context, const GrBackendTexture& texture,
                                                   GrSurfaceOrigin origin, int sampleCount, SkColorType colorType,
                                                   std::nullptr_t colorSpace, const SkSurfaceProps* props,
                                                   void (*releaseProc)(void*) = nullptr,
                                                   void* releaseContext = nullptr);
    // Null without a context, for an info MakeRasterDirect would refuse, or for
    // more than one sample when the context's test knob makes those fail.
    static sk_sp<SkSurface> MakeRenderTarget(GrRecordingContext* context, SkBudgeted budgeted, const SkImageInfo& info,
                                             int sampleCount, GrSurfaceOrigin origin, const SkSurfaceProps* props,
                                             bool shouldCreateWithMips = false);

    ~SkSurface() override;

    int width() const { return fInfo.width(); }
    int height() const { return fInfo.height(); }
    const SkImageInfo& imageInfo() const { return fInfo; }
    // The surface's canvas, owned by the surface; the same canvas on every call.
    SkCanvas* getCanvas();
    // Null for raster surfaces.
    virtual GrRecordingContext* recordingContext() const { return nullptr; }

    // Draws this surface's pixels onto canvas with the top-left corner at (x, y)
    // in canvas coordinates, through the canvas's matrix and clip, with
    // sampling and, when given, the paint's alpha and blend mode.
    void draw(SkCanvas* canvas, float x, float y, const SkSamplingOptions& sampling, const SkPaint* paint);
    void draw(SkCanvas* canvas, float x, float y, const SkPaint* paint = nullptr) {
        draw(canvas, x, y, SkSamplingOptions(), paint);
    }

    // Makes everything drawn so far visible in the pixels (raster: already so).
    void flush() { onFlush(); }
    void flushAndSubmit() { onFlush(); }

protected:
    // For surfaces that keep their pixels elsewhere too (uploaded textures):
    // info and memory are already validated by the caller.
    SkSurface(const SkImageInfo& info, void* pixels, size_t rowBytes);
    virtual void onFlush() {}

    void* pixels() const { return fPixels; }
    size_t rowBytes() const { return fRowBytes; }

private:
    SkImageInfo fInfo;
    void* fPixels;
    size_t fRowBytes;
    std::unique_ptr<SkCanvas> fCanvas;
};
