// Factories of image filters. Any thread; the filters are immutable.
#pragma once

#include "core/SkColor.h"
#include "core/SkImageFilter.h"
#include "core/SkRefCnt.h"
#include "core/SkTypes.h"

class SkImageFilters {
public:
    // The layer drawn over its own shadow: the layer's alpha blurred by
    // sigmaX/sigmaY, moved by (dx, dy), tinted with color's RGB and scaled by
    // its alpha. Offsets and sigmas are in local units (mapped by the canvas
    // transform at saveLayer; offsets land on whole device pixels). input,
    // when given, filters the layer first. Null for non-finite values or a
    // negative sigma; sigma 0 leaves that axis sharp.
    static sk_sp<SkImageFilter> DropShadow(SkScalar dx, SkScalar dy, SkScalar sigmaX, SkScalar sigmaY,
                                           SkColor color, sk_sp<SkImageFilter> input = nullptr);
};
