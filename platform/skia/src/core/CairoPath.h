// Hands an SkPath to Cairo as the current path. Render thread of the canvas.
#pragma once

#include "core/SkPath.h"

#include <cairo.h>

// Appends path to cr's current path under cr's current matrix. Quads become
// exact cubics; conics become cubics within tolerance (local units).
void appendCairoPath(cairo_t* cr, const SkPath& path, float tolerance);

cairo_fill_rule_t cairoFillRule(SkPathFillType fillType);
