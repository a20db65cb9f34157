/*
 * Builds, combines, inverts and applies 3x3 transforms kept as nine floats in row-major order,
 * with translation at indices 2 and 5 and perspective in the last row. Static factories fill a
 * fresh matrix through the matching setters, while the pre and post calls build an operand and
 * hand it to setConcat, where argument order decides which transform acts first. The mapping and
 * scale queries consult hasPerspective, because the shorter affine formulas hold only when the
 * last row is 0, 0, 1.
 */
#include "core/SkMatrix.h"

#include <algorithm>
#include <cmath>

namespace {

// Row-major product a * b in double, so chains of transforms do not drift.
void multiply(const float a[9], const float b[9], float out[9]) {
    // Results gather in a local array because out may be the same storage as a or b, as happens
    // when preConcat or postConcat passes *this. Writing straight to out would corrupt entries
    // still to be read.
    double r[9];
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            r[row * 3 + col] = double(a[row * 3]) * b[col] + double(a[row * 3 + 1]) * b[3 + col] +
                               double(a[row * 3 + 2]) * b[6 + col];
        }
    }
    for (int i = 0; i < 9; ++i) out[i] = float(r[i]);
}

}  // namespace

SkMatrix SkMatrix::Translate(float dx, float dy) {
    SkMatrix m;
    m.setTranslate(dx, dy);
    return m;
}

SkMatrix SkMatrix::Scale(float sx, float sy) {
    SkMatrix m;
    m.setScale(sx, sy);
    return m;
}

SkMatrix SkMatrix::RotateDeg(float degrees) {
    SkMatrix m;
    m.setRotate(degrees);
    return m;
}

SkMatrix SkMatrix::RotateDeg(float degrees, SkPoint pivot) {
    SkMatrix m;
    m.setRotate(degrees, pivot.fX, pivot.fY);
    return m;
}

SkMatrix SkMatrix::MakeAll(float scaleX, float skewX, float transX, float skewY, float scaleY, float transY,
                           float persp0, float persp1, float persp2) {
    SkMatrix m;
    m.setAll(scaleX, skewX, transX, skewY, scaleY, transY, persp0, persp1, persp2);
    return m;
}

SkMatrix SkMatrix::RectToRect(const SkRect& src, const SkRect& dst, ScaleToFit stf) {
    SkMatrix m;
    // The success flag is dropped here, so a rejected fit simply comes back as identity. Call
    // setRectToRect directly to tell the two apart.
    m.setRectToRect(src, dst, stf);
    return m;
}

SkMatrix SkMatrix::Concat(const SkMatrix& a, const SkMatrix& b) {
    SkMatrix m;
    m.setConcat(a, b);
    return m;
}

void SkMatrix::get9(float buffer[9]) const { std::copy(fMat, fMat + 9, buffer); }

SkMatrix& SkMatrix::setAll(float scaleX, float skewX, float transX, float skewY, float scaleY, float transY,
                           float persp0, float persp1, float persp2) {
    const float v[9] = {scaleX, skewX, transX, skewY, scaleY, transY, persp0, persp1, persp2};
    return set9(v);
}

SkMatrix& SkMatrix::set9(const float buffer[9]) {
    std::copy(buffer, buffer + 9, fMat);
    return *this;
}

SkMatrix& SkMatrix::setTranslate(float dx, float dy) {
    return setAll(1, 0, dx, 0, 1, dy, 0, 0, 1);
}

SkMatrix& SkMatrix::setScale(float sx, float sy) { return setAll(sx, 0, 0, 0, sy, 0, 0, 0, 1); }

SkMatrix& SkMatrix::setScale(float sx, float sy, float px, float py) {
    // The translation keeps the pivot fixed: sx = 2 and px = 10 give -10, and x = 10 maps to 2 *
    // 10 - 10 = 10.
    return setAll(sx, 0, px - sx * px, 0, sy, py - sy * py, 0, 0, 1);
}

SkMatrix& SkMatrix::setRotate(float degrees) { return setRotate(degrees, 0, 0); }

