/*
 * Builds, measures, transforms and walks 2D paths kept as three arrays: verbs, points and conic
 * weights, where a verb's kind fixes how many points and weights it consumes. Shape helpers such
 * as addRRect and arcTo end up in moveTo, the segment calls and close, which keep the arrays in
 * step. fNeedsMove and fLastMoveIndex make a segment that follows a close open a new contour
 * first. Flattening to lines serves hit testing and perspective transforms. RawIter replays the
 * verbs as stored, while Iter drops empty moves and adds closing lines.
 */
#include "core/SkPath.h"

#include "Conics.h"
#include "core/SkRRect.h"

#include <algorithm>
#include <cmath>

namespace {

// Larger arrays from SkPath::Make are refused as corrupt rather than trusted.
constexpr int kMaxMakeCount = 1 << 24;
// A conic follows an elliptical arc exactly when its weight is the cosine of half the arc's angle,
// hence 45° for a quarter turn.
constexpr float kQuarterWeight = 0.70710678118654752f;  // cos(45°)

// Counts the points a verb stores, leaving out the start point it inherits from the verb before
// it. -1 marks a byte that is no known verb, which Make relies on to reject bad input.
int pointsOfVerb(uint8_t verb) {
    switch (SkPathVerb(verb)) {
        case SkPathVerb::kMove:
        case SkPathVerb::kLine: return 1;
        case SkPathVerb::kQuad:
        case SkPathVerb::kConic: return 2;
        case SkPathVerb::kCubic: return 3;
        case SkPathVerb::kClose: return 0;
    }
    return -1;
}

}  // namespace

// Validates the arrays in full, then replays them through the normal building calls. Failure gives
// a default empty path that ignores fillType and isVolatile. The result can differ from the input
// arrays: a conic of weight 1 is stored as a quad, repeated closes collapse into one, and a
// segment right after a close gets a move of its own.
SkPath SkPath::Make(const SkPoint points[], int pointCount, const uint8_t verbs[], int verbCount,
                    const float conicWeights[], int conicWeightCount, SkPathFillType fillType, bool isVolatile) {
    if (pointCount < 0 || verbCount < 0 || conicWeightCount < 0 || pointCount > kMaxMakeCount ||
        verbCount > kMaxMakeCount || conicWeightCount > kMaxMakeCount) {
        return {};
    }
    if ((verbCount > 0 && !verbs) || (pointCount > 0 && !points) || (conicWeightCount > 0 && !conicWeights)) {
        return {};
    }
    // Count what the verbs need before touching points or weights.
    int64_t neededPoints = 0, neededWeights = 0;
    for (int n = 0; n < verbCount; ++n) {
        int count = pointsOfVerb(verbs[n]);
        if (count < 0) return {};
        // A leading segment would make the building calls insert a move at the origin, so such
        // input is refused.
        if (n == 0 && SkPathVerb(verbs[n]) != SkPathVerb::kMove) return {};
        neededPoints += count;
        if (SkPathVerb(verbs[n]) == SkPathVerb::kConic) ++neededWeights;
    }
    // Equality has to be exact, because the replay below advances p and w by verb alone with no
    // further bounds checks. Move, quad, close needs 1 + 2 + 0 = 3 points and no weights.
    if (neededPoints != pointCount || neededWeights != conicWeightCount) return {};
    for (int n = 0; n < pointCount; ++n) {
        if (!points[n].isFinite()) return {};
    }
    for (int n = 0; n < conicWeightCount; ++n) {
        if (!std::isfinite(conicWeights[n]) || conicWeights[n] <= 0) return {};
    }

    SkPath path(fillType);
    path.setIsVolatile(isVolatile);
    const SkPoint* p = points;
    const float* w = conicWeights;
    for (int n = 0; n < verbCount; ++n) {
        switch (SkPathVerb(verbs[n])) {
            case SkPathVerb::kMove: path.moveTo(p[0]); break;
            case SkPathVerb::kLine: path.lineTo(p[0]); break;
            case SkPathVerb::kQuad: path.quadTo(p[0], p[1]); break;
            case SkPathVerb::kConic: path.conicTo(p[0], p[1], *w++); break;
            case SkPathVerb::kCubic: path.cubicTo(p[0], p[1], p[2]); break;
            case SkPathVerb::kClose: path.close(); break;
        }
        p += pointsOfVerb(verbs[n]);
    }
    return path;
}

SkPath SkPath::Rect(const SkRect& rect, SkPathDirection dir, unsigned startIndex) {
    return SkPath().addRect(rect, dir, startIndex);
}

SkPath SkPath::Oval(const SkRect& oval, SkPathDirection dir) { return SkPath().addOval(oval, dir); }

SkPath SkPath::Circle(float x, float y, float radius, SkPathDirection dir) {
    return SkPath().addCircle(x, y, radius, dir);
}

SkPath SkPath::RRect(const SkRRect& rrect, SkPathDirection dir) { return SkPath().addRRect(rrect, dir); }

