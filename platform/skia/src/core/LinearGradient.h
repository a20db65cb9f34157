// The linear gradient shader behind SkGradientShader::MakeLinear, and how the
// canvas turns it into a Cairo pattern. Immutable: any thread.
#pragma once

#include "core/SkColor.h"
#include "core/SkPoint.h"
#include "core/SkShader.h"
#include "core/SkTileMode.h"

#include <cairo.h>

#include <vector>

class LinearGradient final : public SkShader {
public:
    struct Stop {
        float offset;
        SkColor4f color;
    };

    // Stops sorted by offset within 0..1; the caller validated everything.
    LinearGradient(SkPoint start, SkPoint end, std::vector<Stop> stops, SkTileMode mode, const SkMatrix& localMatrix);

    sk_sp<SkShader> makeWithLocalMatrix(const SkMatrix& localMatrix) const override;
    bool isOpaque() const override;

    // A new pattern in the canvas's local space with every stop's alpha
    // multiplied by alpha, red and blue exchanged when swapRedBlue (RGBA
    // targets); null when the local matrix cannot be inverted. The caller
    // destroys it.
    cairo_pattern_t* makePattern(float alpha, bool swapRedBlue) const;

private:
    SkPoint fStart, fEnd;
    std::vector<Stop> fStops;
    SkTileMode fMode;
};
