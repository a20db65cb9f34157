#include "Conics.h"

#include <cmath>

namespace {

constexpr int kMaxDepth = 10;

SkPoint evalCubic(SkPoint p0, SkPoint c1, SkPoint c2, SkPoint p3, float t) {
    float s = 1 - t;
    float a = s * s * s, b = 3 * s * s * t, c = 3 * s * t * t, d = t * t * t;
    return {a * p0.fX + b * c1.fX + c * c2.fX + d * p3.fX, a * p0.fY + b * c1.fY + c * c2.fY + d * p3.fY};
}

// The cubic through the conic's ends whose tangents match and whose midpoint
// is the conic's: handles at 4w / (3(1 + w)) of the way to the control point
// (the familiar 0.5523 for a quarter circle).
void cubicOfConic(SkPoint p0, SkPoint p1, SkPoint p2, float w, SkPoint* c1, SkPoint* c2) {
    float k = 4 * w / (3 * (1 + w));
    *c1 = p0 + (p1 - p0) * k;
    *c2 = p2 + (p1 - p2) * k;
}

void split(SkPoint p0, SkPoint p1, SkPoint p2, float w, float tolerance, int depth,
           const std::function<void(SkPoint, SkPoint, SkPoint)>& emit) {
    SkPoint c1, c2;
    cubicOfConic(p0, p1, p2, w, &c1, &c2);
    // The two agree at the ends and the middle; measure at the quarters (same
    // parameter, which bounds the distance between the curves from above).
    float error = 0;
    if (w != 1) {
        for (float t : {0.25f, 0.75f}) {
            error = std::fmax(error, SkPoint::Distance(evalConic(p0, p1, p2, w, t), evalCubic(p0, c1, c2, p2, t)));
        }
    }
    if (!(error > tolerance) || depth >= kMaxDepth) {
        emit(c1, c2, p2);
        return;
    }
    // Halve in homogeneous coordinates and bring the ends back to weight 1.
    float mw = (1 + w) / 2;
    SkPoint left = (p0 + p1 * w) * (1 / (1 + w));
    SkPoint right = (p2 + p1 * w) * (1 / (1 + w));
    SkPoint mid = evalConic(p0, p1, p2, w, 0.5f);
    float w2 = std::sqrt(mw);
    split(p0, left, mid, w2, tolerance, depth + 1, emit);
    split(mid, right, p2, w2, tolerance, depth + 1, emit);
}

}  // namespace

SkPoint evalConic(SkPoint p0, SkPoint p1, SkPoint p2, float w, float t) {
    double s = 1 - double(t);
    double a = s * s, b = 2 * s * t * w, c = double(t) * t;
    double d = a + b + c;
    return {float((a * p0.fX + b * p1.fX + c * p2.fX) / d), float((a * p0.fY + b * p1.fY + c * p2.fY) / d)};
}

void conicToCubics(SkPoint p0, SkPoint p1, SkPoint p2, float w, float tolerance,
                   const std::function<void(SkPoint, SkPoint, SkPoint)>& emit) {
    split(p0, p1, p2, w, tolerance, 0, emit);
}