SkPath SkPath::Polygon(const SkPoint points[], int count, bool isClosed, SkPathFillType fillType, bool isVolatile) {
    SkPath path(fillType);
    path.setIsVolatile(isVolatile);
    path.addPoly(points, count, isClosed);
    return path;
}

SkPath SkPath::Line(SkPoint a, SkPoint b) { return SkPath().moveTo(a).lineTo(b); }

bool SkPath::isFinite() const {
    return std::all_of(fPoints.begin(), fPoints.end(), [](const SkPoint& p) { return p.isFinite(); });
}

SkPoint SkPath::getPoint(int index) const {
    return index >= 0 && index < countPoints() ? fPoints[size_t(index)] : SkPoint{};
}

// Returns the full count whatever max is, so a caller can pass null first to learn the size.
int SkPath::getPoints(SkPoint points[], int max) const {
    if (points && max > 0) std::copy_n(fPoints.begin(), std::min(max, countPoints()), points);
    return countPoints();
}

int SkPath::getVerbs(uint8_t verbs[], int max) const {
    if (verbs && max > 0) std::copy_n(fVerbs.begin(), std::min(max, countVerbs()), verbs);
    return countVerbs();
}

// An empty path writes the origin and returns false; rMoveTo and rLineTo ignore the result and so
// count from (0, 0).
bool SkPath::getLastPt(SkPoint* lastPt) const {
    if (fPoints.empty()) {
        if (lastPt) *lastPt = {};
        return false;
    }
    if (lastPt) *lastPt = fPoints.back();
    return true;
}

uint32_t SkPath::getSegmentMasks() const {
    uint32_t mask = 0;
    for (uint8_t v : fVerbs) {
        switch (SkPathVerb(v)) {
            case SkPathVerb::kLine: mask |= kLine_SkPathSegmentMask; break;
            case SkPathVerb::kQuad: mask |= kQuad_SkPathSegmentMask; break;
            case SkPathVerb::kConic: mask |= kConic_SkPathSegmentMask; break;
            case SkPathVerb::kCubic: mask |= kCubic_SkPathSegmentMask; break;
            default: break;
        }
    }
    return mask;
}

// Accepts exactly one move and one line; a trailing close makes it fail. The output is written
// only on success.
bool SkPath::isLine(SkPoint line[2]) const {
    if (fVerbs.size() != 2 || SkPathVerb(fVerbs[0]) != SkPathVerb::kMove ||
        SkPathVerb(fVerbs[1]) != SkPathVerb::kLine) {
        return false;
    }
    if (line) {
        line[0] = fPoints[0];
        line[1] = fPoints[1];
    }
    return true;
}

bool SkPath::isRect(SkRect* rect, bool* isClosed, SkPathDirection* direction) const {
    // One contour: a move, three or four lines, optionally a close.
    size_t n = fVerbs.size();
    bool closed = n > 0 && SkPathVerb(fVerbs.back()) == SkPathVerb::kClose;
    // With no verbs this unsigned subtraction wraps round, but the n < 4 test on the next line
    // rejects that case before lines is used. Move, three lines and close give 5 - 1 - 1 = 3.
    size_t lines = n - 1 - (closed ? 1 : 0);
    if (n < 4 || SkPathVerb(fVerbs[0]) != SkPathVerb::kMove || (lines != 3 && lines != 4)) return false;
    for (size_t v = 1; v <= lines; ++v) {
        if (SkPathVerb(fVerbs[v]) != SkPathVerb::kLine) return false;
    }
    // A fourth line has to come back to the start; with three, the last edge is implied and is
    // checked below as c[3] to c[0].
    if (lines == 4 && fPoints[4] != fPoints[0]) return false;
    // Alternating horizontal and vertical edges, each of non-zero length.
    SkPoint c[4] = {fPoints[0], fPoints[1], fPoints[2], fPoints[3]};
    for (int e = 0; e < 4; ++e) {
        SkPoint a = c[e], b = c[(e + 1) % 4];
        bool horizontal = a.fY == b.fY && a.fX != b.fX;
        bool vertical = a.fX == b.fX && a.fY != b.fY;
        if (!(horizontal || vertical)) return false;
        SkPoint nb = c[(e + 2) % 4];
        bool nextHorizontal = b.fY == nb.fY && b.fX != nb.fX;
        // Two edges in a row along the same axis would be a fold or an extra point on a side, not
        // a corner.
        if (horizontal == nextHorizontal) return false;
    }
    if (rect) rect->setBounds(c, 4);
    if (isClosed) *isClosed = closed;
    if (direction) {
        // With y pointing down, a positive cross product is a clockwise turn: (0,0), (10,0),
        // (10,5) gives 10 * 5 - 0 * 0 = 50, so kCW. The corners of a rectangle all turn the same
        // way, so testing one is enough.
        float cross = SkPoint::CrossProduct(c[1] - c[0], c[2] - c[1]);
        *direction = cross > 0 ? SkPathDirection::kCW : SkPathDirection::kCCW;
    }
    return true;
}

SkPath& SkPath::reset() {
    fPoints.clear();
    fVerbs.clear();
    fConicWeights.clear();
    fLastMoveIndex = -1;
    fNeedsMove = true;
    dirty();
    return *this;
}

