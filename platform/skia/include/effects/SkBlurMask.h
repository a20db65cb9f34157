// Blur radius to sigma, as the editor's painters give blurs. Any thread.
#pragma once

#include "core/SkTypes.h"

class SkBlurMask {
public:
    // 0.57735 * radius + 0.5 for a radius above zero, else 0 (no blur).
    static SkScalar ConvertRadiusToSigma(SkScalar radius);
};
