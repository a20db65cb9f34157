// Paths: contours of lines, quadratics, conics (weighted quadratics) and cubics,
// each starting with a move and optionally closed, with a fill type. A value
// type (copying shares nothing); any thread, one writer at a time.
#pragma once

#include "core/SkMatrix.h"
#include "core/SkPathTypes.h"
#include "core/SkPoint.h"
#include "core/SkRect.h"

#include <vector>

class SkRRect;

class SkPath {
public:
    enum Verb { kMove_Verb, kLine_Verb, kQuad_Verb, kConic_Verb, kCubic_Verb, kClose_Verb, kDone_Verb };
    enum AddPathMode { kAppend_AddPathMode, kExtend_AddPathMode };

    SkPath() = default;
    explicit SkPath(SkPathFillType fillType) : fFillType(fillType) {}

    // A path from raw arrays (untrusted data): verbs are SkPathVerb values,
    // each move or line takes one point, a quad or conic two, a cubic three, a
    // close none, and each conic one weight. Everything is checked before
    // anything is read: null arrays with non-zero counts, negative counts, a
    // point count that is not what the verbs need, a conic without its weight,
    // an unknown verb, a first verb other than a move, or a non-finite point or
    // weight all give an empty path.
    static SkPath Make(const SkPoint points[], int pointCount, const uint8_t verbs[], int verbCount,
                       const float conicWeights[], int conicWeightCount, SkPathFillType fillType,
                       bool isVolatile = false);
    static SkPath Rect(const SkRect& rect, SkPathDirection dir = SkPathDirection::kCW, unsigned startIndex = 0);
    static SkPath Oval(const SkRect& oval, SkPathDirection dir = SkPathDirection::kCW);
    static SkPath Circle(float x, float y, float radius, SkPathDirection dir = SkPathDirection::kCW);
    static SkPath RRect(const SkRRect& rrect, SkPathDirection dir = SkPathDirection::kCW);
    static SkPath Polygon(const SkPoint points[], int count, bool isClosed,
                          SkPathFillType fillType = SkPathFillType::kWinding, bool isVolatile = false);
    static SkPath Line(SkPoint a, SkPoint b);

    SkPathFillType getFillType() const { return fFillType; }
    void setFillType(SkPathFillType fillType) { fFillType = fillType; }
    bool isInverseFillType() const { return SkPathFillType_IsInverse(fFillType); }
    void toggleInverseFillType() { fFillType = SkPathFillType(int(fFillType) ^ 2); }
    bool isVolatile() const { return fIsVolatile; }
    SkPath& setIsVolatile(bool isVolatile) {
        fIsVolatile = isVolatile;
        return *this;
    }

    bool isEmpty() const { return fVerbs.empty(); }
    // False when any point is NaN or infinite.
    bool isFinite() const;
    int countPoints() const { return int(fPoints.size()); }
    int countVerbs() const { return int(fVerbs.size()); }
    SkPoint getPoint(int index) const;
    // Copies up to max points; returns the total count.
    int getPoints(SkPoint points[], int max) const;
    int getVerbs(uint8_t verbs[], int max) const;
    bool getLastPt(SkPoint* lastPt) const;
    uint32_t getSegmentMasks() const;
    // True when the path is a single line segment (move + line); ends into line.
    bool isLine(SkPoint line[2]) const;
    // True when the path is one closed or open axis-aligned rectangle.
    bool isRect(SkRect* rect, bool* isClosed = nullptr, SkPathDirection* direction = nullptr) const;

    // Empties the path (the fill type stays).
    SkPath& reset();
    SkPath& rewind() { return reset(); }

    SkPath& moveTo(float x, float y);
    SkPath& moveTo(SkPoint p) { return moveTo(p.fX, p.fY); }
    SkPath& rMoveTo(float dx, float dy);
    SkPath& lineTo(float x, float y);
    SkPath& lineTo(SkPoint p) { return lineTo(p.fX, p.fY); }
    SkPath& rLineTo(float dx, float dy);
    SkPath& quadTo(float x1, float y1, float x2, float y2);
    SkPath& quadTo(SkPoint p1, SkPoint p2) { return quadTo(p1.fX, p1.fY, p2.fX, p2.fY); }
    // A weight of 1 is a quad; non-positive or non-finite weights give a line to the end.
    SkPath& conicTo(float x1, float y1, float x2, float y2, float w);
    SkPath& conicTo(SkPoint p1, SkPoint p2, float w) { return conicTo(p1.fX, p1.fY, p2.fX, p2.fY, w); }
    SkPath& cubicTo(float x1, float y1, float x2, float y2, float x3, float y3);
    SkPath& cubicTo(SkPoint p1, SkPoint p2, SkPoint p3) {
        return cubicTo(p1.fX, p1.fY, p2.fX, p2.fY, p3.fX, p3.fY);
    }
    SkPath& close();

