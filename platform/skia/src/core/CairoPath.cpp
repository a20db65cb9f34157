/*
 * Replays a path's verbs as Cairo path calls, raising quads and conics to cubics because Cairo has
 * no other curve. The fill rule is translated separately, since Cairo keeps it apart from the
 * path.
 */
#include "CairoPath.h"

#include "Conics.h"

void appendCairoPath(cairo_t* cr, const SkPath& path, float tolerance) {
    SkPath::RawIter iter(path);
    SkPoint p[4];
    for (SkPath::Verb verb; (verb = iter.next(p)) != SkPath::kDone_Verb;) {
        switch (verb) {
            case SkPath::kMove_Verb: cairo_move_to(cr, p[0].fX, p[0].fY); break;
            // Cairo already holds p[0], the segment's start, as its current point, so only the
            // later points are passed.
            case SkPath::kLine_Verb: cairo_line_to(cr, p[1].fX, p[1].fY); break;
            case SkPath::kQuad_Verb: {
                // Degree elevation: control points two thirds of the way to the quad's.
                SkPoint c1 = p[0] + (p[1] - p[0]) * (2.0f / 3), c2 = p[2] + (p[1] - p[2]) * (2.0f / 3);
                // For the quad (0,0), (3,3), (6,0) the handles come out at (2,2) and (4,2).
                cairo_curve_to(cr, c1.fX, c1.fY, c2.fX, c2.fY, p[2].fX, p[2].fY);
                break;
            }
            case SkPath::kConic_Verb:
                conicToCubics(p[0], p[1], p[2], iter.conicWeight(), tolerance, [cr](SkPoint c1, SkPoint c2, SkPoint end) {
                    cairo_curve_to(cr, c1.fX, c1.fY, c2.fX, c2.fY, end.fX, end.fY);
                });
                break;
            case SkPath::kCubic_Verb: cairo_curve_to(cr, p[1].fX, p[1].fY, p[2].fX, p[2].fY, p[3].fX, p[3].fY); break;
            case SkPath::kClose_Verb: cairo_close_path(cr); break;
            case SkPath::kDone_Verb: break;
        }
    }
}

cairo_fill_rule_t cairoFillRule(SkPathFillType fillType) {
    // Inverse types map to the rule of their plain counterpart; the caller has to handle the
    // inversion itself.
    return SkPathFillType_IsEvenOdd(fillType) ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING;
}
