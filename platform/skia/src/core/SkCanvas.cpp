/*
 * Draws on one Cairo context, mostly by turning shapes into paths that share one route:
 * drawPathWithPaint handles aliasing, drawPathWithPaintAt picks effect, blend mode, blur and
 * source, and the render functions fill or stroke. The matrix lives in Impl and is copied to Cairo
 * only when needed, so code that changes it must clear cairoHasCtm. The exact clip is kept by
 * Cairo, while clipBounds is a looser device box for early exits. save and saveLayer push a record
 * alongside a Cairo save or group, and restore undoes both together.
 */
#include "core/SkCanvas.h"

#include "CairoPath.h"
#include "CanvasImpl.h"
#include "LinearGradient.h"
#include "PixelSwizzle.h"
#include "core/SkImageFilter.h"
#include "core/SkMaskFilter.h"
#include "core/SkPath.h"
#include "core/SkPathEffect.h"
#include "core/SkRRect.h"
#include "core/SkSurface.h"
#include "effects/BlurKernels.h"

#include <algorithm>
#include <cmath>

namespace {

// Curves are split finely enough to stay within this many device pixels.
constexpr float kCurveTolerance = 0.1f;

// A value that matches no case falls back to source over, the same default that callers give
// getBlendMode_or.
cairo_operator_t cairoOperator(SkBlendMode mode) {
    switch (mode) {
        case SkBlendMode::kClear: return CAIRO_OPERATOR_CLEAR;
        case SkBlendMode::kSrc: return CAIRO_OPERATOR_SOURCE;
        case SkBlendMode::kDst: return CAIRO_OPERATOR_DEST;
        case SkBlendMode::kSrcOver: return CAIRO_OPERATOR_OVER;
        case SkBlendMode::kDstOver: return CAIRO_OPERATOR_DEST_OVER;
        case SkBlendMode::kSrcIn: return CAIRO_OPERATOR_IN;
        case SkBlendMode::kDstIn: return CAIRO_OPERATOR_DEST_IN;
        case SkBlendMode::kSrcOut: return CAIRO_OPERATOR_OUT;
        case SkBlendMode::kDstOut: return CAIRO_OPERATOR_DEST_OUT;
        case SkBlendMode::kSrcATop: return CAIRO_OPERATOR_ATOP;
        case SkBlendMode::kDstATop: return CAIRO_OPERATOR_DEST_ATOP;
        case SkBlendMode::kXor: return CAIRO_OPERATOR_XOR;
        case SkBlendMode::kPlus: return CAIRO_OPERATOR_ADD;
        case SkBlendMode::kModulate: return CAIRO_OPERATOR_MULTIPLY;
        case SkBlendMode::kScreen: return CAIRO_OPERATOR_SCREEN;
        case SkBlendMode::kOverlay: return CAIRO_OPERATOR_OVERLAY;
        case SkBlendMode::kDarken: return CAIRO_OPERATOR_DARKEN;
        case SkBlendMode::kLighten: return CAIRO_OPERATOR_LIGHTEN;
        case SkBlendMode::kColorDodge: return CAIRO_OPERATOR_COLOR_DODGE;
        case SkBlendMode::kColorBurn: return CAIRO_OPERATOR_COLOR_BURN;
        case SkBlendMode::kHardLight: return CAIRO_OPERATOR_HARD_LIGHT;
        case SkBlendMode::kSoftLight: return CAIRO_OPERATOR_SOFT_LIGHT;
        case SkBlendMode::kDifference: return CAIRO_OPERATOR_DIFFERENCE;
        case SkBlendMode::kExclusion: return CAIRO_OPERATOR_EXCLUSION;
        case SkBlendMode::kMultiply: return CAIRO_OPERATOR_MULTIPLY;
        case SkBlendMode::kHue: return CAIRO_OPERATOR_HSL_HUE;
        case SkBlendMode::kSaturation: return CAIRO_OPERATOR_HSL_SATURATION;
        case SkBlendMode::kColor: return CAIRO_OPERATOR_HSL_COLOR;
        case SkBlendMode::kLuminosity: return CAIRO_OPERATOR_HSL_LUMINOSITY;
    }
    return CAIRO_OPERATOR_OVER;
}

// Cairo applies these outside the shape too (a transparent source there);
// the layer limits them to the shape by clipping to it first.
bool isUnboundedInCairo(SkBlendMode mode) {
    // With kSrcIn, for example, a transparent source gives a transparent result, so filling a
    // small rect would wipe the rest of the clip.
    return mode == SkBlendMode::kSrcIn || mode == SkBlendMode::kDstIn || mode == SkBlendMode::kSrcOut ||
           mode == SkBlendMode::kDstATop;
}

// Cairo's order is xx, yx, xy, yy, x0, y0, hence kMSkewY before kMSkewX. The perspective row is
// dropped, so callers must deal with perspective before they come here.
cairo_matrix_t cairoMatrix(const SkMatrix& m) {
    cairo_matrix_t c;
    cairo_matrix_init(&c, m[SkMatrix::kMScaleX], m[SkMatrix::kMSkewY], m[SkMatrix::kMSkewX], m[SkMatrix::kMScaleY],
                      m[SkMatrix::kMTransX], m[SkMatrix::kMTransY]);
    return c;
}

// Device pixels per local unit, the larger of the two axes.
float deviceScale(const SkMatrix& m) {
    // These are the lengths of the mapped unit x and y vectors: scale (3, 2) gives 3, and a
    // rotation changes nothing. Zero or non-finite results become 1 because callers divide by the
    // scale.
    float sx = std::hypot(m[SkMatrix::kMScaleX], m[SkMatrix::kMSkewY]);
    float sy = std::hypot(m[SkMatrix::kMSkewX], m[SkMatrix::kMScaleY]);
    float s = std::max(sx, sy);
    return std::isfinite(s) && s > 0 ? s : 1.0f;
}

cairo_line_cap_t cairoCap(SkPaint::Cap cap) {
    switch (cap) {
        case SkPaint::kRound_Cap: return CAIRO_LINE_CAP_ROUND;
        case SkPaint::kSquare_Cap: return CAIRO_LINE_CAP_SQUARE;
        default: return CAIRO_LINE_CAP_BUTT;
    }
}

cairo_line_join_t cairoJoin(SkPaint::Join join) {
    switch (join) {
        case SkPaint::kRound_Join: return CAIRO_LINE_JOIN_ROUND;
        case SkPaint::kBevel_Join: return CAIRO_LINE_JOIN_BEVEL;
        default: return CAIRO_LINE_JOIN_MITER;
    }
}

// Rects whose edges stay within this range are safe in Cairo's fixed point.
constexpr float kMaxDeviceCoordinate = 1 << 22;

// The limit of 4194304 is half of what a signed 24.8 fixed-point number can hold, which leaves
// room for strokes and offsets.
bool isReasonable(const SkRect& deviceBounds) {
    return deviceBounds.isFinite() && deviceBounds.fLeft > -kMaxDeviceCoordinate &&
           deviceBounds.fTop > -kMaxDeviceCoordinate && deviceBounds.fRight < kMaxDeviceCoordinate &&
           deviceBounds.fBottom < kMaxDeviceCoordinate;
}

}  // namespace