    // New closed contours. startIndex picks the first corner (clockwise from top-left).
    SkPath& addRect(const SkRect& rect, SkPathDirection dir = SkPathDirection::kCW, unsigned startIndex = 0);
    SkPath& addRect(float left, float top, float right, float bottom, SkPathDirection dir = SkPathDirection::kCW) {
        return addRect(SkRect::MakeLTRB(left, top, right, bottom), dir);
    }
    SkPath& addOval(const SkRect& oval, SkPathDirection dir = SkPathDirection::kCW);
    // Nothing for a negative or non-finite radius.
    SkPath& addCircle(float x, float y, float radius, SkPathDirection dir = SkPathDirection::kCW);
    SkPath& addRRect(const SkRRect& rrect, SkPathDirection dir = SkPathDirection::kCW);
    SkPath& addRoundRect(const SkRect& rect, float rx, float ry, SkPathDirection dir = SkPathDirection::kCW);
    SkPath& addPoly(const SkPoint points[], int count, bool close);
    // An elliptical arc on oval, angles in degrees clockwise from the positive x axis.
    SkPath& addArc(const SkRect& oval, float startAngleDeg, float sweepAngleDeg);
    SkPath& arcTo(const SkRect& oval, float startAngleDeg, float sweepAngleDeg, bool forceMoveTo);
    SkPath& addPath(const SkPath& src, float dx, float dy, AddPathMode mode = kAppend_AddPathMode);
    SkPath& addPath(const SkPath& src, AddPathMode mode = kAppend_AddPathMode) { return addPath(src, 0, 0, mode); }
    SkPath& addPath(const SkPath& src, const SkMatrix& matrix, AddPathMode mode = kAppend_AddPathMode);

    // Bounds of every point, control points included (empty for no points).
    const SkRect& getBounds() const;
    // Bounds of the curves themselves.
    SkRect computeTightBounds() const;

    // dst (or this when null) becomes the path mapped through matrix.
    void transform(const SkMatrix& matrix, SkPath* dst = nullptr) const;
    void transform(const SkMatrix& matrix, SkPath* dst, int /*applyPerspectiveClip*/) const { transform(matrix, dst); }
    SkPath makeTransform(const SkMatrix& matrix) const;
    void offset(float dx, float dy, SkPath* dst = nullptr) const;
    SkPath makeOffset(float dx, float dy) const;
    SkPath makeScale(float sx, float sy) const { return makeTransform(SkMatrix::Scale(sx, sy)); }

    // Whether (x, y) is inside under the fill type, curves flattened finely;
    // open contours count as closed.
    bool contains(float x, float y) const;

    // Contours with curves (conics included) replaced by line segments no more
    // than tolerance from the curve, in the path's own units.
    SkPath flattened(float tolerance) const;

    friend bool operator==(const SkPath& a, const SkPath& b);
    friend bool operator!=(const SkPath& a, const SkPath& b) { return !(a == b); }

    // Walks the verbs as stored: next() fills pts with the segment's points,
    // the previous end point first (a move gives its one point, a close none).
    class RawIter {
    public:
        RawIter() = default;
        explicit RawIter(const SkPath& path) { setPath(path); }
        void setPath(const SkPath& path);
        Verb next(SkPoint pts[4]);
        Verb peek() const;
        float conicWeight() const { return fConicWeight; }

    private:
        const SkPath* fPath = nullptr;
        size_t fVerb = 0, fPoint = 0, fWeight = 0;
        SkPoint fLast, fMoveTo;
        float fConicWeight = 1;
    };

    // Walks contours as drawn: a close (or, with forceClose, the end of an open
    // contour) first gives a line back to the contour's start when needed, then
    // kClose_Verb with pts[0] the last point and pts[1] the start. Moves that
    // begin no segment are skipped.
    class Iter {
    public:
        Iter() = default;
        Iter(const SkPath& path, bool forceClose) { setPath(path, forceClose); }
        void setPath(const SkPath& path, bool forceClose);
        Verb next(SkPoint pts[4]);
        float conicWeight() const { return fConicWeight; }
        // True when the contour being walked ends with a close (or forceClose).
        bool isClosedContour() const;
        // True when the last line returned was added to close the contour.
        bool isCloseLine() const { return fCloseLine; }

    private:
        const SkPath* fPath = nullptr;
        bool fForceClose = false;
        size_t fVerb = 0, fPoint = 0, fWeight = 0;
        SkPoint fLast, fMoveTo;
        bool fCloseLine = false, fSegmentSinceMove = false, fPendingCloseVerb = false;
        float fConicWeight = 1;
    };

private:
    friend class RawIter;
    friend class Iter;

    void injectMoveIfNeeded();
    void dirty() { fBoundsValid = false; }

    std::vector<SkPoint> fPoints;
    std::vector<uint8_t> fVerbs;  // SkPathVerb values
    std::vector<float> fConicWeights;
    SkPathFillType fFillType = SkPathFillType::kWinding;
    bool fIsVolatile = false;
    // Point index of the current contour's move; after a close the next
    // segment starts a new contour there.
    int fLastMoveIndex = -1;
    bool fNeedsMove = true;
    mutable SkRect fBounds;
    mutable bool fBoundsValid = true;
};
