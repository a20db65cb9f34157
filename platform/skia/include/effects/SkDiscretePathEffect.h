// The discrete ("shake") path effect: each contour is cut into segments of
// about segLength and the points between them are moved sideways by up to
// deviation. The jitter is our own deterministic sequence: the same path and
// seed give the same result on every run and machine. Any thread.
#pragma once

#include "core/SkPathEffect.h"
#include "core/SkRefCnt.h"
#include "core/SkTypes.h"

#include <cstdint>

class SkDiscretePathEffect {
public:
    // Null for segLength <= 0 or any non-finite value. A negative deviation
    // moves points as much as its magnitude. Ends of open contours stay put;
    // closed contours stay closed (their start point stays put too).
    static sk_sp<SkPathEffect> Make(SkScalar segLength, SkScalar deviation, uint32_t seedAssist = 0);
};
