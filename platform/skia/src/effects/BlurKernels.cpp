#include "effects/BlurKernels.h"

void blurAlphaMask(uint8_t*, int, int, int, float, float) {}

void applyDropShadow(uint8_t*, int, int, int, float, float, float, float, SkColor) {}
