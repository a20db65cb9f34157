// Axis-aligned rectangles: SkIRect in integer device pixels, SkRect in float
// coordinates (left, top, right, bottom; right and bottom exclusive). A rect is
// empty unless left < right and top < bottom. Plain values: any thread.
#pragma once

#include "core/SkPoint.h"
#include "core/SkTypes.h"

#include <algorithm>
#include <cmath>

// Does the edge arithmetic for sizes and rectangles: building, moving, growing, intersecting,
// uniting and rounding. Rectangles store four edges and no size, so width and height are
// differences that go negative when edges are crossed, and construction does not sort them.
// Emptiness steers the set operations: an overlap is computed first and kept only if it is not
// empty, while join skips empty operands. Integer rectangles convert to float ones directly, and
// float ones convert back by rounding outwards or to the nearest integer.
struct SkISize {
    int32_t fWidth = 0, fHeight = 0;

    static constexpr SkISize Make(int32_t w, int32_t h) { return {w, h}; }
    static constexpr SkISize MakeEmpty() { return {0, 0}; }
    int32_t width() const { return fWidth; }
    int32_t height() const { return fHeight; }
    // A negative side counts as empty, as zero does.
    bool isEmpty() const { return fWidth <= 0 || fHeight <= 0; }
    bool operator==(const SkISize&) const = default;
};

struct SkSize {
    float fWidth = 0, fHeight = 0;

    static constexpr SkSize Make(float w, float h) { return {w, h}; }
    float width() const { return fWidth; }
    float height() const { return fHeight; }
    // The negated test makes a NaN side count as empty, which testing each side with <= 0 would
    // miss.
    bool isEmpty() const { return !(fWidth > 0 && fHeight > 0); }
    bool operator==(const SkSize&) const = default;
};

struct SkIRect {
    int32_t fLeft = 0, fTop = 0, fRight = 0, fBottom = 0;

    static constexpr SkIRect MakeEmpty() { return {0, 0, 0, 0}; }
    static constexpr SkIRect MakeWH(int32_t w, int32_t h) { return {0, 0, w, h}; }
    static constexpr SkIRect MakeSize(const SkISize& size) { return {0, 0, size.fWidth, size.fHeight}; }
    static constexpr SkIRect MakeLTRB(int32_t l, int32_t t, int32_t r, int32_t b) { return {l, t, r, b}; }
    // The far edges are computed as x + w and y + h, which must fit in int32_t because signed
    // overflow is undefined. A negative w or h gives crossed edges, and so an empty rect.
    static constexpr SkIRect MakeXYWH(int32_t x, int32_t y, int32_t w, int32_t h) { return {x, y, x + w, y + h}; }

    int32_t left() const { return fLeft; }
    int32_t top() const { return fTop; }
    int32_t right() const { return fRight; }
    int32_t bottom() const { return fBottom; }
    int32_t x() const { return fLeft; }
    int32_t y() const { return fTop; }
    // Negative when the edges are crossed, so test isEmpty() before using the result as a count.
    // The difference must itself fit in int32_t.
    int32_t width() const { return fRight - fLeft; }
    int32_t height() const { return fBottom - fTop; }
    SkISize size() const { return {width(), height()}; }
    bool isEmpty() const { return fLeft >= fRight || fTop >= fBottom; }

    void setEmpty() { *this = {}; }
    void setLTRB(int32_t l, int32_t t, int32_t r, int32_t b) { *this = {l, t, r, b}; }
    void setXYWH(int32_t x, int32_t y, int32_t w, int32_t h) { *this = {x, y, x + w, y + h}; }
    void offset(int32_t dx, int32_t dy) {
        fLeft += dx;
        fTop += dy;
        fRight += dx;
        fBottom += dy;
    }
    SkIRect makeOffset(int32_t dx, int32_t dy) const { return {fLeft + dx, fTop + dy, fRight + dx, fBottom + dy}; }
    // Each edge moves by the full amount, so the width changes by 2 * dx. Negative amounts shrink
    // without a clamp: edges 0 and 4 with dx = -3 become 3 and 1, which isEmpty() reports as
    // empty.
    SkIRect makeOutset(int32_t dx, int32_t dy) const { return {fLeft - dx, fTop - dy, fRight + dx, fBottom + dy}; }
    SkIRect makeInset(int32_t dx, int32_t dy) const { return makeOutset(-dx, -dy); }
    // Left and top are inside, right and bottom outside, so two rects sharing an edge never both
    // contain the same pixel.
    bool contains(int32_t x, int32_t y) const { return x >= fLeft && x < fRight && y >= fTop && y < fBottom; }
    // An empty rect is contained in nothing and contains nothing, even when its edges lie within
    // the other's.
    bool contains(const SkIRect& r) const {
        return !r.isEmpty() && !isEmpty() && fLeft <= r.fLeft && fTop <= r.fTop && fRight >= r.fRight &&
               fBottom >= r.fBottom;
    }
    // Becomes the overlap with r; false (and unchanged) when they do not overlap.
    bool intersect(const SkIRect& r) {
        // The larger of the near edges and the smaller of the far edges. Spans 0..10 and 5..20
        // give 5..10; spans 0..10 and 10..20 give 10..10, which is empty, so rects that only touch
        // do not overlap.
        SkIRect o{std::max(fLeft, r.fLeft), std::max(fTop, r.fTop), std::min(fRight, r.fRight),
                  std::min(fBottom, r.fBottom)};
        if (o.isEmpty()) return false;
        *this = o;
        return true;
    }
    static bool Intersects(const SkIRect& a, const SkIRect& b) {
        // Works on a copy because intersect() overwrites its object on success.
        SkIRect o = a;
        return o.intersect(b);
    }
    // Grows to cover r; an empty r changes nothing, an empty this becomes r.
    void join(const SkIRect& r) {
        if (r.isEmpty()) return;
        // Without this case an empty rect's edges would leak into the union: the default rect
        // joined with (5, 5, 8, 8) would become (0, 0, 8, 8).
        if (isEmpty()) {
            *this = r;
            return;
        }
        *this = {std::min(fLeft, r.fLeft), std::min(fTop, r.fTop), std::max(fRight, r.fRight),
                 std::max(fBottom, r.fBottom)};
    }
    bool operator==(const SkIRect&) const = default;
};

