/*
 * Keeps a rectangle, its four corner radii and a shape type in step. Each setter passes through
 * setRect, which sorts the bounds and turns away empty or non-finite ones, and classify runs after
 * the radii are final because it derives the type from them. inset and transform work out new
 * bounds and radii, then hand both to setRectRadii on dst, so results obey the same limits.
 */
#include "core/SkRRect.h"

#include "core/SkMatrix.h"

#include <algorithm>
#include <cmath>

namespace {

bool isFinite(float v) { return std::isfinite(v); }

}  // namespace

void SkRRect::setRect(const SkRect& rect) {
    SkRect sorted = rect.makeSorted();
    if (!sorted.isFinite() || sorted.isEmpty()) {
        setEmpty();
        // A finite rect without area keeps its position; NaN or infinite bounds leave just what
        // setEmpty stored.
        if (sorted.isFinite()) fRect = sorted;
        return;
    }
    fRect = sorted;
    for (SkVector& r : fRadii) r = {0, 0};
    fType = kRect_Type;
}

void SkRRect::setOval(const SkRect& oval) {
    setRect(oval);
    // setRect ends in kRect_Type only when it accepted the bounds, so any other type means there
    // is nothing to round.
    if (fType != kRect_Type) return;
    SkVector r{fRect.width() / 2, fRect.height() / 2};
    for (SkVector& radius : fRadii) radius = r;
    classify();
}

void SkRRect::setRectXY(const SkRect& rect, float xRad, float yRad) {
    SkVector radii[4];
    for (SkVector& r : radii) r = {xRad, yRad};
    setRectRadii(rect, radii);
}

void SkRRect::setRectRadii(const SkRect& rect, const SkVector radii[4]) {
    // This zeroes fRadii before radii is read, so radii must not point into this object's own
    // array.
    setRect(rect);
    if (fType != kRect_Type) return;
    for (int n = 0; n < 4; ++n) {
        SkVector r = radii[n];
        // One unusable axis squares the whole corner: {5, 0} and {-1, 8} both become {0, 0}.
        if (!isFinite(r.fX) || !isFinite(r.fY) || r.fX <= 0 || r.fY <= 0) r = {0, 0};
        fRadii[n] = r;
    }
    // Adjacent corners must not overlap along an edge: one common scale for all.
    double w = fRect.width(), h = fRect.height();
    double scale = 1;
    auto fit = [&](double a, double b, double limit) {
        // Width 100 with top radii 80 and 40 gives 100 / 120, about 0.83, so they shrink to about
        // 66.7 and 33.3. The smallest ratio of the four edges wins.
        if (a + b > limit) scale = std::min(scale, limit / (a + b));
    };
    fit(fRadii[kUpperLeft_Corner].fX, fRadii[kUpperRight_Corner].fX, w);
    fit(fRadii[kLowerLeft_Corner].fX, fRadii[kLowerRight_Corner].fX, w);
    fit(fRadii[kUpperLeft_Corner].fY, fRadii[kLowerLeft_Corner].fY, h);
    fit(fRadii[kUpperRight_Corner].fY, fRadii[kLowerRight_Corner].fY, h);
    if (scale < 1) {
        for (SkVector& r : fRadii) {
            r.fX = float(r.fX * scale);
            r.fY = float(r.fY * scale);
        }
    }
    classify();
}

void SkRRect::classify() {
    if (fRect.isEmpty()) {
        fType = kEmpty_Type;
        return;
    }
    bool allSquare = true, allSame = true;
    for (const SkVector& r : fRadii) {
        allSquare = allSquare && r.fX == 0 && r.fY == 0;
        allSame = allSame && r == fRadii[0];
    }
    // All-zero radii are also all the same, so this test must come first. A 100 x 40 rect given
    // radii {60, 20} is scaled to {50, 16.7}: half the width but not half the height, hence simple
    // and not oval.
    if (allSquare) {
        fType = kRect_Type;
    } else if (allSame && fRadii[0].fX >= fRect.width() / 2 && fRadii[0].fY >= fRect.height() / 2) {
        fType = kOval_Type;
    } else if (allSame) {
        fType = kSimple_Type;
    } else if (fRadii[kUpperLeft_Corner].fX == fRadii[kLowerLeft_Corner].fX &&
               fRadii[kUpperRight_Corner].fX == fRadii[kLowerRight_Corner].fX &&
               fRadii[kUpperLeft_Corner].fY == fRadii[kUpperRight_Corner].fY &&
               fRadii[kLowerLeft_Corner].fY == fRadii[kLowerRight_Corner].fY) {
        fType = kNinePatch_Type;
    } else {
        fType = kComplex_Type;
    }
}

