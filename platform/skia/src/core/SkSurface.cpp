/*
 * Wraps caller-supplied pixels in a surface whose canvas draws straight into them through Cairo.
 * MakeRasterDirect checks the layout before constructing anything and returns null if it does not
 * fit; draw later reads the same memory to paint it onto another canvas.
 */
#include "core/SkSurface.h"

#include "CanvasImpl.h"
#include "core/SkCanvas.h"
#include "core/SkPaint.h"

namespace {

// Cairo's limit on an image surface's side.
constexpr int kMaxSide = 32767;

}  // namespace

bool isValidRasterTarget(const SkImageInfo& info, const void* pixels, size_t rowBytes) {
    const bool format = info.colorType() == kBGRA_8888_SkColorType || info.colorType() == kRGBA_8888_SkColorType;
    const bool alpha = info.alphaType() == kPremul_SkAlphaType || info.alphaType() == kOpaque_SkAlphaType;
    const bool size = info.width() > 0 && info.height() > 0 && info.width() <= kMaxSide && info.height() <= kMaxSide;
    // Cairo takes the stride as an int and wants it to be a multiple of 4 for 32-bit pixels, hence
    // the last two tests.
    return format && alpha && size && pixels && info.validRowBytes(rowBytes) && rowBytes % 4 == 0 &&
           rowBytes <= size_t(INT32_MAX);
}

sk_sp<SkSurface> SkSurface::MakeRasterDirect(const SkImageInfo& info, void* pixels, size_t rowBytes,
                                             const SkSurfaceProps*) {
    if (!isValidRasterTarget(info, pixels, rowBytes)) return nullptr;
    // The surface keeps the pointer and copies nothing, so the pixels must outlive it.
    return sk_sp<SkSurface>(new SkSurface(info, pixels, rowBytes));
}

SkSurface::SkSurface(const SkImageInfo& info, void* pixels, size_t rowBytes)
    : fInfo(info),
      fPixels(pixels),
      fRowBytes(rowBytes),
      fCanvas(new SkCanvas(std::make_unique<SkCanvas::Impl>(info, pixels, rowBytes), this)) {}

SkSurface::~SkSurface() = default;

SkCanvas* SkSurface::getCanvas() { return fCanvas.get(); }

void SkSurface::draw(SkCanvas* canvas, float x, float y, const SkSamplingOptions& sampling, const SkPaint* paint) {
    if (!canvas) return;
    // What this surface's canvas drew must be in memory before it is read.
    cairo_surface_flush(fCanvas->fImpl->surface);
    canvas->drawPixels(fInfo, fPixels, fRowBytes, x, y, sampling, paint);
}