SkPath& SkPath::moveTo(float x, float y) {
    // Taken before the push, so it is the index the new point is about to get. injectMoveIfNeeded
    // reads it after a close.
    fLastMoveIndex = countPoints();
    fNeedsMove = false;
    fVerbs.push_back(uint8_t(SkPathVerb::kMove));
    fPoints.push_back({x, y});
    dirty();
    return *this;
}

SkPath& SkPath::rMoveTo(float dx, float dy) {
    SkPoint last;
    getLastPt(&last);
    return moveTo(last.fX + dx, last.fY + dy);
}

// Run by the segment methods before they store anything, so that a segment belongs to a contour
// opened by a move. After move (5,5), line (9,5) and close, lineTo(9,9) stores move (5,5) and then
// the line.
void SkPath::injectMoveIfNeeded() {
    if (!fNeedsMove) return;
    // A segment after a close starts at that contour's start; on an empty path, at the origin.
    SkPoint start = fLastMoveIndex >= 0 ? fPoints[size_t(fLastMoveIndex)] : SkPoint{};
    moveTo(start);
}

SkPath& SkPath::lineTo(float x, float y) {
    injectMoveIfNeeded();
    fVerbs.push_back(uint8_t(SkPathVerb::kLine));
    fPoints.push_back({x, y});
    dirty();
    return *this;
}

SkPath& SkPath::rLineTo(float dx, float dy) {
    SkPoint last;
    getLastPt(&last);
    return lineTo(last.fX + dx, last.fY + dy);
}

SkPath& SkPath::quadTo(float x1, float y1, float x2, float y2) {
    injectMoveIfNeeded();
    fVerbs.push_back(uint8_t(SkPathVerb::kQuad));
    fPoints.push_back({x1, y1});
    fPoints.push_back({x2, y2});
    dirty();
    return *this;
}

SkPath& SkPath::conicTo(float x1, float y1, float x2, float y2, float w) {
    // A weight that is zero, negative, NaN or infinite is replaced by a line to the end point. The
    // negated test is what catches NaN.
    if (!(w > 0) || !std::isfinite(w)) return lineTo(x2, y2);
    // Weight 1 makes a conic a plain parabola, which is what a quad is, so no weight is stored.
    if (w == 1) return quadTo(x1, y1, x2, y2);
    injectMoveIfNeeded();
    fVerbs.push_back(uint8_t(SkPathVerb::kConic));
    fPoints.push_back({x1, y1});
    fPoints.push_back({x2, y2});
    fConicWeights.push_back(w);
    dirty();
    return *this;
}

SkPath& SkPath::cubicTo(float x1, float y1, float x2, float y2, float x3, float y3) {
    injectMoveIfNeeded();
    fVerbs.push_back(uint8_t(SkPathVerb::kCubic));
    fPoints.push_back({x1, y1});
    fPoints.push_back({x2, y2});
    fPoints.push_back({x3, y3});
    dirty();
    return *this;
}

SkPath& SkPath::close() {
    // A close ends a contour that has something; repeated closes are one.
    if (!fVerbs.empty() && SkPathVerb(fVerbs.back()) != SkPathVerb::kClose) {
        fVerbs.push_back(uint8_t(SkPathVerb::kClose));
    }
    // Set even when no verb was added. The cached bounds can stay, as a close adds no point.
    fNeedsMove = true;
    return *this;
}

// Stores a move and three lines; the close supplies the fourth edge, a form isRect recognises when
// width and height are non-zero. Start index 1 visits corners 1, 2, 3, 0 clockwise and 1, 0, 3, 2
// the other way, since adding 4 - n steps backwards modulo 4.
SkPath& SkPath::addRect(const SkRect& rect, SkPathDirection dir, unsigned startIndex) {
    SkPoint c[4];
    rect.toQuad(c);
    const bool cw = dir == SkPathDirection::kCW;
    unsigned i = startIndex % 4;
    moveTo(c[i]);
    for (int n = 1; n < 4; ++n) lineTo(c[(i + (cw ? n : 4 - n)) % 4]);
    return close();
}

// Adds four quarter-turn conics starting at the right-hand end. Swapped edges are sorted first; a
// non-finite oval leaves the path untouched, while a zero-size one still adds a degenerate
// contour.
SkPath& SkPath::addOval(const SkRect& oval, SkPathDirection dir) {
    SkRect r = oval.makeSorted();
    if (!r.isFinite()) return *this;
    const float cx = r.centerX(), cy = r.centerY();
    // Clockwise on screen (y down) from the right-hand end: right, bottom, left, top.
    const SkPoint ends[4] = {{r.fRight, cy}, {cx, r.fBottom}, {r.fLeft, cy}, {cx, r.fTop}};
    const SkPoint corners[4] = {{r.fRight, r.fBottom}, {r.fLeft, r.fBottom}, {r.fLeft, r.fTop}, {r.fRight, r.fTop}};
    moveTo(ends[0]);
    for (int n = 0; n < 4; ++n) {
        if (dir == SkPathDirection::kCW) {
            conicTo(corners[n], ends[(n + 1) % 4], kQuarterWeight);
        } else {
            // Counter-clockwise: right, top, left, bottom.
            conicTo(corners[(3 - n) % 4], ends[(4 - n - 1) % 4], kQuarterWeight);
        }
    }
    return close();
}

