// Conics (rational quadratics) as cubics, for Cairo and for flattening, which
// know only cubics. Pure functions: any thread.
#pragma once

#include "core/SkPoint.h"

#include <functional>

// Splits the conic p0, p1, p2 with weight w into cubics each within tolerance
// of it and calls emit(c1, c2, end) for each in order. A weight of 1 is a
// quadratic, emitted exactly as one cubic. At most 1024 pieces.
void conicToCubics(SkPoint p0, SkPoint p1, SkPoint p2, float w, float tolerance,
                   const std::function<void(SkPoint, SkPoint, SkPoint)>& emit);

// Where the conic is at parameter t.
SkPoint evalConic(SkPoint p0, SkPoint p1, SkPoint p2, float w, float t);
