// The blur mask filter: a paint carrying one has its shape's coverage blurred
// by a Gaussian before its colour or shader is filled through it. Immutable
// once made; may be shared between paints and threads. The canvas renders the
// coverage into an 8-bit mask padded by ceil(3 * device sigma) and blurs it.
#pragma once

#include "core/SkBlurTypes.h"
#include "core/SkRefCnt.h"
#include "core/SkTypes.h"

class SkMatrix;

class SkMaskFilter : public SkRefCnt {
public:
    // Null unless style is kNormal_SkBlurStyle (the only style this layer
    // draws) and sigma is finite and above zero. With respectCTM, sigma is in
    // local units and grows with the canvas transform; without, it is in
    // device pixels.
    static sk_sp<SkMaskFilter> MakeBlur(SkBlurStyle style, SkScalar sigma, bool respectCTM = true);

    SkBlurStyle blurStyle() const { return fStyle; }
    SkScalar sigma() const { return fSigma; }
    bool respectCTM() const { return fRespectCTM; }

    // Sigma in device pixels under ctm: with respectCTM, sigma times the
    // transform's mean scale (square root of the area scale, so a rotation
    // keeps it and a scale of 2 doubles it); otherwise sigma itself.
    SkScalar deviceSigma(const SkMatrix& ctm) const;

private:
    SkMaskFilter(SkBlurStyle style, SkScalar sigma, bool respectCTM)
        : fStyle(style), fSigma(sigma), fRespectCTM(respectCTM) {}

    SkBlurStyle fStyle;
    SkScalar fSigma;
    bool fRespectCTM;
};