void SkRRect::inset(float dx, float dy, SkRRect* dst) const {
    SkRect r = fRect.makeInset(dx, dy);
    if (!r.isFinite()) {
        dst->setEmpty();
        return;
    }
    if (r.fLeft >= r.fRight || r.fTop >= r.fBottom) {
        // Collapsed: an empty rrect at the centre of what is left.
        if (r.fLeft >= r.fRight) r.fLeft = r.fRight = r.centerX();
        if (r.fTop >= r.fBottom) r.fTop = r.fBottom = r.centerY();
        dst->setEmpty();
        dst->fRect = r;
        return;
    }
    // A local copy lets dst be this object, since setRect clears fRadii. A radius of 5 inset by 8
    // goes negative and setRectRadii squares that corner.
    SkVector radii[4];
    for (int n = 0; n < 4; ++n) {
        radii[n] = fRadii[n];
        // Square corners stay square; rounded ones follow the edge.
        if (radii[n].fX != 0) radii[n].fX -= dx;
        if (radii[n].fY != 0) radii[n].fY -= dy;
    }
    dst->setRectRadii(r, radii);
}

bool SkRRect::contains(const SkRect& rect) const {
    if (isEmpty() || !fRect.contains(rect)) return false;
    if (isRect()) return true;
    // Each corner of rect must be inside the ellipse of the corner it falls in.
    const SkPoint corners[4] = {{rect.fLeft, rect.fTop},
                                {rect.fRight, rect.fTop},
                                {rect.fRight, rect.fBottom},
                                {rect.fLeft, rect.fBottom}};
    for (int n = 0; n < 4; ++n) {
        SkVector r = fRadii[n];
        if (r.fX == 0 || r.fY == 0) continue;
        float cx = (n == 0 || n == 3) ? fRect.fLeft + r.fX : fRect.fRight - r.fX;
        float cy = (n < 2) ? fRect.fTop + r.fY : fRect.fBottom - r.fY;
        float px = corners[n].fX, py = corners[n].fY;
        bool outward = ((n == 0 || n == 3) ? px < cx : px > cx) && (n < 2 ? py < cy : py > cy);
        if (!outward) continue;
        // With radii {10, 10} and bounds starting at the origin, (2, 2) gives 0.64 + 0.64 = 1.28,
        // outside; (3, 3) gives 0.98, inside. The shape is convex, so four corners inside are
        // enough.
        double nx = (px - cx) / r.fX, ny = (py - cy) / r.fY;
        if (nx * nx + ny * ny > 1) return false;
    }
    return true;
}

bool SkRRect::isValid() const {
    if (!fRect.isFinite() || !fRect.isSorted()) return false;
    for (const SkVector& r : fRadii) {
        if (!(r.fX >= 0 && r.fY >= 0)) return false;
    }
    return true;
}

bool SkRRect::transform(const SkMatrix& matrix, SkRRect* dst) const {
    if (!matrix.isScaleTranslate() || matrix.getScaleX() == 0 || matrix.getScaleY() == 0) return false;
    const float sx = matrix.getScaleX(), sy = matrix.getScaleY();
    SkVector radii[4];
    for (int n = 0; n < 4; ++n) {
        // A mirrored axis moves each corner to the opposite side.
        bool left = (n == 0 || n == 3) != (sx < 0);
        bool top = (n < 2) != (sy < 0);
        // With sx = -1, corner 0 gets left false and top true, so its radii land in slot 1.
        radii[top ? (left ? 0 : 1) : (left ? 3 : 2)] = {std::fabs(sx) * fRadii[n].fX, std::fabs(sy) * fRadii[n].fY};
    }
    dst->setRectRadii(matrix.mapRect(fRect), radii);
    return true;
}

bool SkRRect::operator==(const SkRRect& other) const {
    return fType == other.fType && fRect == other.fRect && std::equal(fRadii, fRadii + 4, other.fRadii);
}