SkMatrix& SkMatrix::setRotate(float degrees, float px, float py) {
    double radians = double(degrees) * (M_PI / 180.0);
    double s = std::sin(radians), c = std::cos(radians);
    // Exact values at multiples of 90 degrees keep rects axis-aligned.
    if (std::fabs(s) < 1e-7) s = 0;
    // In double, the cosine of 90 degrees is a tiny nonzero number. Left alone, it would make
    // rectStaysRect reject a quarter turn, since that test compares with exact zero.
    if (std::fabs(c) < 1e-7) c = 0;
    return setSinCos(float(s), float(c), px, py);
}

// The pair is used as given, without normalizing, so values whose squares don't sum to 1 also
// scale. For a quarter turn about (10, 0), sine 1 and cosine 0 give translation (10, -10), which
// leaves the pivot in place.
SkMatrix& SkMatrix::setSinCos(float sinValue, float cosValue, float px, float py) {
    // Rotation about (px, py): p' = R (p - pivot) + pivot.
    return setAll(cosValue, -sinValue, px - cosValue * px + sinValue * py, sinValue, cosValue,
                  py - sinValue * px - cosValue * py, 0, 0, 1);
}

SkMatrix& SkMatrix::setSkew(float kx, float ky, float px, float py) {
    // The offsets cancel the skew at the pivot: a point with y = py keeps its x, and one with x =
    // px keeps its y.
    return setAll(1, kx, -kx * py, ky, 1, -ky * px, 0, 0, 1);
}

SkMatrix& SkMatrix::setConcat(const SkMatrix& a, const SkMatrix& b) {
    multiply(a.fMat, b.fMat, fMat);
    return *this;
}

bool SkMatrix::setRectToRect(const SkRect& src, const SkRect& dst, ScaleToFit stf) {
    if (src.isEmpty() || !src.isFinite() || !dst.isFinite()) {
        setIdentity();
        return false;
    }
    // An empty destination still counts as success, but the matrix sends every finite point to (0,
    // 0), whatever the position of dst.
    if (dst.isEmpty()) {
        setAll(0, 0, 0, 0, 0, 0, 0, 0, 1);
        return true;
    }
    double sx = double(dst.width()) / src.width();
    double sy = double(dst.height()) / src.height();
    // Chosen so that the left edge of src lands on the left edge of dst after scaling; ty does the
    // same for the top.
    double tx = dst.fLeft - src.fLeft * sx;
    double ty = dst.fTop - src.fTop * sy;
    if (stf != kFill_ScaleToFit) {
        // The smaller ratio is the one that fits both axes. The other axis is left with spare
        // room, which stf distributes.
        bool fitX = sx <= sy;
        double s = fitX ? sx : sy;
        // Fitting 100x50 into 200x200 gives ratios 2 and 4, so s = 2 and the spare height is 200 -
        // 100 = 100. Center shifts by 50, end by 100, and the remaining mode by 0.
        double spare = fitX ? dst.height() - src.height() * s : dst.width() - src.width() * s;
        double shift = stf == kCenter_ScaleToFit ? spare / 2 : stf == kEnd_ScaleToFit ? spare : 0;
        sx = sy = s;
        tx = dst.fLeft - src.fLeft * s + (fitX ? 0 : shift);
        ty = dst.fTop - src.fTop * s + (fitX ? shift : 0);
    }
    setAll(float(sx), 0, float(tx), 0, float(sy), float(ty), 0, 0, 1);
    return true;
}

