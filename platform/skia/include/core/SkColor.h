// Colours: SkColor is 8-bit unpremultiplied ARGB packed as 0xAARRGGBB;
// SkColor4f is unpremultiplied float RGBA in 0..1. Plain values: any thread.
#pragma once

#include "core/SkTypes.h"

using SkColor = uint32_t;
using SkAlpha = uint8_t;

// Each channel keeps only its low 8 bits, so 256 wraps to 0 instead of saturating at 255. For
// example (0x80, 0xFF, 0x40, 0) packs to 0x80FF4000.
constexpr SkColor SkColorSetARGB(U8CPU a, U8CPU r, U8CPU g, U8CPU b) {
    return ((a & 0xFF) << 24) | ((r & 0xFF) << 16) | ((g & 0xFF) << 8) | (b & 0xFF);
}
constexpr SkColor SkColorSetRGB(U8CPU r, U8CPU g, U8CPU b) { return SkColorSetARGB(0xFF, r, g, b); }
constexpr U8CPU SkColorGetA(SkColor c) { return (c >> 24) & 0xFF; }
constexpr U8CPU SkColorGetR(SkColor c) { return (c >> 16) & 0xFF; }
constexpr U8CPU SkColorGetG(SkColor c) { return (c >> 8) & 0xFF; }
constexpr U8CPU SkColorGetB(SkColor c) { return c & 0xFF; }
// Replaces the alpha and leaves the colour channels unscaled: 0xFF112233 with alpha 0x80 becomes
// 0x80112233.
constexpr SkColor SkColorSetA(SkColor c, U8CPU a) { return (c & 0x00FFFFFF) | ((a & 0xFF) << 24); }

constexpr SkAlpha SK_AlphaTRANSPARENT = 0x00;
constexpr SkAlpha SK_AlphaOPAQUE = 0xFF;

constexpr SkColor SK_ColorTRANSPARENT = 0x00000000;
constexpr SkColor SK_ColorBLACK = 0xFF000000;
constexpr SkColor SK_ColorDKGRAY = 0xFF444444;
constexpr SkColor SK_ColorGRAY = 0xFF888888;
constexpr SkColor SK_ColorLTGRAY = 0xFFCCCCCC;
constexpr SkColor SK_ColorWHITE = 0xFFFFFFFF;
constexpr SkColor SK_ColorRED = 0xFFFF0000;
constexpr SkColor SK_ColorGREEN = 0xFF00FF00;
constexpr SkColor SK_ColorBLUE = 0xFF0000FF;
constexpr SkColor SK_ColorYELLOW = 0xFFFFFF00;
constexpr SkColor SK_ColorCYAN = 0xFF00FFFF;
constexpr SkColor SK_ColorMAGENTA = 0xFFFF00FF;

struct SkColor4f {
    float fR = 0, fG = 0, fB = 0, fA = 0;

    // Compares the floats exactly, so a colour with a NaN channel does not even equal itself.
    bool operator==(const SkColor4f& other) const = default;

    // Nearest 8-bit channels; values outside 0..1 (or NaN) are clamped first.
    SkColor toSkColor() const;
    static SkColor4f FromColor(SkColor color);

    SkColor4f makeOpaque() const { return {fR, fG, fB, 1.0f}; }
    // An exact test: alpha 0.999 is not opaque here, although its nearest 8-bit value is 255.
    bool isOpaque() const { return fA == 1.0f; }
    // Callers index the four channels from fR, so the fields must stay adjacent and in the order
    // R, G, B, A. The pointer is valid only while this colour exists.
    const float* vec() const { return &fR; }
    float* vec() { return &fR; }
};

namespace SkColors {
// Alpha comes last in these initialisers but first in a packed SkColor: kBlue is {0, 0, 1, 1},
// SK_ColorBLUE is 0xFF0000FF.
constexpr SkColor4f kTransparent{0, 0, 0, 0};
constexpr SkColor4f kBlack{0, 0, 0, 1};
constexpr SkColor4f kWhite{1, 1, 1, 1};
constexpr SkColor4f kRed{1, 0, 0, 1};
constexpr SkColor4f kGreen{0, 1, 0, 1};
constexpr SkColor4f kBlue{0, 0, 1, 1};
}  // namespace SkColors
