// Dashes: a path effect that keeps the "on" stretches of a repeating pattern
// of on/off lengths measured along each contour. Any thread.
#pragma once

#include "core/SkPathEffect.h"
#include "core/SkRefCnt.h"
#include "core/SkTypes.h"

class SkDashPathEffect {
public:
    // intervals alternate on, off, on, off ...; phase is how far into the
    // pattern each contour starts (any finite value; it wraps both ways).
    // The pattern restarts at every contour and runs on across a closed
    // contour's closing segment. Null for an odd count or fewer than two
    // intervals, a negative or non-finite interval, intervals summing to
    // zero, or a non-finite phase.
    static sk_sp<SkPathEffect> Make(const SkScalar intervals[], int count, SkScalar phase);
};
