/*
 * Turns a path into polylines with running lengths, so that a position and direction can be looked
 * up by distance along a contour. flattenContours walks the verbs and gathers points in one open
 * contour; the append functions add chords for curves, and finishContour measures the points and
 * moves them to the output. segmentAt and pointAt then rely on distances having one entry per
 * point and never decreasing.
 */
#include "effects/FlatContours.h"

#include "core/SkPath.h"

#include <algorithm>
#include <cmath>

namespace {

// More chords than this per curve gain nothing visible and only cost time.
constexpr int kMaxChordsPerCurve = 4096;

double distance(SkPoint a, SkPoint b) {
    const double dx = double(b.fX) - a.fX, dy = double(b.fY) - a.fY;
    return std::sqrt(dx * dx + dy * dy);
}

// The tolerance for a curve: the device one, or a share of a small curve's size.
double curveTolerance(const SkPoint* p, int count, double deviceTolerance, double relativeTolerance) {
    double size = 0;
    // Size is the farthest control point from the start, not the arc length. With a relative
    // tolerance of 0.01, a curve of size 2 gets 0.02 if the device tolerance is larger; a relative
    // tolerance of 0 leaves the device one.
    for (int i = 1; i < count; ++i) size = std::max(size, distance(p[0], p[i]));
    const double relative = relativeTolerance * size;
    return relative > 0 ? std::min(deviceTolerance, relative) : deviceTolerance;
}

// Chords for a curve of the given degree whose control polygon bends by
// secondDifference, so that chords stay within tolerance (Wang's bound).
int chordsFor(double degreeFactor, double secondDifference, double tolerance) {
    const double chords = std::ceil(std::sqrt(degreeFactor * secondDifference / tolerance));
    // Negated so that NaN gives one chord as well as a straight curve's 0. For a factor of 0.25, a
    // bend of 100 and a tolerance of 0.25, the root is 10, so 10 chords.
    if (!(chords >= 1)) return 1;
    return int(std::min(chords, double(kMaxChordsPerCurve)));
}

double bend(SkPoint a, SkPoint b, SkPoint c) {
    // Zero when b is midway between a and c. For (0, 0), (50, 100), (100, 0) it is 200.
    const double x = double(a.fX) - 2.0 * b.fX + c.fX, y = double(a.fY) - 2.0 * b.fY + c.fY;
    return std::sqrt(x * x + y * y);
}

void appendQuad(std::vector<SkPoint>& out, const SkPoint p[3], double tolerance) {
    const int n = chordsFor(0.25, bend(p[0], p[1], p[2]), tolerance);
    // Starts at 1 because the caller has already stored p[0]. The end point is pushed as given, so
    // rounding cannot open a gap before the next segment.
    for (int i = 1; i < n; ++i) {
        const double t = double(i) / n, u = 1 - t;
        out.push_back({float(u * u * p[0].fX + 2 * u * t * p[1].fX + t * t * p[2].fX),
                       float(u * u * p[0].fY + 2 * u * t * p[1].fY + t * t * p[2].fY)});
    }
    out.push_back(p[2]);
}

void appendConic(std::vector<SkPoint>& out, const SkPoint p[3], double w, double tolerance) {
    // A heavier weight pulls the curve harder towards its control point.
    const int n = chordsFor(0.25 * std::max(1.0, w), bend(p[0], p[1], p[2]), tolerance);
    for (int i = 1; i < n; ++i) {
        const double t = double(i) / n, u = 1 - t;
        const double a = u * u, b = 2 * u * t * w, c = t * t;
        // The caller admits only weights above zero, so this sum cannot be zero.
        const double d = a + b + c;
        out.push_back({float((a * p[0].fX + b * p[1].fX + c * p[2].fX) / d),
                       float((a * p[0].fY + b * p[1].fY + c * p[2].fY) / d)});
    }
    out.push_back(p[2]);
}

void appendCubic(std::vector<SkPoint>& out, const SkPoint p[4], double tolerance) {
    // A cubic's second derivative runs linearly between these two bends, so the larger one bounds
    // the whole curve.
    const int n = chordsFor(0.75, std::max(bend(p[0], p[1], p[2]), bend(p[1], p[2], p[3])), tolerance);
    for (int i = 1; i < n; ++i) {
        const double t = double(i) / n, u = 1 - t;
        const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
        out.push_back({float(a * p[0].fX + b * p[1].fX + c * p[2].fX + d * p[3].fX),
                       float(a * p[0].fY + b * p[1].fY + c * p[2].fY + d * p[3].fY)});
    }
    out.push_back(p[3]);
}

void finishContour(FlatContour& contour, bool close, std::vector<FlatContour>* out) {
    // A lone point survives only when closed, as two equal points of length 0; a bare move in an
    // open contour is dropped.
    if (contour.points.size() >= 2 || (close && !contour.points.empty())) {
        if (close) {
            contour.closed = true;
            contour.points.push_back(contour.points.front());
        }
        contour.distances.resize(contour.points.size());
        double length = 0;
        contour.distances[0] = 0;
        for (size_t i = 1; i < contour.points.size(); ++i) {
            length += distance(contour.points[i - 1], contour.points[i]);
            contour.distances[i] = length;
        }
        out->push_back(std::move(contour));
    }
    // Also discards a contour that was not output, so the next verb starts from an empty one.
    contour = FlatContour();
}

bool finite(const SkPoint* p, int count) {
    for (int i = 0; i < count; ++i)
        if (!p[i].isFinite()) return false;
    return true;
}

} // namespace

