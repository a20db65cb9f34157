// The canvas's drawing state over one Cairo image surface: the matrix, the
// save stack (with layers as Cairo groups) and the conservative device clip
// bounds. Owned by its SkCanvas; same thread.
#pragma once

#include "core/SkCanvas.h"
#include "core/SkPaint.h"

#include <cairo.h>

#include <vector>

// Whether Cairo can draw into this memory: BGRA or RGBA 8888, premultiplied
// or opaque, 1..32767 pixels a side, rows of at least width × 4 bytes in a
// multiple of 4 (Cairo's stride alignment), and pixels present.
bool isValidRasterTarget(const SkImageInfo& info, const void* pixels, size_t rowBytes);

struct SkCanvas::Impl {
    // Wraps caller memory already validated by the surface factory.
    Impl(const SkImageInfo& info, void* pixels, size_t rowBytes);
    ~Impl();
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    struct SaveRecord {
        SkMatrix ctm;
        SkIRect clipBounds;
        bool isLayer = false;
        SkPaint layerPaint;
    };

    SkImageInfo info;
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;
    // RGBA targets: Cairo writes B, G, R, A, so red and blue trade places in every colour.
    bool swapRedBlue = false;

    SkMatrix ctm;
    // Device pixels the clip may still touch; empty once the clip is empty.
    SkIRect clipBounds;
    std::vector<SaveRecord> stack;
    // Whether Cairo's matrix currently equals ctm (hairlines and masks reset it).
    bool cairoHasCtm = false;
};