struct SkRect {
    float fLeft = 0, fTop = 0, fRight = 0, fBottom = 0;

    static constexpr SkRect MakeEmpty() { return {0, 0, 0, 0}; }
    static constexpr SkRect MakeWH(float w, float h) { return {0, 0, w, h}; }
    static constexpr SkRect MakeIWH(int w, int h) { return {0, 0, float(w), float(h)}; }
    static constexpr SkRect MakeSize(const SkSize& size) { return {0, 0, size.fWidth, size.fHeight}; }
    static constexpr SkRect MakeLTRB(float l, float t, float r, float b) { return {l, t, r, b}; }
    static constexpr SkRect MakeXYWH(float x, float y, float w, float h) { return {x, y, x + w, y + h}; }
    static constexpr SkRect Make(const SkIRect& r) {
        // A float holds integers exactly only up to 2^24 in magnitude; larger edges are rounded to
        // a nearby float.
        return {float(r.fLeft), float(r.fTop), float(r.fRight), float(r.fBottom)};
    }
    static constexpr SkRect Make(const SkISize& size) { return {0, 0, float(size.fWidth), float(size.fHeight)}; }

    float left() const { return fLeft; }
    float top() const { return fTop; }
    float right() const { return fRight; }
    float bottom() const { return fBottom; }
    float x() const { return fLeft; }
    float y() const { return fTop; }
    float width() const { return fRight - fLeft; }
    float height() const { return fBottom - fTop; }
    float centerX() const { return 0.5f * (fLeft + fRight); }
    float centerY() const { return 0.5f * (fTop + fBottom); }
    SkPoint center() const { return {centerX(), centerY()}; }
    // NaN edges make a rect empty.
    bool isEmpty() const { return !(fLeft < fRight && fTop < fBottom); }
    // Weaker than !isEmpty(): a rect of zero width or height is sorted yet empty. A NaN edge makes
    // it false.
    bool isSorted() const { return fLeft <= fRight && fTop <= fBottom; }
    bool isFinite() const {
        return std::isfinite(fLeft) && std::isfinite(fTop) && std::isfinite(fRight) && std::isfinite(fBottom);
    }

    void setEmpty() { *this = {}; }
    void setLTRB(float l, float t, float r, float b) { *this = {l, t, r, b}; }
    void setXYWH(float x, float y, float w, float h) { *this = {x, y, x + w, y + h}; }
    void setWH(float w, float h) { *this = {0, 0, w, h}; }
    void set(const SkIRect& r) { *this = Make(r); }
    // Bounds of count points; empty (and false) for no points or a non-finite one.
    bool setBoundsCheck(const SkPoint pts[], int count);
    // Drops the success flag, so a caller that must tell bad points from valid ones should use
    // setBoundsCheck(). An empty result alone does not tell: points on one horizontal or vertical
    // line give empty bounds too.
    void setBounds(const SkPoint pts[], int count) { setBoundsCheck(pts, count); }

