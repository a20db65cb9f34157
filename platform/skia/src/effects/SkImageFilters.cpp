/*
 * Builds drop shadows as image filters that edit a layer's premultiplied pixels in place. The
 * factory checks the numbers, the filter keeps them in local units, and applying it maps them
 * through the matrix given at that moment. A chained input filter runs first on the same buffer,
 * so the shadow is cast by its result.
 */
#include "effects/SkImageFilters.h"

#include "core/SkMatrix.h"
#include "effects/BlurKernels.h"

#include <cmath>
#include <utility>

namespace {

class DropShadowFilter final : public SkImageFilter {
public:
    DropShadowFilter(float dx, float dy, float sigmaX, float sigmaY, SkColor color, sk_sp<SkImageFilter> input)
        : fDx(dx), fDy(dy), fSigmaX(sigmaX), fSigmaY(sigmaY), fColor(color), fInput(std::move(input)) {}

    void applyToLayer(uint8_t* premul32, int width, int height, int rowBytes, const SkMatrix& ctm) const override {
        if (fInput) fInput->applyToLayer(premul32, width, height, rowBytes, ctm);
        // The offset is a vector (no translation); each sigma grows with the
        // length its axis is mapped to.
        const float a = ctm.getScaleX(), b = ctm.getSkewX(), c = ctm.getSkewY(), d = ctm.getScaleY();
        // With a = d = 0, b = -1 and c = 1 (a quarter turn), an offset of (3, 4) becomes (-4, 3).
        const float dx = a * fDx + b * fDy;
        const float dy = c * fDx + d * fDy;
        const float sigmaX = fSigmaX * std::hypot(a, c);
        const float sigmaY = fSigmaY * std::hypot(b, d);
        applyDropShadow(premul32, width, height, rowBytes, dx, dy, sigmaX, sigmaY, fColor);
    }

private:
    float fDx, fDy, fSigmaX, fSigmaY;
    SkColor fColor;
    sk_sp<SkImageFilter> fInput;
};

} // namespace

sk_sp<SkImageFilter> SkImageFilters::DropShadow(SkScalar dx, SkScalar dy, SkScalar sigmaX, SkScalar sigmaY,
                                                SkColor color, sk_sp<SkImageFilter> input) {
    // NaN, infinite and negative sigmas are refused with null; a sigma of zero is accepted.
    if (!std::isfinite(dx) || !std::isfinite(dy) || !std::isfinite(sigmaX) || !std::isfinite(sigmaY) ||
        sigmaX < 0 || sigmaY < 0)
        return nullptr;
    return sk_sp<SkImageFilter>(new DropShadowFilter(dx, dy, sigmaX, sigmaY, color, std::move(input)));
}
