// A path's contours flattened to polylines with the distance of every point
// from the contour's start: what dashing, the discrete effect and path
// measuring walk along. Plain values; one thread at a time.
#pragma once

#include "core/SkPoint.h"

#include <cstddef>
#include <vector>

class SkPath;

// Chords stay within this many device pixels of the curve they replace.
constexpr float kFlatteningTolerance = 0.01f;
// Measuring also keeps chords within this share of a curve's size, so that a
// circle's length is within about 1e-4 of 2 pi r however small it is.
constexpr double kMeasuringTolerance = 2e-4;

struct FlatContour {
    std::vector<SkPoint> points;   // a closed contour repeats its start at the end
    std::vector<double> distances; // from the start, one per point, rising
    bool closed = false;

    double length() const { return distances.empty() ? 0.0 : distances.back(); }
    // The point at distance (clamped to the contour) and the direction there.
    SkPoint pointAt(double distance, SkVector* tangent = nullptr) const;
    // Index of the last point at or before distance (clamped).
    size_t segmentAt(double distance) const;
};

// The contours of path with more than one point, curves flattened for
// resScale device pixels per unit and, when relativeTolerance > 0, within
// that share of each curve's size too. forceClosed closes every contour.
// False (and out emptied) when a point or conic weight is not finite.
bool flattenContours(const SkPath& path, bool forceClosed, float resScale, double relativeTolerance,
                     std::vector<FlatContour>* out);