    void offset(float dx, float dy) {
        fLeft += dx;
        fTop += dy;
        fRight += dx;
        fBottom += dy;
    }
    void offset(const SkPoint& d) { offset(d.fX, d.fY); }
    void offsetTo(float x, float y) {
        // The far edges move first because they need the old left and top. Moving (2, 3, 5, 7) to
        // (10, 10) adds 8 and 7, giving (10, 10, 13, 14); assigning fLeft first would make the
        // shift zero.
        fRight += x - fLeft;
        fBottom += y - fTop;
        fLeft = x;
        fTop = y;
    }
    SkRect makeOffset(float dx, float dy) const { return {fLeft + dx, fTop + dy, fRight + dx, fBottom + dy}; }
    SkRect makeOffset(const SkPoint& d) const { return makeOffset(d.fX, d.fY); }
    // Nothing stops the edges from crossing: an inset of more than half the width leaves left >
    // right, which isEmpty() reports. Negative amounts grow the rect, which is how outset() works.
    void inset(float dx, float dy) {
        fLeft += dx;
        fTop += dy;
        fRight -= dx;
        fBottom -= dy;
    }
    void outset(float dx, float dy) { inset(-dx, -dy); }
    SkRect makeInset(float dx, float dy) const { return {fLeft + dx, fTop + dy, fRight - dx, fBottom - dy}; }
    SkRect makeOutset(float dx, float dy) const { return makeInset(-dx, -dy); }

    // Becomes the overlap with r; false (and unchanged) when they do not overlap.
    bool intersect(const SkRect& r) {
        SkRect o{std::max(fLeft, r.fLeft), std::max(fTop, r.fTop), std::min(fRight, r.fRight),
                 std::min(fBottom, r.fBottom)};
        if (o.isEmpty()) return false;
        *this = o;
        return true;
    }
    bool intersect(const SkRect& a, const SkRect& b) {
        // The copy keeps this rect unchanged on failure and lets a or b be this rect itself.
        SkRect o = a;
        if (!o.intersect(b)) return false;
        *this = o;
        return true;
    }
    bool intersects(const SkRect& r) const {
        SkRect o = *this;
        return o.intersect(r);
    }
    static bool Intersects(const SkRect& a, const SkRect& b) { return a.intersects(b); }
    // Grows to cover r; an empty r changes nothing, an empty this becomes r.
    void join(const SkRect& r) {
        // Tested before isEmpty(), so when both are empty this rect keeps its own edges.
        if (r.isEmpty()) return;
        if (isEmpty()) {
            *this = r;
            return;
        }
        *this = {std::min(fLeft, r.fLeft), std::min(fTop, r.fTop), std::max(fRight, r.fRight),
                 std::max(fBottom, r.fBottom)};
    }
    // As join, but an empty r with finite edges still extends the union (for bounds of lines).
    void joinPossiblyEmptyRect(const SkRect& r) {
        *this = {std::min(fLeft, r.fLeft), std::min(fTop, r.fTop), std::max(fRight, r.fRight),
                 std::max(fBottom, r.fBottom)};
    }
    // Half-open like the integer version, so a point on the right or bottom edge is outside. A NaN
    // coordinate fails the comparisons and is outside too.
    bool contains(float x, float y) const { return x >= fLeft && x < fRight && y >= fTop && y < fBottom; }
    bool contains(const SkRect& r) const {
        return !r.isEmpty() && !isEmpty() && fLeft <= r.fLeft && fTop <= r.fTop && fRight >= r.fRight &&
               fBottom >= r.fBottom;
    }
    void sort() {
        // Each axis is swapped on its own, so a rect crossed on one axis keeps the other as it
        // was.
        if (fLeft > fRight) std::swap(fLeft, fRight);
        if (fTop > fBottom) std::swap(fTop, fBottom);
    }
    SkRect makeSorted() const {
        SkRect r = *this;
        r.sort();
        return r;
    }
    // Smallest integer rect that covers this one.
    SkIRect roundOut() const {
        // Uses floor and ceil because a plain cast truncates towards zero and would cut off
        // negative edges: -0.5 must become -1, not 0. Edges 0.2 and 3.1 become 0 and 4. The
        // results must fit in int32_t, since an out-of-range or NaN conversion is undefined.
        return {int32_t(std::floor(fLeft)), int32_t(std::floor(fTop)), int32_t(std::ceil(fRight)),
                int32_t(std::ceil(fBottom))};
    }
    void roundOut(SkIRect* dst) const { *dst = roundOut(); }
    // Each edge to the nearest integer.
    SkIRect round() const {
        // Halves go up, towards positive infinity: 2.5 becomes 3 and -2.5 becomes -2. A thin rect
        // can vanish, as edges 1.6 and 2.3 both become 2. The range limit of roundOut() applies
        // here as well.
        return {int32_t(std::floor(fLeft + 0.5f)), int32_t(std::floor(fTop + 0.5f)),
                int32_t(std::floor(fRight + 0.5f)), int32_t(std::floor(fBottom + 0.5f))};
    }
    void round(SkIRect* dst) const { *dst = round(); }
    // The four corners clockwise from top-left.
    void toQuad(SkPoint quad[4]) const {
        quad[0] = {fLeft, fTop};
        quad[1] = {fRight, fTop};
        quad[2] = {fRight, fBottom};
        quad[3] = {fLeft, fBottom};
    }
    // Compares edges, not areas: two empty rects with different edges are unequal, and a rect with
    // a NaN edge is unequal to itself.
    bool operator==(const SkRect&) const = default;
};