SkPath& SkPath::addCircle(float x, float y, float radius, SkPathDirection dir) {
    // The negated test also rejects NaN. A radius of 0 passes and yields a contour collapsed to a
    // point; a non-finite centre is turned away by addOval.
    if (!(radius >= 0) || !std::isfinite(radius)) return *this;
    return addOval(SkRect::MakeLTRB(x - radius, y - radius, x + radius, y + radius), dir);
}

// Joins straight edges with one conic per rounded corner. For a 100 by 50 box at the origin with
// radii 10, the clockwise order is move (10,0), line (90,0), conic around (100,0) to (100,10), and
// so on until corner 0 returns to (10,0).
SkPath& SkPath::addRRect(const SkRRect& rrect, SkPathDirection dir) {
    if (rrect.isEmpty()) return *this;
    if (rrect.isRect()) return addRect(rrect.rect(), dir);
    const SkRect& r = rrect.rect();
    // Each corner: where its rounding starts and ends going clockwise, and its box corner.
    struct Corner {
        SkPoint from, corner, to;
    } corners[4];
    const SkVector ul = rrect.radii(SkRRect::kUpperLeft_Corner), ur = rrect.radii(SkRRect::kUpperRight_Corner),
                   lr = rrect.radii(SkRRect::kLowerRight_Corner), ll = rrect.radii(SkRRect::kLowerLeft_Corner);
    corners[0] = {{r.fLeft, r.fTop + ul.fY}, {r.fLeft, r.fTop}, {r.fLeft + ul.fX, r.fTop}};
    corners[1] = {{r.fRight - ur.fX, r.fTop}, {r.fRight, r.fTop}, {r.fRight, r.fTop + ur.fY}};
    corners[2] = {{r.fRight, r.fBottom - lr.fY}, {r.fRight, r.fBottom}, {r.fRight - lr.fX, r.fBottom}};
    corners[3] = {{r.fLeft + ll.fX, r.fBottom}, {r.fLeft, r.fBottom}, {r.fLeft, r.fBottom - ll.fY}};
    if (dir == SkPathDirection::kCW) {
        moveTo(corners[0].to);
        for (int n = 1; n <= 4; ++n) {
            const Corner& c = corners[n % 4];
            // With zero radii from and to coincide, so the corner is a plain line end and no
            // zero-length conic is stored.
            if (c.from != c.to) {
                lineTo(c.from);
                conicTo(c.corner, c.to, kQuarterWeight);
            } else {
                lineTo(c.to);
            }
        }
    } else {
        // The reverse walk enters a corner at to and leaves at from, visiting 3, 2, 1, 0 so that
        // corner 0 ends where this move began.
        moveTo(corners[0].from);
        for (int n = 3; n >= 0; --n) {
            const Corner& c = corners[n];
            if (c.from != c.to) {
                lineTo(c.to);
                conicTo(c.corner, c.from, kQuarterWeight);
            } else {
                lineTo(c.from);
            }
        }
    }
    return close();
}

SkPath& SkPath::addRoundRect(const SkRect& rect, float rx, float ry, SkPathDirection dir) {
    return addRRect(SkRRect::MakeRectXY(rect, rx, ry), dir);
}

// Null points or a non-positive count change nothing; a single point leaves a move with no
// segment.
SkPath& SkPath::addPoly(const SkPoint points[], int count, bool close) {
    if (!points || count <= 0) return *this;
    moveTo(points[0]);
    for (int n = 1; n < count; ++n) lineTo(points[n]);
    if (close) this->close();
    return *this;
}

