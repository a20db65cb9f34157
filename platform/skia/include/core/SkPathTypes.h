// Enumerations shared by paths and their users. Plain values: any thread.
#pragma once

#include <cstdint>

// Which points are inside: winding (non-zero) or even-odd, optionally inverted.
enum class SkPathFillType { kWinding, kEvenOdd, kInverseWinding, kInverseEvenOdd };

inline bool SkPathFillType_IsEvenOdd(SkPathFillType ft) { return (int(ft) & 1) != 0; }
inline bool SkPathFillType_IsInverse(SkPathFillType ft) { return (int(ft) & 2) != 0; }
inline SkPathFillType SkPathFillType_ConvertToNonInverse(SkPathFillType ft) { return SkPathFillType(int(ft) & 1); }

enum class SkPathDirection { kCW, kCCW };

// Verb values are those of SkPath::Make's verb array.
enum class SkPathVerb : uint8_t { kMove = 0, kLine = 1, kQuad = 2, kConic = 3, kCubic = 4, kClose = 5 };

enum SkPathSegmentMask {
    kLine_SkPathSegmentMask = 1 << 0,
    kQuad_SkPathSegmentMask = 1 << 1,
    kConic_SkPathSegmentMask = 1 << 2,
    kCubic_SkPathSegmentMask = 1 << 3,
};