// ---- Impl

SkCanvas::Impl::Impl(const SkImageInfo& imageInfo, void* pixels, size_t rowBytes) : info(imageInfo) {
    // Cairo draws straight into the caller's pixels without a copy, so that memory must stay alive
    // until the destructor has finished the surface.
    surface = cairo_image_surface_create_for_data(static_cast<unsigned char*>(pixels), CAIRO_FORMAT_ARGB32,
                                                  info.width(), info.height(), int(rowBytes));
    cr = cairo_create(surface);
    swapRedBlue = info.colorType() == kRGBA_8888_SkColorType;
    clipBounds = info.bounds();
}

SkCanvas::Impl::~Impl() {
    // Unbalanced saves and layers are dropped; what the layers held is discarded.
    cairo_destroy(cr);
    // Finishing detaches Cairo from the caller's memory even if something else still holds a
    // reference to the surface.
    cairo_surface_finish(surface);
    cairo_surface_destroy(surface);
}

namespace {

using Impl = SkCanvas::Impl;

bool canDraw(const Impl& s) {
    // invert(nullptr) only asks whether an inverse exists. The status matters because a Cairo
    // context that has met an error keeps it and ignores later drawing.
    return !s.clipBounds.isEmpty() && s.ctm.isFinite() && s.ctm.invert(nullptr) &&
           cairo_status(s.cr) == CAIRO_STATUS_SUCCESS;
}

// Copies ctm to Cairo if the flag says it is stale. In the identity branch the flag stays false,
// so the test runs again on the next call.
void useCtm(Impl& s) {
    if (s.cairoHasCtm) return;
    // Cairo refuses a singular matrix by breaking the context for good; a
    // perspective matrix (whose affine part may be singular) draws in device
    // space anyway, so Cairo then keeps the identity.
    const SkMatrix& m = s.ctm;
    const double det = double(m[SkMatrix::kMScaleX]) * m[SkMatrix::kMScaleY] -
                       double(m[SkMatrix::kMSkewX]) * m[SkMatrix::kMSkewY];
    // The comparison is negated so that a NaN determinant ends up here as well.
    if (m.hasPerspective() || !(std::fabs(det) > 1e-12)) {
        cairo_identity_matrix(s.cr);
        return;
    }
    cairo_matrix_t c = cairoMatrix(m);
    cairo_set_matrix(s.cr, &c);
    s.cairoHasCtm = true;
}

// Clearing the flag makes the next useCtm load ctm again. Points already on Cairo's path do not
// move, because Cairo converts them to device space as they are added.
void useDeviceSpace(Impl& s) {
    cairo_identity_matrix(s.cr);
    s.cairoHasCtm = false;
}

void setColorSource(Impl& s, const SkColor4f& c, float alpha = 1) {
    // Opaque red for an RGBA target is handed over as blue, and so lands in the byte that RGBA
    // memory reads as red.
    double r = s.swapRedBlue ? c.fB : c.fR, b = s.swapRedBlue ? c.fR : c.fB;
    cairo_set_source_rgba(s.cr, r, c.fG, b, double(c.fA) * alpha);
}

// Sets the paint's colour or shader as Cairo's source in local space; false
// when the shader cannot be drawn.
bool setPaintSource(Impl& s, const SkPaint& paint) {
    // The matrix must be loaded first: Cairo ties a pattern to the matrix in force at
    // cairo_set_source. The gradient then stays in local space even when hairlines or masks reset
    // the matrix afterwards.
    useCtm(s);
    if (const auto* gradient = dynamic_cast<const LinearGradient*>(paint.getShader())) {
        cairo_pattern_t* pattern = gradient->makePattern(paint.getAlphaf(), s.swapRedBlue);
        if (!pattern) return false;
        cairo_set_source(s.cr, pattern);
        // The context holds its own reference by now, so this gives up only ours.
        cairo_pattern_destroy(pattern);
        return true;
    }
    // The cast gives null both without a shader and for a shader of another kind; either way the
    // plain colour is used, which already carries the paint's alpha.
    setColorSource(s, paint.getColor4f());
    return true;
}

// Cairo interprets the line width under the matrix in force when cairo_stroke runs, so the
// caller's matrix decides whether these are local units or pixels.
void setStroke(Impl& s, const SkPaint& paint) {
    cairo_set_line_width(s.cr, paint.getStrokeWidth());
    cairo_set_line_cap(s.cr, cairoCap(paint.getStrokeCap()));
    cairo_set_line_join(s.cr, cairoJoin(paint.getStrokeJoin()));
    cairo_set_miter_limit(s.cr, std::max(1.0f, paint.getStrokeMiter()));
}

// Device-space rectangle covering the whole clip (and more), for inverse
// fills and clip-outs.
void appendDeviceCover(Impl& s) {
    // A 100 × 50 target gives a rectangle from (-1, -1) that is 102 × 52, so its own edges never
    // fall on visible pixels.
    SkIRect r = s.info.bounds().makeOutset(1, 1);
    useDeviceSpace(s);
    cairo_rectangle(s.cr, r.fLeft, r.fTop, r.width(), r.height());
}

enum class Mode { kFill, kStroke, kHairline };

// Puts the shape on Cairo's path and fills or strokes it with whatever source,
// operator and clip are set. For hairlines the path is placed under the
// matrix and stroked one device pixel wide in device space.
void renderShape(Impl& s, const SkPath& path, Mode mode, const SkPaint& paint) {
    cairo_t* cr = s.cr;
    // The tolerance is wanted in local units: at scale 4, 0.1 device pixels become 0.025.
    const float tolerance = kCurveTolerance / deviceScale(s.ctm);
    cairo_new_path(cr);
    if (s.ctm.hasPerspective()) {
        // Cairo is affine only: map a fine polyline into device space.
        SkPath device = path.makeTransform(s.ctm);
        useDeviceSpace(s);
        appendCairoPath(cr, device, kCurveTolerance);
        if (mode == Mode::kStroke) {
            setStroke(s, paint);
            // One factor stands for the whole matrix, so the stroke keeps the same width along the
            // shape instead of narrowing with distance.
            cairo_set_line_width(cr, paint.getStrokeWidth() * s.ctm.mapRadius(1));
        }
    } else {
        useCtm(s);
        appendCairoPath(cr, path, tolerance);
        if (mode == Mode::kStroke) setStroke(s, paint);
    }
    if (mode == Mode::kHairline) {
        // The path keeps the device position it was given above, so this reset affects only the
        // pen: one unit is now one pixel, whatever the scale or skew.
        useDeviceSpace(s);
        setStroke(s, paint);
        cairo_set_line_width(cr, 1.0);
    }
    if (mode == Mode::kFill) {
        cairo_set_fill_rule(cr, cairoFillRule(path.getFillType()));
        cairo_fill(cr);
    } else {
        cairo_stroke(cr);
    }
}

// Bounds in device pixels of what drawing path in mode may touch.
SkRect deviceBoundsOf(const Impl& s, const SkPath& path, Mode mode, const SkPaint& paint) {
    SkRect bounds = s.ctm.mapRect(path.getBounds());
    // One pixel on each side covers anti-aliased edges and the half pixel a hairline reaches out.
    float outset = 1;
    if (mode == Mode::kStroke) {
        // Miter joins reach out to miter limit × half width; square caps to √2 × half width.
        float reach = std::max({paint.getStrokeMiter(), 1.5f}) * paint.getStrokeWidth() / 2;
        // Miter limit 4 and width 10 reach 20 local units, which at scale 2 are 40 pixels, or 41
        // with the base margin. The floor of 1.5 lies above the √2 that square caps need.
        outset += reach * deviceScale(s.ctm);
    }
    return bounds.makeOutset(outset, outset);
}

// The blur mask filter: the shape's coverage into an A8 mask padded by three
// sigmas, blurred, then the source painted through it.
void renderBlurred(Impl& s, const SkPath& path, Mode mode, const SkPaint& paint, float sigma) {
    sigma = std::min(sigma, kMaxBlurSigma);
    // Sigma 2.5 gives 7.5, rounded up to 8. Capping sigma first also caps the padding.
    const int pad = int(std::ceil(3 * sigma));
    SkRect shape = deviceBoundsOf(s, path, mode, paint);
    // This has to come before roundOut, so that the conversion to integers stays in range.
    if (!isReasonable(shape)) return;
    // Both boxes are widened before they meet: a shape just outside the clip can blur into it, and
    // coverage up to pad pixels beyond the clip still affects pixels inside.
    SkIRect area = shape.roundOut().makeOutset(pad, pad);
    // Only what can reach the clip matters.
    if (!area.intersect(s.clipBounds.makeOutset(pad, pad))) return;

    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, area.width(), area.height());
    if (cairo_surface_status(mask) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(mask);
        return;
    }
    // Under perspective the shape goes into the mask as a device-space polyline, as in renderShape.
    const bool perspective = s.ctm.hasPerspective();
    const SkPath devicePath = perspective ? path.makeTransform(s.ctm) : SkPath();
    const SkPath& drawn = perspective ? devicePath : path;
    // The shift comes after the canvas matrix and puts the area's top left corner at mask pixel
    // (0, 0). A perspective shape is already in device space and needs the shift alone.
    const SkMatrix toMask = SkMatrix::Concat(SkMatrix::Translate(-area.fLeft, -area.fTop),
                                             perspective ? SkMatrix() : s.ctm);
    cairo_t* mcr = cairo_create(mask);
    cairo_matrix_t m = cairoMatrix(toMask);
    cairo_set_matrix(mcr, &m);
    cairo_set_antialias(mcr, paint.isAntiAlias() ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
    // An A8 surface stores alpha alone, so opaque black records pure coverage.
    cairo_set_source_rgba(mcr, 0, 0, 0, 1);
    appendCairoPath(mcr, drawn, perspective ? kCurveTolerance : kCurveTolerance / deviceScale(s.ctm));
    if (mode == Mode::kFill) {
        cairo_set_fill_rule(mcr, cairoFillRule(path.getFillType()));
        cairo_fill(mcr);
    } else {
        cairo_set_line_width(mcr, paint.getStrokeWidth() * (perspective ? s.ctm.mapRadius(1) : 1.0f));
        cairo_set_line_cap(mcr, cairoCap(paint.getStrokeCap()));
        cairo_set_line_join(mcr, cairoJoin(paint.getStrokeJoin()));
        cairo_set_miter_limit(mcr, std::max(1.0f, paint.getStrokeMiter()));
        if (mode == Mode::kHairline) {
            // The path is already placed in mask pixels, so dropping the matrix now changes only
            // the pen.
            cairo_identity_matrix(mcr);
            cairo_set_line_width(mcr, 1.0);
        }
        cairo_stroke(mcr);
    }
    cairo_destroy(mcr);
    // The blur works on the raw bytes, so Cairo must write out pending drawing before it and be
    // told of the change after it.
    cairo_surface_flush(mask);
    blurAlphaMask(cairo_image_surface_get_data(mask), area.width(), area.height(),
                  cairo_image_surface_get_stride(mask), sigma, sigma);
    cairo_surface_mark_dirty(mask);

    // The source needs the local matrix and the mask needs device pixels, so the source is set
    // first and the matrix reset after it.
    if (setPaintSource(s, paint)) {
        useDeviceSpace(s);
        cairo_mask_surface(s.cr, mask, area.fLeft, area.fTop);
    }
    cairo_surface_destroy(mask);
}

// Fills everything in the clip outside the path: the source over the whole
// clip in a group, the path cleared out of it, the group painted.
void renderInverseFill(Impl& s, const SkPath& path) {
    cairo_t* cr = s.cr;
    // The extra reference keeps the pattern alive after cairo_pop_group_to_source replaces the
    // current source.
    cairo_pattern_t* source = cairo_pattern_reference(cairo_get_source(cr));
    cairo_operator_t op = cairo_get_operator(cr);
    cairo_push_group(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source(cr, source);
    cairo_paint(cr);
    // The hole is cut in the group only, so what the canvas already shows under the shape is not
    // erased.
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    SkPath plain = path;
    plain.setFillType(SkPathFillType_ConvertToNonInverse(path.getFillType()));
    renderShape(s, plain, Mode::kFill, SkPaint());
    cairo_pop_group_to_source(cr);
    cairo_set_operator(cr, op);
    // The original operator is applied once here, to the source with its hole as one image.
    cairo_paint(cr);
    cairo_pattern_destroy(source);
    // The pop brought back Cairo's matrix from before the group, while renderShape may have
    // changed the flag inside it, so the two can disagree.
    s.cairoHasCtm = false;
}

void drawPathWithPaintAt(Impl& s, const SkPath& original, const SkPaint& paint, bool forceStroke);

// Aliased shapes keep the pixels whose centres c satisfy left < c <= right
// (an edge through a centre rounds up, as whole-pixel rounding does); Cairo
// keeps left <= c < right, so the shape is drawn one Cairo unit (1/256 pixel)
// further right and down.
void drawPathWithPaint(Impl& s, const SkPath& original, const SkPaint& paint, bool forceStroke) {
    if (paint.isAntiAlias()) {
        drawPathWithPaintAt(s, original, paint, forceStroke);
        return;
    }
    const SkMatrix local = s.ctm;
    // Translating after the matrix makes the shift 1/256 pixel at any scale. An edge at 10.5 moves
    // to 10.5039: as a left edge it now leaves out the pixel centred on 10.5, as a right edge it
    // takes it in.
    s.ctm.postTranslate(1.0f / 256, 1.0f / 256);
    // The flag is cleared after both changes of ctm, so that Cairo keeps neither the unshifted
    // matrix for this draw nor the shifted one for the next.
    s.cairoHasCtm = false;
    drawPathWithPaintAt(s, original, paint, forceStroke);
    s.ctm = local;
    s.cairoHasCtm = false;
}

void drawPathWithPaintAt(Impl& s, const SkPath& original, const SkPaint& paint, bool forceStroke) {
    if (!canDraw(s) || paint.nothingToDraw() || !original.isFinite()) return;

    const SkPath* path = &original;
    // Declared outside the if because path may point to it until the end of the function.
    SkPath effected;
    if (SkPathEffect* effect = paint.getPathEffect()) {
        // An effect that fails or produces non-finite points leaves path at the original, so the
        // shape is drawn without the effect.
        if (effect->filterPath(&effected, original, deviceScale(s.ctm)) && effected.isFinite()) path = &effected;
    }
    // Stroke-and-fill sets both flags. forceStroke, used for lines and points, strokes even a fill
    // paint and drops the fill part.
    const bool stroke = forceStroke || paint.getStyle() != SkPaint::kFill_Style;
    const bool fillToo = !forceStroke && paint.getStyle() == SkPaint::kStrokeAndFill_Style;
    // Width 0 means one device pixel at any scale, not an invisible stroke.
    const Mode strokeMode = paint.getStrokeWidth() == 0 ? Mode::kHairline : Mode::kStroke;

    if (!isReasonable(deviceBoundsOf(s, *path, stroke ? strokeMode : Mode::kFill, paint)) &&
        !path->isInverseFillType()) {
        return;
    }
    cairo_t* cr = s.cr;
    // Antialiasing and operator are set before the branches below because the render functions use
    // whatever the context holds.
    cairo_set_antialias(cr, paint.isAntiAlias() ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
    const SkBlendMode mode = paint.getBlendMode_or(SkBlendMode::kSrcOver);
    cairo_set_operator(cr, cairoOperator(mode));

    if (SkMaskFilter* maskFilter = paint.getMaskFilter()) {
        float sigma = maskFilter->deviceSigma(s.ctm);
        // A zero or non-finite sigma falls through to the plain drawing below. Otherwise
        // stroke-and-fill becomes two separately blurred passes, the fill first.
        if (sigma > 0 && std::isfinite(sigma)) {
            if (fillToo) renderBlurred(s, *path, Mode::kFill, paint, sigma);
            renderBlurred(s, *path, stroke ? strokeMode : Mode::kFill, paint, sigma);
            return;
        }
    }
    if (!setPaintSource(s, paint)) return;

    auto render = [&](Mode m) {
        if (m == Mode::kFill && path->isInverseFillType()) {
            renderInverseFill(s, *path);
        } else if (m == Mode::kFill && isUnboundedInCairo(mode)) {
            // Clip to the shape so the mode acts only under it.
            cairo_save(cr);
            cairo_new_path(cr);
            // setPaintSource has already loaded the matrix, so normally nothing changes here that
            // cairo_restore would undo, and the flag stays true to Cairo's state.
            useCtm(s);
            appendCairoPath(cr, *path, kCurveTolerance / deviceScale(s.ctm));
            cairo_set_fill_rule(cr, cairoFillRule(path->getFillType()));
            cairo_clip(cr);
            cairo_paint(cr);
            // Removes the shape from the clip again; otherwise it would limit the stroke pass and
            // later draws.
            cairo_restore(cr);
        } else {
            renderShape(s, *path, m, paint);
        }
    };
    // The fill goes first so that the stroke lies over it.
    if (fillToo) render(Mode::kFill);
    render(stroke ? strokeMode : Mode::kFill);
}

// Paints one colour over the whole clip. The matrix is not loaded, since a solid colour looks the
// same under any.
void paintClip(Impl& s, const SkColor4f& color, SkBlendMode mode) {
    if (!canDraw(s)) return;
    cairo_set_operator(s.cr, cairoOperator(mode));
    setColorSource(s, color);
    cairo_paint(s.cr);
}

// Intersects (or subtracts) a local-space shape with the clip.
void clipShape(Impl& s, const SkPath& path, SkClipOp op, bool antiAlias) {
    if (s.clipBounds.isEmpty()) return;
    SkRect device = s.ctm.mapRect(path.getBounds());
    // Decided once for both operations: an unusable shape or matrix empties the clip when
    // intersecting and changes nothing when subtracting.
    const bool bad = !path.isFinite() || !s.ctm.isFinite() || !s.ctm.invert(nullptr) || !isReasonable(device);
    cairo_t* cr = s.cr;
    if (op == SkClipOp::kIntersect && (bad || path.isEmpty())) {
        // Nothing (or nothing sensible) to keep: the clip becomes empty.
        cairo_new_path(cr);
        // Clipping to an empty path empties Cairo's own clip too, in step with clipBounds.
        cairo_clip(cr);
        s.clipBounds.setEmpty();
        return;
    }
    if (bad || path.isEmpty()) return;
    cairo_set_antialias(cr, antiAlias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
    cairo_new_path(cr);
    // An inverse path or a subtraction asks for the outside of the shape. Both together cancel
    // out, because removing the outside keeps the inside.
    const bool inverse = path.isInverseFillType() != (op == SkClipOp::kDifference);
    // The cover goes in under the identity and the shape under ctm, yet both form one path, since
    // Cairo stores points in device space.
    if (inverse) appendDeviceCover(s);
    useCtm(s);
    appendCairoPath(cr, path, kCurveTolerance / deviceScale(s.ctm));
    // A cover rectangle plus the shape under even-odd keeps what lies outside
    // the shape (exact for shapes without self-overlap, such as rects and rrects).
    cairo_set_fill_rule(cr, inverse ? CAIRO_FILL_RULE_EVEN_ODD : cairoFillRule(path.getFillType()));
    cairo_clip(cr);
    // What remains outside a shape is no box, so clipBounds then keeps its old value, which is too
    // large but never too small. Otherwise the bounds are rounded outwards: 10.2 to 19.5 becomes
    // 10 to 20.
    if (!inverse && !s.clipBounds.intersect(device.roundOut())) s.clipBounds.setEmpty();
}

}  // namespace

// ---- SkCanvas

std::unique_ptr<SkCanvas> SkCanvas::MakeRasterDirect(const SkImageInfo& info, void* pixels, size_t rowBytes,
                                                     const SkSurfaceProps*) {
    if (!isValidRasterTarget(info, pixels, rowBytes)) return nullptr;
    // This canvas belongs to no surface, so recordingContext gives null and flush stops at Cairo.
    return std::unique_ptr<SkCanvas>(new SkCanvas(std::make_unique<Impl>(info, pixels, rowBytes), nullptr));
}

SkCanvas::SkCanvas(std::unique_ptr<Impl> impl, SkSurface* surface) : fImpl(std::move(impl)), fSurface(surface) {}

SkCanvas::~SkCanvas() = default;

SkImageInfo SkCanvas::imageInfo() const { return fImpl->info; }

SkISize SkCanvas::getBaseLayerSize() const { return fImpl->info.dimensions(); }

GrRecordingContext* SkCanvas::recordingContext() const {
    return fSurface ? fSurface->recordingContext() : nullptr;
}

void SkCanvas::flush() {
    // Pending Cairo drawing reaches the pixel memory here, so the caller can read it afterwards.
    cairo_surface_flush(fImpl->surface);
    if (fSurface) fSurface->flush();
}

int SkCanvas::save() {
    Impl& s = *fImpl;
    // Taken before the push, so that passing the result to restoreToCount undoes this save and
    // everything after it.
    const int count = getSaveCount();
    s.stack.push_back({s.ctm, s.clipBounds, false, {}});
    // The exact clip is saved by Cairo alone; the record holds only its bounds. Each record
    // therefore needs exactly one Cairo save or group beside it.
    cairo_save(s.cr);
    return count;
}

int SkCanvas::saveLayer(const SkRect*, const SkPaint* paint) {
    Impl& s = *fImpl;
    const int count = getSaveCount();
    s.stack.push_back({s.ctm, s.clipBounds, true, paint ? *paint : SkPaint()});
    // Pushing a group also saves Cairo's state, so there is no cairo_save here. Drawing now goes
    // to a transparent surface, and the paint waits in the record until restore.
    cairo_push_group_with_content(s.cr, CAIRO_CONTENT_COLOR_ALPHA);
    return count;
}

int SkCanvas::saveLayerAlpha(const SkRect* bounds, U8CPU alpha) {
    SkPaint paint;
    paint.setAlpha(alpha & 0xFF);
    return saveLayer(bounds, &paint);
}

int SkCanvas::saveLayerAlphaf(const SkRect* bounds, float alpha) {
    float a = std::isfinite(alpha) ? std::clamp(alpha, 0.0f, 1.0f) : 0.0f;
    // 0.5 gives 127.5, which rounds to 128. NaN and infinity were turned into 0 above, an
    // invisible layer.
    return saveLayerAlpha(bounds, U8CPU(std::lround(a * 255)));
}

void SkCanvas::restore() {
    Impl& s = *fImpl;
    // A restore without a matching save does nothing, so the base state stays.
    if (s.stack.empty()) return;
    Impl::SaveRecord record = std::move(s.stack.back());
    s.stack.pop_back();
    cairo_t* cr = s.cr;
    if (!record.isLayer) {
        cairo_restore(cr);
    } else {
        // The pop also restores the Cairo state saved by the push, including the clip that was in
        // force before the layer.
        cairo_pattern_t* group = cairo_pop_group(cr);
        const SkPaint& paint = record.layerPaint;
        cairo_surface_t* layer = nullptr;
        // The filter works on raw bytes, so it needs an image surface; if the group has none, or
        // the matrix is not finite, the layer is painted unfiltered.
        if (paint.getImageFilter() && cairo_pattern_get_surface(group, &layer) == CAIRO_STATUS_SUCCESS &&
            cairo_surface_get_type(layer) == CAIRO_SURFACE_TYPE_IMAGE && record.ctm.isFinite()) {
            cairo_surface_flush(layer);
            uint8_t* pixels = cairo_image_surface_get_data(layer);
            const int w = cairo_image_surface_get_width(layer), h = cairo_image_surface_get_height(layer);
            const int stride = cairo_image_surface_get_stride(layer);
            // The filter's colours are in Cairo's order; an RGBA layer is swapped around the call.
            if (s.swapRedBlue) swapRedBlue32(pixels, w, h, stride);
            // The filter gets the matrix from the moment the layer began; transforms made inside
            // the layer do not count.
            paint.getImageFilter()->applyToLayer(pixels, w, h, stride, record.ctm);
            if (s.swapRedBlue) swapRedBlue32(pixels, w, h, stride);
            cairo_surface_mark_dirty(layer);
        }
        // The group is positioned for the matrix Cairo got back at the pop, so it must be painted
        // before anything changes that matrix.
        cairo_set_source(cr, group);
        cairo_set_operator(cr, cairoOperator(paint.getBlendMode_or(SkBlendMode::kSrcOver)));
        cairo_paint_with_alpha(cr, paint.getAlphaf());
        cairo_pattern_destroy(group);
    }
    s.ctm = record.ctm;
    s.clipBounds = record.clipBounds;
    // Cairo's restored matrix may lag behind the saved ctm, if ctm had changed without a draw
    // before the save.
    s.cairoHasCtm = false;
}

int SkCanvas::getSaveCount() const { return int(fImpl->stack.size()) + 1; }

void SkCanvas::restoreToCount(int saveCount) {
    // The count never drops below 1, so a lower target would keep the loop running forever.
    const int target = std::max(saveCount, 1);
    while (getSaveCount() > target) restore();
}

// These helpers all go through concat, which clears the flag for them.
void SkCanvas::translate(float dx, float dy) { concat(SkMatrix::Translate(dx, dy)); }
void SkCanvas::scale(float sx, float sy) { concat(SkMatrix::Scale(sx, sy)); }
void SkCanvas::rotate(float degrees) { concat(SkMatrix::RotateDeg(degrees)); }
void SkCanvas::rotate(float degrees, float px, float py) { concat(SkMatrix::RotateDeg(degrees, {px, py})); }
void SkCanvas::skew(float sx, float sy) { concat(SkMatrix().setSkew(sx, sy)); }

void SkCanvas::concat(const SkMatrix& matrix) {
    if (matrix.isIdentity()) return;
    // The new matrix acts before the existing one: after scale(2, 2), translate(10, 0) moves
    // drawing by 20 pixels.
    fImpl->ctm.preConcat(matrix);
    fImpl->cairoHasCtm = false;
}

void SkCanvas::setMatrix(const SkMatrix& matrix) {
    fImpl->ctm = matrix;
    fImpl->cairoHasCtm = false;
}

void SkCanvas::resetMatrix() { setMatrix(SkMatrix()); }

SkMatrix SkCanvas::getLocalToDeviceAs3x3() const { return fImpl->ctm; }

void SkCanvas::clipRect(const SkRect& rect, SkClipOp op, bool doAntiAlias) {
    Impl& s = *fImpl;
    SkRect device = s.ctm.mapRect(rect.makeSorted());
    if (!doAntiAlias && s.ctm.rectStaysRect() && isReasonable(device)) {
        // Aliased rect clips keep the pixels whose centres they contain, an
        // edge through a centre rounding outwards on the right and bottom:
        // whole device pixels, clipped in device space.
        const SkMatrix local = s.ctm;
        // The rect is already in device pixels and clipShape maps through ctm, so an identity
        // stands in for the call; otherwise the matrix would be applied twice. Edges at 10.4 and
        // 20.6 have become 10 and 21.
        s.ctm = SkMatrix();
        s.cairoHasCtm = false;
        clipShape(s, SkPath::Rect(SkRect::Make(device.round())), op, false);
        s.ctm = local;
        s.cairoHasCtm = false;
        return;
    }
    clipShape(s, SkPath::Rect(rect.makeSorted()), op, doAntiAlias);
}

void SkCanvas::clipRRect(const SkRRect& rrect, SkClipOp op, bool doAntiAlias) {
    clipShape(*fImpl, SkPath::RRect(rrect), op, doAntiAlias);
}

void SkCanvas::clipPath(const SkPath& path, SkClipOp op, bool doAntiAlias) {
    clipShape(*fImpl, path, op, doAntiAlias);
}

SkIRect SkCanvas::getDeviceClipBounds() const { return fImpl->clipBounds; }

SkRect SkCanvas::getLocalClipBounds() const {
    SkMatrix inverse;
    // Without an inverse there is no way back to local space, so the answer is empty, as for an
    // empty clip.
    if (fImpl->clipBounds.isEmpty() || !fImpl->ctm.invert(&inverse)) return SkRect::MakeEmpty();
    // One pixel more, for anti-aliased edges that reach into partly covered pixels.
    return inverse.mapRect(SkRect::Make(fImpl->clipBounds).makeOutset(1, 1));
}

bool SkCanvas::isClipEmpty() const { return fImpl->clipBounds.isEmpty(); }

// True means that nothing of rect can show. False promises nothing, because the test uses the
// loose clipBounds. Stroke width is not added, so rect must already include it.
bool SkCanvas::quickReject(const SkRect& rect) const {
    SkRect device = fImpl->ctm.mapRect(rect.makeSorted());
    if (!device.isFinite() || fImpl->clipBounds.isEmpty()) return true;
    return !device.makeOutset(1, 1).intersects(SkRect::Make(fImpl->clipBounds));
}

void SkCanvas::clear(SkColor color) { clear(SkColor4f::FromColor(color)); }
// kSrc replaces the pixels, alpha included, where drawColor blends by its mode; both stay inside
// the clip.
void SkCanvas::clear(const SkColor4f& color) { paintClip(*fImpl, color, SkBlendMode::kSrc); }
void SkCanvas::drawColor(SkColor color, SkBlendMode mode) { drawColor(SkColor4f::FromColor(color), mode); }
void SkCanvas::drawColor(const SkColor4f& color, SkBlendMode mode) { paintClip(*fImpl, color, mode); }

void SkCanvas::drawPaint(const SkPaint& paint) {
    Impl& s = *fImpl;
    if (!canDraw(s) || paint.nothingToDraw()) return;
    cairo_set_operator(s.cr, cairoOperator(paint.getBlendMode_or(SkBlendMode::kSrcOver)));
    // No path is involved: the source covers the whole clip, with a gradient still placed in local
    // space.
    if (setPaintSource(s, paint)) cairo_paint(s.cr);
}

void SkCanvas::drawRect(const SkRect& rect, const SkPaint& paint) {
    drawPathWithPaint(*fImpl, SkPath::Rect(rect.makeSorted()), paint, false);
}

void SkCanvas::drawRRect(const SkRRect& rrect, const SkPaint& paint) {
    if (!rrect.isValid()) return;
    drawPathWithPaint(*fImpl, SkPath::RRect(rrect), paint, false);
}

void SkCanvas::drawRoundRect(const SkRect& rect, float rx, float ry, const SkPaint& paint) {
    drawRRect(SkRRect::MakeRectXY(rect, rx, ry), paint);
}

void SkCanvas::drawOval(const SkRect& oval, const SkPaint& paint) {
    drawPathWithPaint(*fImpl, SkPath::Oval(oval), paint, false);
}

void SkCanvas::drawCircle(float cx, float cy, float radius, const SkPaint& paint) {
    // Written as a negation so that a NaN radius is refused along with negative ones.
    if (!(radius >= 0)) return;
    drawPathWithPaint(*fImpl, SkPath::Circle(cx, cy, radius), paint, false);
}

void SkCanvas::drawLine(float x0, float y0, float x1, float y1, const SkPaint& paint) {
    // A line has no inside, so it is stroked whatever style the paint has.
    drawPathWithPaint(*fImpl, SkPath::Line({x0, y0}, {x1, y1}), paint, true);
}

void SkCanvas::drawPoints(PointMode mode, size_t count, const SkPoint pts[], const SkPaint& paint) {
    if (!pts || count == 0) return;
    SkPath path;
    switch (mode) {
        case kPoints_PointMode: {
            if (paint.getStrokeCap() == SkPaint::kRound_Cap) {
                // A zero-length segment per point: its round caps make the dot.
                for (size_t n = 0; n < count; ++n) path.moveTo(pts[n]).lineTo(pts[n]);
                break;
            }
            // Cairo draws no square cap on a zero-length segment: filled squares
            // as wide as the stroke (one device pixel for hairlines).
            const float side = paint.getStrokeWidth() > 0 ? paint.getStrokeWidth() : 1 / deviceScale(fImpl->ctm);
            for (size_t n = 0; n < count; ++n) {
                path.addRect(SkRect::MakeXYWH(pts[n].fX - side / 2, pts[n].fY - side / 2, side, side));
            }
            SkPaint squares = paint;
            // The squares already have the stroke's width; stroking them would make them larger.
            squares.setStyle(SkPaint::kFill_Style);
            drawPathWithPaint(*fImpl, path, squares, false);
            return;
        }
        case kLines_PointMode:
            // An unpaired last point is left out: five points give two lines.
            for (size_t n = 0; n + 1 < count; n += 2) path.moveTo(pts[n]).lineTo(pts[n + 1]);
            break;
        case kPolygon_PointMode:
            // The polyline stays open. addPoly takes an int, so the count is capped at 16777216
            // before the cast.
            path.addPoly(pts, int(std::min<size_t>(count, 1u << 24)), false);
            break;
    }
    drawPathWithPaint(*fImpl, path, paint, true);
}

void SkCanvas::drawPoint(float x, float y, const SkPaint& paint) {
    const SkPoint p{x, y};
    drawPoints(kPoints_PointMode, 1, &p, paint);
}

void SkCanvas::drawPath(const SkPath& path, const SkPaint& paint) { drawPathWithPaint(*fImpl, path, paint, false); }

void SkCanvas::drawPixels(const SkImageInfo& info, const void* pixels, size_t rowBytes, float x, float y,
                          const SkSamplingOptions& sampling, const SkPaint* paint) {
    Impl& s = *fImpl;
    if (!canDraw(s) || !pixels || !std::isfinite(x) || !std::isfinite(y)) return;
    const float alpha = paint ? paint->getAlphaf() : 1.0f;
    const SkBlendMode mode = paint ? paint->getBlendMode_or(SkBlendMode::kSrcOver) : SkBlendMode::kSrcOver;
    // A copy is needed only when exactly one of image and target is RGBA; equal orders pass
    // through as they are.
    const bool swap = (info.colorType() == kRGBA_8888_SkColorType) != s.swapRedBlue;
    cairo_surface_t* image;
    if (swap) {
        // Another byte order than the target's: a swizzled copy.
        image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, info.width(), info.height());
        if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(image);
            return;
        }
        cairo_surface_flush(image);
        copySwappingRedBlue32(static_cast<const uint8_t*>(pixels), rowBytes, cairo_image_surface_get_data(image),
                              size_t(cairo_image_surface_get_stride(image)), info.width(), info.height());
        cairo_surface_mark_dirty(image);
    } else {
        // Wraps the caller's pixels without copying. The const_cast is there for Cairo's
        // signature; the image serves only as a source.
        image = cairo_image_surface_create_for_data(static_cast<unsigned char*>(const_cast<void*>(pixels)),
                                                    CAIRO_FORMAT_ARGB32, info.width(), info.height(), int(rowBytes));
    }
    cairo_t* cr = s.cr;
    // Loaded before cairo_save, so that the restore below brings back this same matrix and the
    // flag remains right.
    useCtm(s);
    cairo_save(cr);
    cairo_new_path(cr);
    cairo_rectangle(cr, x, y, info.width(), info.height());
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
    // Painting has no shape of its own, so this clip confines it to the image's rectangle,
    // including for operators that act where the source is transparent.
    cairo_clip(cr);
    cairo_set_source_surface(cr, image, x, y);
    // Mipmaps stand for Cairo's own minifying filter, which averages every
    // source pixel a target pixel covers.
    cairo_pattern_set_filter(cairo_get_source(cr), sampling.mipmap != SkMipmapMode::kNone    ? CAIRO_FILTER_GOOD
                                                   : sampling.filter == SkFilterMode::kLinear ? CAIRO_FILTER_BILINEAR
                                                                                              : CAIRO_FILTER_NEAREST);
    cairo_set_operator(cr, cairoOperator(mode));
    cairo_paint_with_alpha(cr, alpha);
    cairo_restore(cr);
    // Ends Cairo's access to the pixels before returning, since the caller may free them
    // afterwards.
    cairo_surface_finish(image);
    cairo_surface_destroy(image);
}