// Appends an elliptical arc, with angles in degrees running clockwise on screen from the
// right-hand end. Non-finite input leaves the path as it was, and a sweep beyond a full turn is
// cut to 360.
SkPath& SkPath::arcTo(const SkRect& oval, float startAngleDeg, float sweepAngleDeg, bool forceMoveTo) {
    SkRect r = oval.makeSorted();
    if (!r.isFinite() || !std::isfinite(startAngleDeg) || !std::isfinite(sweepAngleDeg)) return *this;
    const float rx = r.width() / 2, ry = r.height() / 2, cx = r.centerX(), cy = r.centerY();
    sweepAngleDeg = std::clamp(sweepAngleDeg, -360.0f, 360.0f);
    auto at = [&](double degrees) {
        double a = degrees * M_PI / 180;
        return SkPoint{float(cx + rx * std::cos(a)), float(cy + ry * std::sin(a))};
    };
    SkPoint start = at(startAngleDeg);
    // Testing fNeedsMove here starts the new contour directly at the arc; going through lineTo
    // after a close would first insert a move at the old contour's start.
    if (forceMoveTo || fNeedsMove || fVerbs.empty()) {
        moveTo(start);
    } else {
        lineTo(start);
    }
    // Pieces of at most 90 degrees, each an exact conic.
    int pieces = std::max(1, int(std::ceil(std::fabs(sweepAngleDeg) / 90.0f - 1e-4f)));
    // The 1e-4 slack in the piece count stops rounding from adding a sliver: a sweep of 90 gives
    // ceil(0.9999) = 1, and 200 gives ceil(2.2221) = 3 pieces of about 66.7 degrees. A zero sweep
    // still produces one piece.
    double step = double(sweepAngleDeg) / pieces;
    for (int n = 0; n < pieces; ++n) {
        double a0 = startAngleDeg + step * n, a1 = a0 + step;
        double half = step / 2 * M_PI / 180;
        double mid = (a0 + a1) / 2 * M_PI / 180;
        // The control point is where the tangents at both ends meet.
        SkPoint control{float(cx + rx * std::cos(mid) / std::cos(half)), float(cy + ry * std::sin(mid) / std::cos(half))};
        // For 0 to 90 degrees on a unit circle, mid and half are both 45 degrees, so the control
        // is (1, 1) and the weight about 0.707, the same quarter that addOval stores. Half stays
        // at about 45 degrees or less, which keeps the divisor cos(half) well away from zero.
        conicTo(control, at(a1), float(std::cos(half)));
    }
    return *this;
}

SkPath& SkPath::addArc(const SkRect& oval, float startAngleDeg, float sweepAngleDeg) {
    // A full turn or more becomes a closed oval; a NaN sweep fails this test and is turned away by
    // arcTo.
    if (std::fabs(sweepAngleDeg) >= 360) return addOval(oval);
    return arcTo(oval, startAngleDeg, sweepAngleDeg, true);
}

SkPath& SkPath::addPath(const SkPath& src, float dx, float dy, AddPathMode mode) {
    return addPath(src, SkMatrix::Translate(dx, dy), mode);
}

SkPath& SkPath::addPath(const SkPath& src, const SkMatrix& matrix, AddPathMode mode) {
    // Working from a mapped copy also allows src to be this very path, since the loop reads mapped
    // while appending here. Under a perspective matrix the copy holds lines in place of curves.
    SkPath mapped = src.makeTransform(matrix);
    bool first = true;
    RawIter iter(mapped);
    SkPoint pts[4];
    for (Verb verb; (verb = iter.next(pts)) != kDone_Verb;) {
        switch (verb) {
            case kMove_Verb:
                // Extending joins the first contour to this path's last point.
                if (first && mode == kExtend_AddPathMode && !fVerbs.empty()) {
                    lineTo(pts[0]);
                } else {
                    moveTo(pts[0]);
                }
                break;
            case kLine_Verb: lineTo(pts[1]); break;
            case kQuad_Verb: quadTo(pts[1], pts[2]); break;
            case kConic_Verb: conicTo(pts[1], pts[2], iter.conicWeight()); break;
            case kCubic_Verb: cubicTo(pts[1], pts[2], pts[3]); break;
            case kClose_Verb: close(); break;
            case kDone_Verb: break;
        }
        first = false;
    }
    return *this;
}

// Covers control points too, so it can be larger than the drawn curve; computeTightBounds gives
// the closer fit. The result is reused for as long as fBoundsValid stays set.
const SkRect& SkPath::getBounds() const {
    if (!fBoundsValid) {
        fBounds.setBounds(fPoints.data(), countPoints());
        fBoundsValid = true;
    }
    return fBounds;
}

