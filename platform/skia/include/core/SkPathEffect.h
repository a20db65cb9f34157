// Base of path effects (dashes, the discrete "shake"): objects that turn a
// path into another path before it is stroked or filled. Immutable once made,
// so one effect may be shared between paints and threads.
#pragma once

#include "core/SkRefCnt.h"
#include "core/SkTypes.h"

class SkPath;

class SkPathEffect : public SkRefCnt {
public:
    // Writes the effect's result over *dst. resScale is the device scale of
    // the canvas transform: curves are flattened finely enough for that many
    // device pixels per unit. False (dst untouched) when the effect gives
    // nothing usable, e.g. for non-finite points or more than a million
    // dashes or segments; the canvas then draws src as it is.
    virtual bool filterPath(SkPath* dst, const SkPath& src, SkScalar resScale) const = 0;
};
