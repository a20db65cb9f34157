// Rounded rectangles: a rect with an elliptical radius (x, y) at each corner,
// in the order upper-left, upper-right, lower-right, lower-left. Radii that do
// not fit are scaled down together so that adjacent corners meet; a radius with
// a zero axis is square. Plain values: any thread.
#pragma once

#include "core/SkPoint.h"
#include "core/SkRect.h"

class SkMatrix;

class SkRRect {
public:
    enum Type { kEmpty_Type, kRect_Type, kOval_Type, kSimple_Type, kNinePatch_Type, kComplex_Type };
    enum Corner { kUpperLeft_Corner, kUpperRight_Corner, kLowerRight_Corner, kLowerLeft_Corner };

    SkRRect() = default;

    static SkRRect MakeEmpty() { return {}; }
    static SkRRect MakeRect(const SkRect& r) {
        SkRRect rr;
        rr.setRect(r);
        return rr;
    }
    static SkRRect MakeOval(const SkRect& oval) {
        SkRRect rr;
        rr.setOval(oval);
        return rr;
    }
    static SkRRect MakeRectXY(const SkRect& rect, float xRad, float yRad) {
        SkRRect rr;
        rr.setRectXY(rect, xRad, yRad);
        return rr;
    }

    Type getType() const { return fType; }
    Type type() const { return fType; }
    bool isEmpty() const { return fType == kEmpty_Type; }
    bool isRect() const { return fType == kRect_Type; }
    bool isOval() const { return fType == kOval_Type; }
    bool isSimple() const { return fType == kSimple_Type; }
    bool isNinePatch() const { return fType == kNinePatch_Type; }
    bool isComplex() const { return fType == kComplex_Type; }

    float width() const { return fRect.width(); }
    float height() const { return fRect.height(); }
    const SkRect& rect() const { return fRect; }
    const SkRect& getBounds() const { return fRect; }
    SkVector radii(Corner corner) const { return fRadii[corner]; }
    // The upper-left radius, which all corners share in the simple case.
    SkVector getSimpleRadii() const { return fRadii[kUpperLeft_Corner]; }

    void setEmpty() { *this = SkRRect(); }
    // A sorted copy of rect with square corners; empty when rect is empty or not finite.
    void setRect(const SkRect& rect);
    void setOval(const SkRect& oval);
    // Same radii at every corner; non-positive radii give square corners.
    void setRectXY(const SkRect& rect, float xRad, float yRad);
    void setRectRadii(const SkRect& rect, const SkVector radii[4]);

    // Moves every edge in by (dx, dy) and shrinks non-zero radii by the same;
    // radii reaching zero become square. Negative values grow the rrect. A rect
    // that collapses becomes empty at its centre.
    void inset(float dx, float dy, SkRRect* dst) const;
    void inset(float dx, float dy) { inset(dx, dy, this); }
    void outset(float dx, float dy, SkRRect* dst) const { inset(-dx, -dy, dst); }
    void outset(float dx, float dy) { inset(-dx, -dy, this); }
    void offset(float dx, float dy) { fRect.offset(dx, dy); }
    SkRRect makeOffset(float dx, float dy) const {
        SkRRect rr = *this;
        rr.offset(dx, dy);
        return rr;
    }

    // True when rect lies inside the rounded shape.
    bool contains(const SkRect& rect) const;
    bool isValid() const;
    // False (dst untouched) unless the matrix is a non-degenerate scale and translation.
    bool transform(const SkMatrix& matrix, SkRRect* dst) const;

    bool operator==(const SkRRect& other) const;
    bool operator!=(const SkRRect& other) const { return !(*this == other); }

private:
    void classify();

    SkRect fRect;
    SkVector fRadii[4];
    Type fType = kEmpty_Type;
};