namespace {

// Parameters in (0, 1) where the cubic's derivative along one axis is zero.
int cubicExtrema(float a, float b, float c, float d, float t[2]) {
    // B'(t)/3 = A t² + B t + C
    double A = -a + 3.0 * b - 3.0 * c + d, B = 2.0 * (a - 2.0 * b + c), C = double(b) - a;
    int n = 0;
    auto keep = [&](double r) {
        if (r > 0 && r < 1) t[n++] = float(r);
    };
    // A near-zero A leaves a linear equation. For values 0, 10, 10, 0, A = 0, B = -20 and C = 10,
    // so the single root is 0.5.
    if (std::fabs(A) < 1e-12) {
        if (std::fabs(B) > 1e-12) keep(-C / B);
        return n;
    }
    double disc = B * B - 4 * A * C;
    // No real root means the curve never turns back along this axis. A disc of 0 gives the same
    // root twice, which fits in t and only repeats a sample.
    if (disc < 0) return 0;
    double root = std::sqrt(disc);
    keep((-B + root) / (2 * A));
    keep((-B - root) / (2 * A));
    return n;
}

// Weights the control points by their Bernstein terms, which sum to 1. For values 0, 10, 10, 0 at
// t = 0.5 the result is 0.375 * 10 + 0.375 * 10 = 7.5.
SkPoint evalCubic(const SkPoint p[4], float t) {
    float s = 1 - t;
    float a = s * s * s, b = 3 * s * s * t, c = 3 * s * t * t, d = t * t * t;
    return {a * p[0].fX + b * p[1].fX + c * p[2].fX + d * p[3].fX, a * p[0].fY + b * p[1].fY + c * p[2].fY + d * p[3].fY};
}

// Walks every segment of the path as lines and cubics (quads raised exactly,
// conics approximated within tolerance).
template <typename Line, typename Cubic>
void forEachSegment(const SkPath& path, float tolerance, Line&& line, Cubic&& cubic) {
    // Moves and closes reach neither callback, so a user that needs contour starts must gather
    // them separately, as computeTightBounds does.
    SkPath::RawIter iter(path);
    SkPoint p[4];
    for (SkPath::Verb verb; (verb = iter.next(p)) != SkPath::kDone_Verb;) {
        switch (verb) {
            case SkPath::kLine_Verb: line(p[0], p[1]); break;
            // Degree elevation puts each cubic control two thirds of the way from an end to the
            // quad's control: (0,0), (3,6), (6,0) gives controls (2,4) and (4,4).
            case SkPath::kQuad_Verb: {
                SkPoint c[4] = {p[0], p[0] + (p[1] - p[0]) * (2.0f / 3), p[2] + (p[1] - p[2]) * (2.0f / 3), p[2]};
                cubic(c);
                break;
            }
            case SkPath::kConic_Verb: {
                // The callback receives two controls and an end but no start, so this variable
                // carries the previous piece's end along.
                SkPoint start = p[0];
                conicToCubics(p[0], p[1], p[2], iter.conicWeight(), tolerance, [&](SkPoint c1, SkPoint c2, SkPoint end) {
                    SkPoint c[4] = {start, c1, c2, end};
                    cubic(c);
                    start = end;
                });
                break;
            }
            case SkPath::kCubic_Verb: cubic(p); break;
            default: break;
        }
    }
}

}  // namespace

// Boxes points on the outline itself instead of control points. Closing edges need no sample
// because both their ends are already collected.
SkRect SkPath::computeTightBounds() const {
    if (fPoints.empty()) return SkRect::MakeEmpty();
    std::vector<SkPoint> extremes;
    // Every contour start and segment end counts, then the curves' extrema.
    RawIter iter(*this);
    SkPoint p[4];
    for (Verb verb; (verb = iter.next(p)) != kDone_Verb;) {
        if (verb == kMove_Verb) extremes.push_back(p[0]);
    }
    forEachSegment(
        *this, 1e-3f, [&](SkPoint, SkPoint b) { extremes.push_back(b); },
        [&](const SkPoint c[4]) {
            extremes.push_back(c[3]);
            // Filled by the x pass, then overwritten by the y pass; each loop calls cubicExtrema
            // once, in its initialiser. Controls at y 0, 10, 10, 0 add a sample at 7.5, where
            // getBounds would reach 10.
            float t[2];
            for (int n = cubicExtrema(c[0].fX, c[1].fX, c[2].fX, c[3].fX, t); n-- > 0;) extremes.push_back(evalCubic(c, t[n]));
            for (int n = cubicExtrema(c[0].fY, c[1].fY, c[2].fY, c[3].fY, t); n-- > 0;) extremes.push_back(evalCubic(c, t[n]));
        });
    SkRect bounds;
    bounds.setBounds(extremes.data(), int(extremes.size()));
    return bounds;
}

// Returns a copy made of moves, lines and closes with the same fill type; the volatile flag is not
// carried over. Zero, negative or NaN tolerances become 0.25.
SkPath SkPath::flattened(float tolerance) const {
    if (!(tolerance > 0)) tolerance = 0.25f;
    SkPath out(fFillType);
    RawIter iter(*this);
    SkPoint p[4];
    auto cubicLines = [&](const SkPoint c[4]) {
        // Chord error of n even steps is at most 3/4 · max|second difference| / n².
        SkPoint d1 = c[0] - c[1] * 2 + c[2], d2 = c[1] - c[2] * 2 + c[3];
        // A second difference of 100 at tolerance 0.25 needs sqrt(0.75 * 100 / 0.25) = 17.3, so 18
        // lines. Evenly spaced controls on a straight line give 0, which is raised to 1.
        float m = std::max(d1.length(), d2.length());
        float steps = std::ceil(std::sqrt(0.75f * m / tolerance));
        int n = std::isfinite(steps) ? std::clamp(int(steps), 1, 1000) : 1;
        for (int k = 1; k < n; ++k) out.lineTo(evalCubic(c, float(k) / n));
        // The end is appended as stored, not evaluated, so that neighbouring segments meet
        // exactly.
        out.lineTo(c[3]);
    };
    for (Verb verb; (verb = iter.next(p)) != kDone_Verb;) {
        switch (verb) {
            case kMove_Verb: out.moveTo(p[0]); break;
            case kLine_Verb: out.lineTo(p[1]); break;
            case kQuad_Verb: {
                SkPoint c[4] = {p[0], p[0] + (p[1] - p[0]) * (2.0f / 3), p[2] + (p[1] - p[2]) * (2.0f / 3), p[2]};
                cubicLines(c);
                break;
            }
            case kConic_Verb: {
                SkPoint start = p[0];
                // The conic is fitted more tightly than the lines, because the two approximation
                // errors add up.
                conicToCubics(p[0], p[1], p[2], iter.conicWeight(), tolerance / 2, [&](SkPoint c1, SkPoint c2, SkPoint end) {
                    SkPoint c[4] = {start, c1, c2, end};
                    cubicLines(c);
                    start = end;
                });
                break;
            }
            case kCubic_Verb: cubicLines(p); break;
            case kClose_Verb: out.close(); break;
            case kDone_Verb: break;
        }
    }
    return out;
}

