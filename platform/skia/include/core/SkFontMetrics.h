// Vertical (and a few horizontal) measures of a font at its size, y down:
// values above the baseline are negative. Plain value: any thread.
#pragma once

#include "core/SkTypes.h"

struct SkFontMetrics {
    enum FontMetricsFlags {
        kUnderlineThicknessIsValid_Flag = 1 << 0,
        kUnderlinePositionIsValid_Flag = 1 << 1,
        kStrikeoutThicknessIsValid_Flag = 1 << 2,
        kStrikeoutPositionIsValid_Flag = 1 << 3,
        kBoundsInvalid_Flag = 1 << 4,
    };

    uint32_t fFlags = 0;
    SkScalar fTop = 0;       // highest extent of any glyph (<= 0)
    SkScalar fAscent = 0;    // recommended distance above the baseline (<= 0)
    SkScalar fDescent = 0;   // recommended distance below the baseline (>= 0)
    SkScalar fBottom = 0;    // lowest extent of any glyph (>= 0)
    SkScalar fLeading = 0;   // recommended gap between lines
    SkScalar fAvgCharWidth = 0;
    SkScalar fMaxCharWidth = 0;
    SkScalar fXMin = 0;
    SkScalar fXMax = 0;
    SkScalar fXHeight = 0;   // height of a lower-case x (> 0)
    SkScalar fCapHeight = 0; // height of a capital letter (> 0)
    SkScalar fUnderlineThickness = 0;
    SkScalar fUnderlinePosition = 0;  // below the baseline when positive
    SkScalar fStrikeoutThickness = 0;
    SkScalar fStrikeoutPosition = 0;  // above the baseline when negative

    bool hasUnderlineThickness(SkScalar* thickness) const {
        return has(kUnderlineThicknessIsValid_Flag, fUnderlineThickness, thickness);
    }
    bool hasUnderlinePosition(SkScalar* position) const {
        return has(kUnderlinePositionIsValid_Flag, fUnderlinePosition, position);
    }
    bool hasStrikeoutThickness(SkScalar* thickness) const {
        return has(kStrikeoutThicknessIsValid_Flag, fStrikeoutThickness, thickness);
    }
    bool hasStrikeoutPosition(SkScalar* position) const {
        return has(kStrikeoutPositionIsValid_Flag, fStrikeoutPosition, position);
    }
    bool hasBounds() const { return !(fFlags & kBoundsInvalid_Flag); }

private:
    bool has(uint32_t flag, SkScalar value, SkScalar* out) const {
        if (!(fFlags & flag)) return false;
        if (out) *out = value;
        return true;
    }
};
