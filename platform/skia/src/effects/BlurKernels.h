// Pixel kernels behind the blur mask filter and the drop-shadow image filter,
// which Cairo lacks. Called by the canvas on whatever thread draws; each call
// works only on the caller's pixels and its own scratch memory (allocated at
// the start of a call, never per row), so calls on different buffers may run
// in parallel. Not for the audio thread: they allocate.
#pragma once

#include "core/SkColor.h"

#include <cstdint>

// Gaussian blur of an 8-bit coverage mask, in place. Pixels outside the mask
// count as zero, so coverage blurred past the border is lost: the caller pads
// the shape by ceil(3 * sigma) on each side. A sigma that is not above zero
// (or not finite) leaves that axis alone; sigmas above kMaxBlurSigma are
// clamped to it. Below sigma 2 the sampled Gaussian itself (its taps widened
// slightly under a pixel, so their variance is sigma^2); from 2 up, three box
// passes per axis whose variances add up to sigma^2 exactly (fractional end
// taps), within 7 % of the Gaussian's peak. 8 fractional bits are kept
// between the two axes. Zero or negative sizes, a null mask or rowBytes <
// width do nothing.
void blurAlphaMask(uint8_t* a8, int width, int height, int rowBytes, float sigmaX, float sigmaY);

// Far beyond any blur an editor draws (its reach is 768 device pixels), and
// small enough that padding a shape by 3 sigma stays a few megabytes.
constexpr float kMaxBlurSigma = 256.0f;

// Draws a drop shadow under a premultiplied 32-bit layer, in place: the
// layer's alpha, blurred by sigmaX/sigmaY, moved by (dx, dy) rounded to whole
// pixels, tinted with color's RGB and scaled by its alpha, composited under
// the source (source over shadow). Offsets and sigmas are in device pixels.
// Pixels are native-endian 32-bit words 0xAARRGGBB, Cairo's ARGB32 (bytes B,
// G, R, A on little-endian); only the shadow's colour depends on that order,
// so a caller holding R, G, B, A bytes swaps color's red and blue first.
// Outside the layer counts as transparent; the shadow is clipped to the
// layer, but the part blurred past its edges shows when the offset brings it
// back. Bad sizes do nothing.
void applyDropShadow(uint8_t* premul32, int width, int height, int rowBytes, float dx, float dy,
                     float sigmaX, float sigmaY, SkColor color);
