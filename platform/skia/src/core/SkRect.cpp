/*
 * Computes the bounding box of a point array, failing on a negative count or non-finite points.
 */
#include "core/SkRect.h"

bool SkRect::setBoundsCheck(const SkPoint pts[], int count) {
    if (count <= 0 || !pts) {
        setEmpty();
        return count == 0;
    }
    float l = pts[0].fX, t = pts[0].fY, r = l, b = t;
    bool finite = true;
    for (int n = 0; n < count; ++n) {
        const SkPoint& p = pts[n];
        // Tracked separately because std::min and std::max can silently drop a NaN.
        finite = finite && p.isFinite();
        l = std::min(l, p.fX);
        t = std::min(t, p.fY);
        r = std::max(r, p.fX);
        b = std::max(b, p.fY);
    }
    if (!finite) {
        setEmpty();
        return false;
    }
    setLTRB(l, t, r, b);
    return true;
}
