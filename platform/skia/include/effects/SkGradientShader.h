// Gradient shaders. Any thread; the shaders made are immutable.
#pragma once

#include "core/SkColor.h"
#include "core/SkMatrix.h"
#include "core/SkPoint.h"
#include "core/SkRefCnt.h"
#include "core/SkShader.h"
#include "core/SkTileMode.h"

class SkGradientShader {
public:
    enum Flags : uint32_t {
        // Accepted and ignored: colours always interpolate unpremultiplied.
        kInterpolateColorsInPremul_Flag = 1 << 0,
    };

    // Colours along pts[0] → pts[1]. positions (may be null: evenly spaced)
    // are clamped to 0..1 and made non-decreasing. Outside the ends the mode
    // decides (kClamp: the end colours continue). Null for fewer than two
    // colours, null arrays or non-finite points or positions. Coincident end
    // points give the last colour everywhere.
    static sk_sp<SkShader> MakeLinear(const SkPoint pts[2], const SkColor colors[], const float positions[],
                                      int count, SkTileMode mode, uint32_t flags = 0,
                                      const SkMatrix* localMatrix = nullptr);
    static sk_sp<SkShader> MakeLinear(const SkPoint pts[2], const SkColor4f colors[], const float positions[],
                                      int count, SkTileMode mode, uint32_t flags = 0,
                                      const SkMatrix* localMatrix = nullptr);
};