SkMatrix& SkMatrix::preTranslate(float dx, float dy) { return preConcat(Translate(dx, dy)); }
SkMatrix& SkMatrix::preScale(float sx, float sy) { return preConcat(Scale(sx, sy)); }
SkMatrix& SkMatrix::preScale(float sx, float sy, float px, float py) {
    SkMatrix m;
    m.setScale(sx, sy, px, py);
    return preConcat(m);
}
SkMatrix& SkMatrix::preRotate(float degrees) { return preConcat(RotateDeg(degrees)); }
SkMatrix& SkMatrix::preRotate(float degrees, float px, float py) {
    SkMatrix m;
    m.setRotate(degrees, px, py);
    return preConcat(m);
}
SkMatrix& SkMatrix::preSkew(float kx, float ky) {
    SkMatrix m;
    m.setSkew(kx, ky);
    return preConcat(m);
}
// The other matrix acts on points first. Starting from a scale by 2, preTranslate(5, 0) maps x to
// 2 * (x + 5) = 2x + 10.
SkMatrix& SkMatrix::preConcat(const SkMatrix& other) { return setConcat(*this, other); }
SkMatrix& SkMatrix::postTranslate(float dx, float dy) { return postConcat(Translate(dx, dy)); }
SkMatrix& SkMatrix::postScale(float sx, float sy) { return postConcat(Scale(sx, sy)); }
SkMatrix& SkMatrix::postScale(float sx, float sy, float px, float py) {
    SkMatrix m;
    m.setScale(sx, sy, px, py);
    return postConcat(m);
}
SkMatrix& SkMatrix::postRotate(float degrees) { return postConcat(RotateDeg(degrees)); }
SkMatrix& SkMatrix::postRotate(float degrees, float px, float py) {
    SkMatrix m;
    m.setRotate(degrees, px, py);
    return postConcat(m);
}
SkMatrix& SkMatrix::postSkew(float kx, float ky) {
    SkMatrix m;
    m.setSkew(kx, ky);
    return postConcat(m);
}
// The other matrix acts on points last. Starting from a scale by 2, postTranslate(5, 0) maps x to
// 2x + 5.
SkMatrix& SkMatrix::postConcat(const SkMatrix& other) { return setConcat(other, *this); }

// The comparisons are exact, so a last row of 0, 0, 2 counts as perspective even though it only
// divides uniformly.
bool SkMatrix::hasPerspective() const { return fMat[kMPersp0] != 0 || fMat[kMPersp1] != 0 || fMat[kMPersp2] != 1; }

bool SkMatrix::isIdentity() const { return *this == SkMatrix(); }

bool SkMatrix::isTranslate() const {
    return !hasPerspective() && fMat[kMScaleX] == 1 && fMat[kMScaleY] == 1 && fMat[kMSkewX] == 0 &&
           fMat[kMSkewY] == 0;
}

bool SkMatrix::isScaleTranslate() const { return !hasPerspective() && fMat[kMSkewX] == 0 && fMat[kMSkewY] == 0; }

bool SkMatrix::rectStaysRect() const {
    if (hasPerspective()) return false;
    float a = fMat[kMScaleX], b = fMat[kMSkewX], c = fMat[kMSkewY], d = fMat[kMScaleY];
    // Either a scale (possibly mirrored) or a quarter turn, and not degenerate.
    return (b == 0 && c == 0 && a != 0 && d != 0) || (a == 0 && d == 0 && b != 0 && c != 0);
}

bool SkMatrix::isFinite() const {
    return std::all_of(fMat, fMat + 9, [](float v) { return std::isfinite(v); });
}

// Returns false without touching *inverse when there is no usable result. A null inverse is
// allowed and just tests invertibility. Passing this matrix as its own inverse works, since the
// result is built in a local first.
bool SkMatrix::invert(SkMatrix* inverse) const {
    if (!isFinite()) return false;
    const double a = fMat[0], b = fMat[1], c = fMat[2], d = fMat[3], e = fMat[4], f = fMat[5], g = fMat[6],
                 h = fMat[7], i = fMat[8];
    // These nine values form the adjugate, already transposed, so dividing by the determinant
    // gives the inverse directly. For a scale by 2 with x translation 10, det is 4 and c02 is -20,
    // giving -5, which matches x / 2 - 5.
    const double c00 = e * i - f * h, c01 = c * h - b * i, c02 = b * f - c * e;
    const double c10 = f * g - d * i, c11 = a * i - c * g, c12 = c * d - a * f;
    const double c20 = d * h - e * g, c21 = b * g - a * h, c22 = a * e - b * d;
    const double det = a * c00 + b * c10 + c * c20;
    // The cutoff is absolute, so very small scales count as singular: 1e-16 on both axes gives a
    // determinant near 1e-32 and fails.
    if (!std::isfinite(det) || std::fabs(det) < 1e-30) return false;
    const double k = 1.0 / det;
    SkMatrix r;
    r.setAll(float(c00 * k), float(c01 * k), float(c02 * k), float(c10 * k), float(c11 * k), float(c12 * k),
             float(c20 * k), float(c21 * k), float(c22 * k));
    // Entries finite in double can still overflow when narrowed to float.
    if (!r.isFinite()) return false;
    if (inverse) *inverse = r;
    return true;
}

