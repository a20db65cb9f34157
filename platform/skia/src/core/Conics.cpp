#include "Conics.h"

#include <algorithm>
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

// Upper bound of the distance between the conic and its cubic, or a negative
// value when the closed form does not apply. An elliptic conic (w < 1) is an
// affine image of a circular arc of half-angle acos(w), and the cubic is the
// same affine image of the familiar circular cubic, whose radial error is
// (2/27) sin⁶(θ/2) / cos²(θ/2) of the radius. For θ ≤ 45° the two control
// legs bound the affine stretch by √2 · max leg / tan θ.
float ellipticError(SkPoint p0, SkPoint p1, SkPoint p2, float w) {
    if (!(w >= 0.70710677f && w < 1)) return -1;
    double theta = std::acos(double(w));
    double s = std::sin(theta / 2), c = std::cos(theta / 2);
    double relative = (2.0 / 27) * std::pow(s, 6) / (c * c);
    double leg = std::max(SkPoint::Distance(p0, p1), SkPoint::Distance(p1, p2));
    return float(relative * std::sqrt(2.0) * leg / std::tan(theta));
}

template <typename Emit>
void split(SkPoint p0, SkPoint p1, SkPoint p2, float w, float tolerance, int depth, Emit& emit) {
    SkPoint c1, c2;
    cubicOfConic(p0, p1, p2, w, &c1, &c2);
    float error = 0;
    if (w != 1) {
        error = ellipticError(p0, p1, p2, w);
        if (error < 0) {
            // Wide arcs and hyperbolas: compare at the quarters at the same
            // parameter, which bounds the distance between the curves from above.
            for (float t : {0.25f, 0.75f}) {
                error = std::fmax(error, SkPoint::Distance(evalConic(p0, p1, p2, w, t), evalCubic(p0, c1, c2, p2, t)));
            }
        }
    }
    if (!(error > tolerance) || depth >= kMaxDepth) {
        emit(c1, c2, p2);
        return;
    }
    // Halve in homogeneous coordinates and bring the ends back to weight 1.
    SkPoint left = (p0 + p1 * w) * (1 / (1 + w));
    SkPoint right = (p2 + p1 * w) * (1 / (1 + w));
    SkPoint mid = evalConic(p0, p1, p2, w, 0.5f);
    float half = std::sqrt((1 + w) / 2);
    split(p0, left, mid, half, tolerance, depth + 1, emit);
    split(mid, right, p2, half, tolerance, depth + 1, emit);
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
