/*
 * Gives a blend mode's name from a table, or "Unknown" for a value outside it.
 */
#include "core/SkBlendMode.h"

const char* SkBlendMode_Name(SkBlendMode mode) {
    // The mode's number is the index, so the entries must keep the enum's order.
    static const char* const kNames[kSkBlendModeCount] = {
        "Clear", "Src", "Dst", "SrcOver", "DstOver", "SrcIn", "DstIn", "SrcOut", "DstOut", "SrcATop",
        "DstATop", "Xor", "Plus", "Modulate", "Screen", "Overlay", "Darken", "Lighten", "ColorDodge",
        "ColorBurn", "HardLight", "SoftLight", "Difference", "Exclusion", "Multiply", "Hue", "Saturation",
        "Color", "Luminosity",
    };
    const int index = int(mode);
    return index >= 0 && index < kSkBlendModeCount ? kNames[index] : "Unknown";
}