// A null dst transforms this path in place, even though the method is const. Passing this path as
// dst works too: the perspective branch builds its result in a separate object, and the other
// branch skips the copy.
void SkPath::transform(const SkMatrix& matrix, SkPath* dst) const {
    if (!dst) dst = const_cast<SkPath*>(this);
    if (matrix.hasPerspective()) {
        // Curves do not survive perspective: map a fine polyline instead.
        SkPath lines = flattened(0.05f);
        matrix.mapPoints(lines.fPoints.data(), lines.countPoints());
        lines.dirty();
        lines.fIsVolatile = fIsVolatile;
        *dst = std::move(lines);
        return;
    }
    if (dst != this) *dst = *this;
    // Without perspective, mapping the control points maps the whole curve, so verbs and conic
    // weights stay as they are.
    matrix.mapPoints(dst->fPoints.data(), dst->countPoints());
    dst->dirty();
}

SkPath SkPath::makeTransform(const SkMatrix& matrix) const {
    SkPath out;
    transform(matrix, &out);
    return out;
}

void SkPath::offset(float dx, float dy, SkPath* dst) const { transform(SkMatrix::Translate(dx, dy), dst); }

SkPath SkPath::makeOffset(float dx, float dy) const { return makeTransform(SkMatrix::Translate(dx, dy)); }

// Counts signed crossings between the flattened outline and a ray running right from the point,
// then applies the fill rule. Non-finite coordinates return false even for inverse fills.
bool SkPath::contains(float x, float y) const {
    const bool inverse = isInverseFillType();
    if (!std::isfinite(x) || !std::isfinite(y)) return false;
    if (fPoints.empty()) return inverse;
    const SkRect& bounds = getBounds();
    // Bounds include the control points, so a point beyond them cannot be within the outline; a
    // point within them still needs the full test.
    if (x < bounds.fLeft || x > bounds.fRight || y < bounds.fTop || y > bounds.fBottom) return inverse;

    SkPath lines = flattened(0.01f);
    // For a clockwise box from (0,0) to (10,10) and the point (5,5), the right side runs downward
    // with cross 50 and adds 1. The left side runs upward, also with cross 50, fails the cross < 0
    // test and adds nothing, leaving a winding of 1.
    int winding = 0;
    bool onEdge = false;
    auto edge = [&](SkPoint a, SkPoint b) {
        // A point on an edge is inside, as Skia counts it.
        float cross = SkPoint::CrossProduct(b - a, SkPoint{x, y} - a);
        if (cross == 0 && x >= std::min(a.fX, b.fX) && x <= std::max(a.fX, b.fX) && y >= std::min(a.fY, b.fY) &&
            y <= std::max(a.fY, b.fY)) {
            onEdge = true;
        }
        // Half-open in y so a vertex shared by two edges counts once.
        if (a.fY <= y && b.fY > y && cross > 0) ++winding;
        // An upward edge to the right of the point counts the other way. Horizontal edges satisfy
        // neither crossing test.
        if (b.fY <= y && a.fY > y && cross < 0) --winding;
    };
    SkPoint start{}, last{};
    RawIter iter(lines);
    SkPoint p[4];
    // Closes need no case here: the closing edge is added at the next move or after the loop, from
    // last back to start.
    for (Verb verb; (verb = iter.next(p)) != kDone_Verb;) {
        if (verb == kMove_Verb) {
            // Open contours count as closed.
            if (last != start) edge(last, start);
            start = last = p[0];
        } else if (verb == kLine_Verb) {
            edge(p[0], p[1]);
            last = p[1];
        }
    }
    if (last != start) edge(last, start);
    // An edge hit overrides the winding count, so under an inverse fill the edge is not contained.
    if (onEdge) return !inverse;
    bool inside = SkPathFillType_IsEvenOdd(fFillType) ? (winding & 1) != 0 : winding != 0;
    return inside != inverse;
}

// The volatile flag and the cached bounds play no part in equality.
bool operator==(const SkPath& a, const SkPath& b) {
    return a.fFillType == b.fFillType && a.fVerbs == b.fVerbs && a.fPoints == b.fPoints &&
           a.fConicWeights == b.fConicWeights;
}

// ---- iterators

void SkPath::RawIter::setPath(const SkPath& path) {
    *this = RawIter();
    // Only the address is kept, so the path has to outlive the iterator and stay unedited during
    // the walk. The assignment above resets the cursors.
    fPath = &path;
}

SkPath::Verb SkPath::RawIter::peek() const {
    if (!fPath || fVerb >= fPath->fVerbs.size()) return kDone_Verb;
    return Verb(fPath->fVerbs[fVerb]);
}

