/*
 * Makes blur mask filters and works out the sigma to blur with on the device, scaled by the matrix
 * when the filter respects it.
 */
#include "core/SkMaskFilter.h"

#include "core/SkMatrix.h"
#include "effects/SkBlurMask.h"

#include <cmath>

sk_sp<SkMaskFilter> SkMaskFilter::MakeBlur(SkBlurStyle style, SkScalar sigma, bool respectCTM) {
    if (style != kNormal_SkBlurStyle || !std::isfinite(sigma) || !(sigma > 0)) return nullptr;
    return sk_sp<SkMaskFilter>(new SkMaskFilter(style, sigma, respectCTM));
}

SkScalar SkMaskFilter::deviceSigma(const SkMatrix& ctm) const {
    if (!fRespectCTM) return fSigma;
    // The determinant is the area scale: scales of 2 and 8 give 16, so sigma grows by 4.
    const double area = std::fabs(double(ctm.getScaleX()) * ctm.getScaleY() - double(ctm.getSkewX()) * ctm.getSkewY());
    const double scaled = fSigma * std::sqrt(area);
    return std::isfinite(scaled) ? SkScalar(scaled) : 0;
}

SkScalar SkBlurMask::ConvertRadiusToSigma(SkScalar radius) {
    return radius > 0 ? 0.57735f * radius + 0.5f : 0.0f;
}
