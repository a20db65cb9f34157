/*
 * Builds linear gradient shaders from caller arrays and turns them into Cairo patterns. Both
 * MakeLinear overloads end in makeLinear, which checks the input, clamps the colours and puts the
 * offsets in order, so the shaders it creates hold at least two sorted stops. makePattern later
 * applies the paint's alpha and the target's channel order for one draw and leaves the shader
 * unchanged.
 */
#include "LinearGradient.h"

#include "core/SkMatrix.h"
#include "effects/SkGradientShader.h"

#include <algorithm>
#include <cmath>

LinearGradient::LinearGradient(SkPoint start, SkPoint end, std::vector<Stop> stops, SkTileMode mode,
                               const SkMatrix& localMatrix)
    : SkShader(localMatrix), fStart(start), fEnd(end), fStops(std::move(stops)), fMode(mode) {}

sk_sp<SkShader> LinearGradient::makeWithLocalMatrix(const SkMatrix& localMatrix) const {
    // A point goes through the existing local matrix first and the new one after it.
    return sk_make_sp<LinearGradient>(fStart, fEnd, fStops, fMode, SkMatrix::Concat(localMatrix, getLocalMatrix()));
}

bool LinearGradient::isOpaque() const {
    // Decal leaves the area beyond the ends transparent, so it is never opaque, whatever the stops
    // hold.
    return fMode != SkTileMode::kDecal &&
           std::all_of(fStops.begin(), fStops.end(), [](const Stop& s) { return s.color.fA == 1; });
}

namespace {

cairo_extend_t extendOf(SkTileMode mode) {
    switch (mode) {
        case SkTileMode::kClamp: return CAIRO_EXTEND_PAD;
        case SkTileMode::kRepeat: return CAIRO_EXTEND_REPEAT;
        case SkTileMode::kMirror: return CAIRO_EXTEND_REFLECT;
        case SkTileMode::kDecal: return CAIRO_EXTEND_NONE;
    }
    return CAIRO_EXTEND_PAD;
}

}  // namespace

cairo_pattern_t* LinearGradient::makePattern(float alpha, bool swapRedBlue) const {
    SkMatrix inverse;
    // The inverse is needed because Cairo asks for the way from user space to the gradient, and
    // its matrices have no perspective row.
    if (!getLocalMatrix().invert(&inverse) || inverse.hasPerspective()) return nullptr;
    auto rgba = [&](const SkColor4f& c, double* r, double* b) {
        *r = swapRedBlue ? c.fB : c.fR;
        *b = swapRedBlue ? c.fR : c.fB;
    };
    if (fStart == fEnd) {
        // No direction to spread along: the last colour everywhere.
        const SkColor4f& c = fStops.back().color;
        double r, b;
        rgba(c, &r, &b);
        return cairo_pattern_create_rgba(r, c.fG, b, double(c.fA) * alpha);
    }
    cairo_pattern_t* pattern = cairo_pattern_create_linear(fStart.fX, fStart.fY, fEnd.fX, fEnd.fY);
    for (const Stop& stop : fStops) {
        double r, b;
        rgba(stop.color, &r, &b);
        // A stop of alpha 0.5 under a paint of alpha 0.5 goes in as 0.25.
        cairo_pattern_add_color_stop_rgba(pattern, stop.offset, r, stop.color.fG, b, double(stop.color.fA) * alpha);
    }
    cairo_pattern_set_extend(pattern, extendOf(fMode));
    // Cairo's pattern matrix maps user space to pattern space.
    cairo_matrix_t m;
    // cairo_matrix_init takes xx, yx, xy, yy, so kMSkewY comes before kMSkewX.
    cairo_matrix_init(&m, inverse[SkMatrix::kMScaleX], inverse[SkMatrix::kMSkewY], inverse[SkMatrix::kMSkewX],
                      inverse[SkMatrix::kMScaleY], inverse[SkMatrix::kMTransX], inverse[SkMatrix::kMTransY]);
    cairo_pattern_set_matrix(pattern, &m);
    return pattern;
}

namespace {

// More stops than any picture needs are refused as corrupt input.
constexpr int kMaxStops = 1 << 16;

sk_sp<SkShader> makeLinear(const SkPoint pts[2], const SkColor4f colors[], const float positions[], int count,
                           SkTileMode mode, const SkMatrix* localMatrix) {
    // Requiring two stops also keeps the division by count - 1 below away from zero.
    if (!pts || !colors || count < 2 || count > kMaxStops || !pts[0].isFinite() || !pts[1].isFinite()) return nullptr;
    if (int(mode) < 0 || mode > SkTileMode::kDecal) return nullptr;
    if (localMatrix && !localMatrix->isFinite()) return nullptr;
    std::vector<LinearGradient::Stop> stops;
    stops.reserve(size_t(count));
    float previous = 0;
    for (int n = 0; n < count; ++n) {
        // Without positions the stops are evenly spaced: five of them land at 0, 0.25, 0.5, 0.75
        // and 1.
        float offset = float(n) / float(count - 1);
        if (positions) {
            if (!std::isfinite(positions[n])) return nullptr;
            // Clamped to 0..1 and never going back.
            offset = std::max(previous, std::clamp(positions[n], 0.0f, 1.0f));
        }
        // Positions 0, 0.7, 0.3, 1 thus become 0, 0.7, 0.7, 1, with a hard edge where two offsets
        // meet.
        previous = offset;
        const SkColor4f& c = colors[n];
        // Infinity becomes 0 like NaN, not 1.
        auto unit = [](float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; };
        stops.push_back({offset, {unit(c.fR), unit(c.fG), unit(c.fB), unit(c.fA)}});
    }
    return sk_make_sp<LinearGradient>(pts[0], pts[1], std::move(stops), mode,
                                      localMatrix ? *localMatrix : SkMatrix());
}

}  // namespace

sk_sp<SkShader> SkGradientShader::MakeLinear(const SkPoint pts[2], const SkColor colors[], const float positions[],
                                             int count, SkTileMode mode, uint32_t, const SkMatrix* localMatrix) {
    // The count is checked before it sizes the vector, since a negative one would turn into a huge
    // size_t.
    if (!colors || count < 2 || count > kMaxStops) return nullptr;
    std::vector<SkColor4f> converted(static_cast<size_t>(count));
    for (int n = 0; n < count; ++n) converted[size_t(n)] = SkColor4f::FromColor(colors[n]);
    return makeLinear(pts, converted.data(), positions, count, mode, localMatrix);
}

sk_sp<SkShader> SkGradientShader::MakeLinear(const SkPoint pts[2], const SkColor4f colors[], const float positions[],
                                             int count, SkTileMode mode, uint32_t, const SkMatrix* localMatrix) {
    return makeLinear(pts, colors, positions, count, mode, localMatrix);
}