// The caller's array needs room for four points. Segments put the previous end in pts[0] and their
// own points after it, so a cubic fills all four. The verb, point and weight cursors advance
// separately, which works because a verb's kind fixes how much it consumes.
SkPath::Verb SkPath::RawIter::next(SkPoint pts[4]) {
    if (!fPath || fVerb >= fPath->fVerbs.size()) return kDone_Verb;
    const Verb verb = Verb(fPath->fVerbs[fVerb++]);
    const SkPoint* src = fPath->fPoints.data() + fPoint;
    switch (verb) {
        case kMove_Verb:
            pts[0] = fMoveTo = fLast = src[0];
            fPoint += 1;
            break;
        case kLine_Verb:
            pts[0] = fLast;
            pts[1] = fLast = src[0];
            fPoint += 1;
            break;
        case kQuad_Verb:
        case kConic_Verb:
            pts[0] = fLast;
            pts[1] = src[0];
            pts[2] = fLast = src[1];
            fPoint += 2;
            if (verb == kConic_Verb) fConicWeight = fPath->fConicWeights[fWeight++];
            break;
        case kCubic_Verb:
            pts[0] = fLast;
            pts[1] = src[0];
            pts[2] = src[1];
            pts[3] = fLast = src[2];
            fPoint += 3;
            break;
        case kClose_Verb:
            pts[0] = fLast;
            pts[1] = fLast = fMoveTo;
            break;
        case kDone_Verb: break;
    }
    return verb;
}

void SkPath::Iter::setPath(const SkPath& path, bool forceClose) {
    *this = Iter();
    fPath = &path;
    fForceClose = forceClose;
}

bool SkPath::Iter::isClosedContour() const {
    if (!fPath) return false;
    if (fForceClose) return true;
    // The contour being walked (or about to start) ends at the next move.
    const auto& verbs = fPath->fVerbs;
    size_t v = fVerb;
    // Between contours the cursor may rest on the next contour's move, which is stepped over to
    // look at that contour. Once segments have been returned, a move means the current contour
    // ended open.
    if (v < verbs.size() && Verb(verbs[v]) == kMove_Verb && !fSegmentSinceMove) ++v;
    for (; v < verbs.size(); ++v) {
        if (Verb(verbs[v]) == kMove_Verb) return false;
        if (Verb(verbs[v]) == kClose_Verb) return true;
    }
    return false;
}

// Ends a closed contour with an explicit line where one is needed: move (0,0), line (10,0), line
// (10,10), close yields move, line, line, a line back to (0,0), then close. With fForceClose, open
// contours end the same way. fCloseLine is true only while that added line is the latest result.
SkPath::Verb SkPath::Iter::next(SkPoint pts[4]) {
    fCloseLine = false;
    if (!fPath) return kDone_Verb;
    auto closeContour = [&]() {
        // Cleared so that a forced close is not repeated when a later call finds the cursor where
        // it was.
        fSegmentSinceMove = false;
        pts[0] = fLast;
        pts[1] = fMoveTo;
        if (fLast != fMoveTo) {
            // The closing line first, then the close itself on the next call.
            fLast = fMoveTo;
            fCloseLine = true;
            fPendingCloseVerb = true;
            return kLine_Verb;
        }
        return kClose_Verb;
    };
    // Delivers the close owed from the previous call before any further verb is read.
    if (fPendingCloseVerb) {
        fPendingCloseVerb = false;
        pts[0] = pts[1] = fMoveTo;
        return kClose_Verb;
    }
    const auto& verbs = fPath->fVerbs;
    const auto& points = fPath->fPoints;
    while (true) {
        if (fVerb >= verbs.size()) {
            if (fForceClose && fSegmentSinceMove) return closeContour();
            return kDone_Verb;
        }
        const Verb verb = Verb(verbs[fVerb]);
        if (verb == kMove_Verb) {
            // Runs before the cursor advances, so this move is still there to be read once the
            // forced close is out.
            if (fForceClose && fSegmentSinceMove) return closeContour();
            ++fVerb;
            fMoveTo = fLast = points[fPoint++];
            fSegmentSinceMove = false;
            // A move that begins no segment is skipped.
            Verb following = fVerb < verbs.size() ? Verb(verbs[fVerb]) : kDone_Verb;
            if (following == kMove_Verb || following == kClose_Verb || following == kDone_Verb) continue;
            pts[0] = fMoveTo;
            return kMove_Verb;
        }
        ++fVerb;
        if (verb == kClose_Verb) {
            // A close with no segment before it is swallowed, just as its lone move was.
            if (fSegmentSinceMove) return closeContour();
            fLast = fMoveTo;
            continue;
        }
        const int count = pointsOfVerb(uint8_t(verb));
        pts[0] = fLast;
        for (int n = 0; n < count; ++n) pts[n + 1] = points[fPoint + size_t(n)];
        fPoint += size_t(count);
        fLast = pts[count];
        if (verb == kConic_Verb) fConicWeight = fPath->fConicWeights[fWeight++];
        fSegmentSinceMove = true;
        return verb;
    }
}
