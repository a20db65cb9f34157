// Base of image filters, which change a layer's pixels when the layer is
// restored (saveLayer with a paint carrying one): here only the drop shadow.
// Immutable once made; may be shared between paints and threads.
#pragma once

#include "core/SkRefCnt.h"

#include <cstdint>

class SkMatrix;

class SkImageFilter : public SkRefCnt {
public:
    // Filters a premultiplied layer in place, its input filter first. Pixels
    // are native-endian 32-bit words 0xAARRGGBB (Cairo's ARGB32). The canvas
    // calls this at restore with ctm = the transform in force at saveLayer,
    // which maps the filter's offsets and blur sigmas to device pixels.
    virtual void applyToLayer(uint8_t* premul32, int width, int height, int rowBytes,
                              const SkMatrix& ctm) const = 0;
};