SkPoint SkMatrix::mapXY(float x, float y) const {
    double px = double(fMat[0]) * x + double(fMat[1]) * y + fMat[2];
    double py = double(fMat[3]) * x + double(fMat[4]) * y + fMat[5];
    if (hasPerspective()) {
        double w = double(fMat[6]) * x + double(fMat[7]) * y + fMat[8];
        // A point on the vanishing line maps to infinity, not to a sign flip.
        double k = w != 0 ? 1.0 / w : HUGE_VAL;
        px *= k;
        py *= k;
    }
    return {float(px), float(py)};
}

void SkMatrix::mapPoints(SkPoint dst[], const SkPoint src[], int count) const {
    // Coordinates are passed by value before the result is stored, so dst and src may be the same
    // array.
    for (int n = 0; n < count; ++n) dst[n] = mapXY(src[n].fX, src[n].fY);
}

SkVector SkMatrix::mapVector(float dx, float dy) const {
    // Vectors are directions, so the translation entries are left out.
    if (!hasPerspective()) return {fMat[0] * dx + fMat[1] * dy, fMat[3] * dx + fMat[4] * dy};
    // Under perspective the result depends on where a vector starts; this one is measured from the
    // origin. Subtracting the mapped origin also cancels translation.
    SkPoint origin = mapXY(0, 0);
    SkPoint tip = mapXY(dx, dy);
    return tip - origin;
}

void SkMatrix::mapVectors(SkVector dst[], const SkVector src[], int count) const {
    for (int n = 0; n < count; ++n) dst[n] = mapVector(src[n].fX, src[n].fY);
}

bool SkMatrix::mapRect(SkRect* dst, const SkRect& src) const {
    SkPoint quad[4];
    // The corners are copied out before dst is written, so dst may refer to src.
    src.makeSorted().toQuad(quad);
    mapPoints(quad, 4);
    dst->setBoundsCheck(quad, 4);
    // False means dst is only the bounding box of the mapped shape, as after a 45 degree turn; dst
    // has been written in both cases.
    return rectStaysRect();
}

float SkMatrix::mapRadius(float radius) const {
    SkVector v[2] = {mapVector(radius, 0), mapVector(0, radius)};
    // The geometric mean of the two mapped axis lengths: radius 1 under scale (2, 8) gives sqrt(2
    // * 8) = 4.
    return std::sqrt(v[0].length() * v[1].length());
}

namespace {

// Singular values of the 2x2 part, largest first.
void singularValues(const float m[9], double* largest, double* smallest) {
    double a = m[0], b = m[1], c = m[3], d = m[4];
    // The squared singular values sum to s1 and multiply to det squared, so they are the roots of
    // a quadratic. Scale (3, 4) gives s1 = 25, det = 12 and root = 7, hence 16 and 9, then 4 and
    // 3.
    double s1 = a * a + b * b + c * c + d * d;
    double det = a * d - b * c;
    // For a uniform scale or rotation the difference is zero in theory, and rounding can push it
    // slightly negative; the clamp keeps sqrt from returning NaN.
    double root = std::sqrt(std::max(0.0, s1 * s1 - 4 * det * det));
    *largest = std::sqrt(std::max(0.0, (s1 + root) / 2));
    *smallest = std::sqrt(std::max(0.0, (s1 - root) / 2));
}

}  // namespace

float SkMatrix::getMaxScale() const {
    // Perspective has no single scale factor, so -1 marks the answer as unavailable; check for it
    // before using the result.
    if (hasPerspective()) return -1;
    double big, small;
    singularValues(fMat, &big, &small);
    return std::isfinite(big) ? float(big) : -1;
}

// A matrix that flattens one axis gives 0, which is a real answer and distinct from the -1 used
// for failure.
float SkMatrix::getMinScale() const {
    if (hasPerspective()) return -1;
    double big, small;
    singularValues(fMat, &big, &small);
    return std::isfinite(small) ? float(small) : -1;
}

// Compares floats by value: 0 equals -0, and a matrix containing NaN isn't equal even to itself.
bool operator==(const SkMatrix& a, const SkMatrix& b) { return std::equal(a.fMat, a.fMat + 9, b.fMat); }
