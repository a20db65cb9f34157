// Blur styles of the blur mask filter. Plain values: any thread.
#pragma once

enum SkBlurStyle : int {
    kNormal_SkBlurStyle, // blurred inside and outside
    kSolid_SkBlurStyle,  // solid inside, blurred outside
    kOuter_SkBlurStyle,  // nothing inside, blurred outside
    kInner_SkBlurStyle,  // blurred inside, nothing outside

    kLastEnum_SkBlurStyle = kInner_SkBlurStyle,
};
