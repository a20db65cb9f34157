// Basic scalar and integer types of the 2D layer. Plain values: any thread.
#pragma once

#include <cstddef>
#include <cstdint>

using SkScalar = float;
// An 8-bit quantity passed in a wider register (alpha, colour channel).
using U8CPU = unsigned;
using SkFourByteTag = uint32_t;
using SkGlyphID = uint16_t;
using SkUnichar = int32_t;

constexpr SkFourByteTag SkSetFourByteTag(char a, char b, char c, char d) {
    return (SkFourByteTag(uint8_t(a)) << 24) | (SkFourByteTag(uint8_t(b)) << 16) |
           (SkFourByteTag(uint8_t(c)) << 8) | SkFourByteTag(uint8_t(d));
}

constexpr SkScalar SK_Scalar1 = 1.0f;
constexpr SkScalar SK_ScalarHalf = 0.5f;
constexpr SkScalar SK_ScalarPI = 3.14159265358979323846f;
constexpr SkScalar SK_ScalarNearlyZero = 1.0f / (1 << 12);
constexpr SkScalar SK_ScalarMax = 3.402823466e+38f;
constexpr SkScalar SK_ScalarInfinity = __builtin_huge_valf();

constexpr SkScalar SkDegreesToRadians(SkScalar degrees) { return degrees * (SK_ScalarPI / 180.0f); }
constexpr SkScalar SkRadiansToDegrees(SkScalar radians) { return radians * (180.0f / SK_ScalarPI); }
