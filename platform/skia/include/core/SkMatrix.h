// 3x3 matrices mapping (x, y, 1) column vectors, row-major:
//   | scaleX skewX  transX |
//   | skewY  scaleY transY |
//   | persp0 persp1 persp2 |
// Affine matrices keep the last row 0 0 1; the general (perspective) case
// divides by the mapped w. "pre" operations apply before this matrix (in local
// space), "post" after it. Plain values: any thread.
#pragma once

#include "core/SkPoint.h"
#include "core/SkRect.h"
#include "core/SkTypes.h"

class SkMatrix {
public:
    enum {
        kMScaleX = 0, kMSkewX = 1, kMTransX = 2,
        kMSkewY = 3, kMScaleY = 4, kMTransY = 5,
        kMPersp0 = 6, kMPersp1 = 7, kMPersp2 = 8,
    };
    // How setRectToRect fits src into dst: kFill stretches each axis; the others
    // keep the aspect ratio and align the scaled src to dst's start, centre or end.
    enum ScaleToFit { kFill_ScaleToFit, kStart_ScaleToFit, kCenter_ScaleToFit, kEnd_ScaleToFit };

    constexpr SkMatrix() = default;

    static SkMatrix I() { return {}; }
    static SkMatrix Translate(float dx, float dy);
    static SkMatrix Translate(SkVector d) { return Translate(d.fX, d.fY); }
    static SkMatrix Scale(float sx, float sy);
    static SkMatrix RotateDeg(float degrees);
    static SkMatrix RotateDeg(float degrees, SkPoint pivot);
    static SkMatrix RotateRad(float radians) { return RotateDeg(SkRadiansToDegrees(radians)); }
    static SkMatrix MakeAll(float scaleX, float skewX, float transX, float skewY, float scaleY, float transY,
                            float persp0, float persp1, float persp2);
    // Identity when src is empty or dst has no finite size.
    static SkMatrix RectToRect(const SkRect& src, const SkRect& dst, ScaleToFit stf = kFill_ScaleToFit);
    static SkMatrix MakeRectToRect(const SkRect& src, const SkRect& dst, ScaleToFit stf) {
        return RectToRect(src, dst, stf);
    }
    static SkMatrix Concat(const SkMatrix& a, const SkMatrix& b);

    float get(int index) const { return fMat[index]; }
    float operator[](int index) const { return fMat[index]; }
    float rc(int row, int column) const { return fMat[row * 3 + column]; }
    float getScaleX() const { return fMat[kMScaleX]; }
    float getScaleY() const { return fMat[kMScaleY]; }
    float getSkewX() const { return fMat[kMSkewX]; }
    float getSkewY() const { return fMat[kMSkewY]; }
    float getTranslateX() const { return fMat[kMTransX]; }
    float getTranslateY() const { return fMat[kMTransY]; }
    float getPerspX() const { return fMat[kMPersp0]; }
    float getPerspY() const { return fMat[kMPersp1]; }
    // Row-major copy of the nine values.
    void get9(float buffer[9]) const;

    SkMatrix& set(int index, float value) {
        fMat[index] = value;
        return *this;
    }
    SkMatrix& setScaleX(float v) { return set(kMScaleX, v); }
    SkMatrix& setScaleY(float v) { return set(kMScaleY, v); }
    SkMatrix& setSkewX(float v) { return set(kMSkewX, v); }
    SkMatrix& setSkewY(float v) { return set(kMSkewY, v); }
    SkMatrix& setTranslateX(float v) { return set(kMTransX, v); }
    SkMatrix& setTranslateY(float v) { return set(kMTransY, v); }
    SkMatrix& setAll(float scaleX, float skewX, float transX, float skewY, float scaleY, float transY,
                     float persp0, float persp1, float persp2);
    SkMatrix& set9(const float buffer[9]);
    SkMatrix& reset() { return setIdentity(); }
    SkMatrix& setIdentity() {
        *this = SkMatrix();
        return *this;
    }
    SkMatrix& setTranslate(float dx, float dy);
    SkMatrix& setScale(float sx, float sy);
    SkMatrix& setScale(float sx, float sy, float px, float py);
    SkMatrix& setRotate(float degrees);
    SkMatrix& setRotate(float degrees, float px, float py);
    SkMatrix& setSinCos(float sinValue, float cosValue, float px = 0, float py = 0);
    SkMatrix& setSkew(float kx, float ky, float px = 0, float py = 0);
    // this = a * b (b applied first).
    SkMatrix& setConcat(const SkMatrix& a, const SkMatrix& b);
    // False (and the matrix set to identity) when src is empty or dst not finite.
    bool setRectToRect(const SkRect& src, const SkRect& dst, ScaleToFit stf);

    SkMatrix& preTranslate(float dx, float dy);
    SkMatrix& preScale(float sx, float sy);
    SkMatrix& preScale(float sx, float sy, float px, float py);
    SkMatrix& preRotate(float degrees);
    SkMatrix& preRotate(float degrees, float px, float py);
    SkMatrix& preSkew(float kx, float ky);
    SkMatrix& preConcat(const SkMatrix& other);
    SkMatrix& postTranslate(float dx, float dy);
    SkMatrix& postScale(float sx, float sy);
    SkMatrix& postScale(float sx, float sy, float px, float py);
    SkMatrix& postRotate(float degrees);
    SkMatrix& postRotate(float degrees, float px, float py);
    SkMatrix& postSkew(float kx, float ky);
    SkMatrix& postConcat(const SkMatrix& other);

    bool isIdentity() const;
    bool isTranslate() const;
    bool isScaleTranslate() const;
    bool hasPerspective() const;
    // True when axis-aligned rects map to axis-aligned rects.
    bool rectStaysRect() const;
    bool isFinite() const;

    // False (and *inverse untouched) when the matrix is singular or not finite.
    [[nodiscard]] bool invert(SkMatrix* inverse) const;

    void mapPoints(SkPoint dst[], const SkPoint src[], int count) const;
    void mapPoints(SkPoint pts[], int count) const { mapPoints(pts, pts, count); }
    SkPoint mapXY(float x, float y) const;
    void mapXY(float x, float y, SkPoint* result) const { *result = mapXY(x, y); }
    SkPoint mapPoint(SkPoint p) const { return mapXY(p.fX, p.fY); }
    // Vectors ignore translation (and, for perspective, map at the origin).
    void mapVectors(SkVector dst[], const SkVector src[], int count) const;
    SkVector mapVector(float dx, float dy) const;
    // dst = bounds of src's four mapped corners; the result says whether the
    // mapped rect is exactly dst (the matrix keeps rects axis-aligned).
    bool mapRect(SkRect* dst, const SkRect& src) const;
    bool mapRect(SkRect* rect) const { return mapRect(rect, *rect); }
    SkRect mapRect(const SkRect& src) const {
        SkRect dst;
        mapRect(&dst, src);
        return dst;
    }
    // Length of the radius vector mapped, averaged over two perpendicular axes.
    float mapRadius(float radius) const;

    // Largest and smallest stretch of a unit vector (affine part); -1 with perspective.
    float getMaxScale() const;
    float getMinScale() const;

    friend bool operator==(const SkMatrix& a, const SkMatrix& b);
    friend bool operator!=(const SkMatrix& a, const SkMatrix& b) { return !(a == b); }
    friend SkMatrix operator*(const SkMatrix& a, const SkMatrix& b) { return Concat(a, b); }

private:
    float fMat[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
};