size_t FlatContour::segmentAt(double distance) const {
    if (points.size() < 2) return 0;
    const auto after = std::upper_bound(distances.begin(), distances.end(), distance);
    // The step back finds the last point at or before distance. With distances {0, 10, 25}, 10
    // gives chord 1, and 25 gives index 2, which the clamp below brings back to chord 1.
    const size_t index = after == distances.begin() ? 0 : size_t(after - distances.begin()) - 1;
    return std::min(index, points.size() - 2);
}

SkPoint FlatContour::pointAt(double distance, SkVector* tangent) const {
    if (points.size() < 2) {
        if (tangent) *tangent = {0, 0};
        return points.empty() ? SkPoint{} : points.front();
    }
    distance = std::clamp(distance, 0.0, length());
    size_t i = segmentAt(distance);
    // Zero-length chords have no direction: take the next one that has.
    while (i + 2 < points.size() && distances[i + 1] <= distances[i]) ++i;
    const SkPoint a = points[i], b = points[i + 1];
    const double span = distances[i + 1] - distances[i];
    // A zero-length chord at the very end leaves span at 0; t and the tangent then become zero
    // instead of dividing by it.
    const double t = span > 0 ? std::clamp((distance - distances[i]) / span, 0.0, 1.0) : 0.0;
    if (tangent) {
        // The chord's length is already known: no square root needed.
        *tangent = span > 0 ? SkVector{float((double(b.fX) - a.fX) / span), float((double(b.fY) - a.fY) / span)}
                            : SkVector{0, 0};
    }
    return {float(a.fX + t * (double(b.fX) - a.fX)), float(a.fY + t * (double(b.fY) - a.fY))};
}

bool flattenContours(const SkPath& path, bool forceClosed, float resScale, double relativeTolerance,
                     std::vector<FlatContour>* out) {
    out->clear();
    if (!std::isfinite(resScale) || resScale <= 0) resScale = 1;
    // A resScale of 2 halves the tolerance, so curves stay as smooth once enlarged.
    const double tolerance = double(kFlatteningTolerance) / resScale;

    FlatContour contour;
    SkPath::RawIter iter(path);
    SkPoint pts[4];
    for (SkPath::Verb verb = iter.next(pts); verb != SkPath::kDone_Verb; verb = iter.next(pts)) {
        // Inside this switch, continue means the verb was handled, while break drops to the
        // failure exit below, which empties out and returns false.
        switch (verb) {
        case SkPath::kMove_Verb:
            if (!finite(pts, 1)) break;
            finishContour(contour, forceClosed, out);
            contour.points.push_back(pts[0]);
            continue;
        case SkPath::kLine_Verb:
            if (!finite(pts, 2)) break;
            // After a close the contour is empty, so a segment with no move before it must supply
            // its own start point.
            if (contour.points.empty()) contour.points.push_back(pts[0]);
            contour.points.push_back(pts[1]);
            continue;
        case SkPath::kQuad_Verb:
            if (!finite(pts, 3)) break;
            if (contour.points.empty()) contour.points.push_back(pts[0]);
            appendQuad(contour.points, pts, curveTolerance(pts, 3, tolerance, relativeTolerance));
            continue;
        case SkPath::kConic_Verb:
            if (!finite(pts, 3) || !std::isfinite(iter.conicWeight()) || iter.conicWeight() <= 0) break;
            if (contour.points.empty()) contour.points.push_back(pts[0]);
            appendConic(contour.points, pts, iter.conicWeight(), curveTolerance(pts, 3, tolerance, relativeTolerance));
            continue;
        case SkPath::kCubic_Verb:
            if (!finite(pts, 4)) break;
            if (contour.points.empty()) contour.points.push_back(pts[0]);
            appendCubic(contour.points, pts, curveTolerance(pts, 4, tolerance, relativeTolerance));
            continue;
        case SkPath::kClose_Verb:
            // An explicit close applies whatever forceClosed says.
            finishContour(contour, true, out);
            continue;
        case SkPath::kDone_Verb:
            continue;
        }
        out->clear();
        return false;
    }
    // The last contour has no later move to finish it, so it is flushed here.
    finishContour(contour, forceClosed, out);
    return true;
}
