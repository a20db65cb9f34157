/*
 * Converts between packed 8-bit colors and float colors, clamping floats to 0..1 on the way down.
 */
#include "core/SkColor.h"

#include <cmath>

namespace {

U8CPU toByte(float v) {
    // NaN fails both comparisons and lands on 0.
    if (!(v > 0.0f)) return 0;
    if (v >= 1.0f) return 255;
    // Rounds to nearest: 0.5 gives 127.5 and becomes 128.
    return U8CPU(std::lround(v * 255.0f));
}

}  // namespace

SkColor SkColor4f::toSkColor() const {
    return SkColorSetARGB(toByte(fA), toByte(fR), toByte(fG), toByte(fB));
}

SkColor4f SkColor4f::FromColor(SkColor color) {
    return {SkColorGetR(color) / 255.0f, SkColorGetG(color) / 255.0f, SkColorGetB(color) / 255.0f,
            SkColorGetA(color) / 255.0f};
}
