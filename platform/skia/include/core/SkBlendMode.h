// How a drawn colour combines with what is under it, on premultiplied
// colours; each mode acts only where the shape covers (partial coverage blends
// linearly between the old and the new pixel). Plain values: any thread.
// kHue, kSaturation, kColor and kLuminosity weigh channels unevenly: on RGBA
// surfaces they are computed as if red and blue were exchanged. kModulate is
// drawn as kMultiply (Cairo has no exact equivalent). kSrcIn, kDstIn, kSrcOut
// and kDstATop act only under filled shapes; a stroke drawn in one of them
// also changes the rest of the clip, as Cairo defines those operators.
#pragma once

enum class SkBlendMode {
    kClear, kSrc, kDst, kSrcOver, kDstOver, kSrcIn, kDstIn, kSrcOut, kDstOut, kSrcATop, kDstATop, kXor,
    kPlus, kModulate, kScreen,
    kOverlay, kDarken, kLighten, kColorDodge, kColorBurn, kHardLight, kSoftLight, kDifference, kExclusion,
    kMultiply,
    kHue, kSaturation, kColor, kLuminosity,
    kLastCoeffMode = kScreen,
    kLastSeparableMode = kMultiply,
    kLastMode = kLuminosity,
};

constexpr int kSkBlendModeCount = int(SkBlendMode::kLastMode) + 1;

// The mode's name without its prefix ("SrcOver"); "Unknown" for values outside the enumeration.
const char* SkBlendMode_Name(SkBlendMode mode);
