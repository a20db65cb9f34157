/*
 * Holds the settings a draw is made with: style, colour, stroke geometry, blend mode and shared
 * effect objects. The setters filter their input: out-of-range enums and unusable stroke sizes
 * leave the old value in place, while colour channels are clamped. nothingToDraw then reads
 * colour, blend mode and image filter to tell callers when a draw would have no effect.
 */
#include "core/SkPaint.h"

#include "core/SkImageFilter.h"
#include "core/SkMaskFilter.h"
#include "core/SkPathEffect.h"
#include "core/SkShader.h"

#include <algorithm>
#include <cmath>

namespace {

// Written as v > 0 so that NaN, which fails every ordered comparison, becomes 0; 1.5 gives 1 and
// -2 gives 0.
float clamp01(float v) { return v > 0 ? std::min(v, 1.0f) : 0.0f; }

}  // namespace

SkPaint::SkPaint() = default;
SkPaint::SkPaint(const SkColor4f& color, SkColorSpace* colorSpace) { setColor(color, colorSpace); }
SkPaint::SkPaint(const SkPaint&) = default;
SkPaint::SkPaint(SkPaint&&) noexcept = default;
SkPaint& SkPaint::operator=(const SkPaint&) = default;
SkPaint& SkPaint::operator=(SkPaint&&) noexcept = default;
SkPaint::~SkPaint() = default;

void SkPaint::setStyle(Style style) {
    if (style < kStyleCount) fStyle = style;
}

// The colour space argument is ignored: channels are clamped and stored as given.
void SkPaint::setColor(const SkColor4f& color, SkColorSpace*) {
    fColor = {clamp01(color.fR), clamp01(color.fG), clamp01(color.fB), clamp01(color.fA)};
}

void SkPaint::setAlphaf(float alpha) { fColor.fA = clamp01(alpha); }

// NaN fails the >= test and infinity fails isfinite; either leaves the earlier width. Zero is
// accepted.
void SkPaint::setStrokeWidth(float width) {
    if (width >= 0 && std::isfinite(width)) fStrokeWidth = width;
}

void SkPaint::setStrokeMiter(float miter) {
    if (miter >= 0 && std::isfinite(miter)) fStrokeMiter = miter;
}

void SkPaint::setStrokeCap(Cap cap) {
    if (cap < kCapCount) fCap = cap;
}

void SkPaint::setStrokeJoin(Join join) {
    if (join < kJoinCount) fJoin = join;
}

sk_sp<SkShader> SkPaint::refShader() const { return fShader; }
// Taken by value and moved, so the paint takes over the caller's reference without another count
// change; null clears the shader.
void SkPaint::setShader(sk_sp<SkShader> shader) { fShader = std::move(shader); }
sk_sp<SkPathEffect> SkPaint::refPathEffect() const { return fPathEffect; }
void SkPaint::setPathEffect(sk_sp<SkPathEffect> pathEffect) { fPathEffect = std::move(pathEffect); }
sk_sp<SkMaskFilter> SkPaint::refMaskFilter() const { return fMaskFilter; }
void SkPaint::setMaskFilter(sk_sp<SkMaskFilter> maskFilter) { fMaskFilter = std::move(maskFilter); }
sk_sp<SkImageFilter> SkPaint::refImageFilter() const { return fImageFilter; }
void SkPaint::setImageFilter(sk_sp<SkImageFilter> imageFilter) { fImageFilter = std::move(imageFilter); }

bool SkPaint::nothingToDraw() const {
    switch (fBlendMode) {
        case SkBlendMode::kSrcOver:
        case SkBlendMode::kSrcATop:
        case SkBlendMode::kDstOut:
        case SkBlendMode::kDstOver:
        case SkBlendMode::kPlus:
            // A transparent source changes nothing in these modes (an image
            // filter may still draw a shadow of nothing, which is nothing).
            return fColor.fA == 0 && !fImageFilter;
        case SkBlendMode::kDst: return true;
        default: return false;
    }
}

bool operator==(const SkPaint& a, const SkPaint& b) {
    // Effects are compared by pointer, so two separately built but identical shaders make the
    // paints unequal.
    return a.fPathEffect == b.fPathEffect && a.fShader == b.fShader && a.fMaskFilter == b.fMaskFilter &&
           a.fImageFilter == b.fImageFilter && a.fColor == b.fColor && a.fStrokeWidth == b.fStrokeWidth &&
           a.fStrokeMiter == b.fStrokeMiter && a.fBlendMode == b.fBlendMode && a.fStyle == b.fStyle &&
           a.fCap == b.fCap && a.fJoin == b.fJoin && a.fAntiAlias == b.fAntiAlias && a.fDither == b.fDither;
}
