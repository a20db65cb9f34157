// Lengths of a path's contours, and positions along them. Walks one contour
// at a time, starting with the first; contours of zero length are skipped.
// A measure belongs to one thread; it copies what it needs from the path.
#pragma once

#include "core/SkPoint.h"
#include "core/SkTypes.h"

#include <vector>

class SkPath;
struct FlatContour;

class SkPathMeasure {
public:
    SkPathMeasure();
    // resScale > 1 flattens curves more finely (device pixels per unit).
    // forceClosed measures every contour as if it were closed.
    SkPathMeasure(const SkPath& path, bool forceClosed, SkScalar resScale = 1);
    ~SkPathMeasure();
    SkPathMeasure(const SkPathMeasure&) = delete;
    SkPathMeasure& operator=(const SkPathMeasure&) = delete;

    void setPath(const SkPath* path, bool forceClosed);

    // Length of the current contour; 0 when there is none (empty path).
    SkScalar getLength();
    // Position and unit tangent at distance along the current contour,
    // clamped to [0, length]; false when there is no contour.
    bool getPosTan(SkScalar distance, SkPoint* position, SkVector* tangent);
    // Whether the current contour is closed (or forced closed).
    bool isClosed();
    // Moves on to the next contour; false when there is none.
    bool nextContour();

private:
    std::vector<FlatContour> fContours; // those of non-zero length
    size_t fContour = 0;
    SkScalar fResScale = 1;
};
