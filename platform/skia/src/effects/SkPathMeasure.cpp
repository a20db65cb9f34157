/*
 * Measures a path one contour at a time. Setting a path flattens it once and keeps the contours
 * that have length; the queries read the current one, and nextContour moves forward. Past the last
 * contour the length is 0 and the other queries return false until a path is set again.
 */
#include "core/SkPathMeasure.h"

#include "core/SkPath.h"
#include "effects/FlatContours.h"

#include <cmath>

SkPathMeasure::SkPathMeasure() = default;
SkPathMeasure::~SkPathMeasure() = default;

SkPathMeasure::SkPathMeasure(const SkPath& path, bool forceClosed, SkScalar resScale)
    : fResScale(std::isfinite(resScale) && resScale > 0 ? resScale : 1) {
    setPath(&path, forceClosed);
}

void SkPathMeasure::setPath(const SkPath* path, bool forceClosed) {
    // Cleared before flattening, so a null path or one with non-finite points leaves nothing to
    // measure.
    fContours.clear();
    fContour = 0;
    std::vector<FlatContour> contours;
    if (!path || !flattenContours(*path, forceClosed, fResScale, kMeasuringTolerance, &contours)) return;
    for (FlatContour& contour : contours)
        if (contour.length() > 0) fContours.push_back(std::move(contour));
}

SkScalar SkPathMeasure::getLength() {
    return fContour < fContours.size() ? SkScalar(fContours[fContour].length()) : 0;
}

bool SkPathMeasure::getPosTan(SkScalar distance, SkPoint* position, SkVector* tangent) {
    if (fContour >= fContours.size() || !std::isfinite(distance)) return false;
    SkVector direction;
    const SkPoint point = fContours[fContour].pointAt(distance, &direction);
    if (position) *position = point;
    if (tangent) *tangent = direction;
    return true;
}

bool SkPathMeasure::isClosed() {
    return fContour < fContours.size() && fContours[fContour].closed;
}

bool SkPathMeasure::nextContour() {
    // The index stops one past the last contour, so further calls keep returning false.
    if (fContour < fContours.size()) ++fContour;
    return fContour < fContours.size();
}
