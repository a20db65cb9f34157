/*
 * Exchanges the first and third byte of 32-bit pixels row by row; the in-place form is the copy
 * with one buffer as both source and target.
 */
#include "PixelSwizzle.h"

#include <cstring>

namespace {

// 0x80112233 becomes 0x80332211: alpha and green stay where they are.
uint32_t swapped(uint32_t p) { return (p & 0xFF00FF00u) | ((p >> 16) & 0xFFu) | ((p & 0xFFu) << 16); }

}  // namespace

void swapRedBlue32(uint8_t* pixels, int width, int height, int rowBytes) {
    copySwappingRedBlue32(pixels, size_t(rowBytes), pixels, size_t(rowBytes), width, height);
}

void copySwappingRedBlue32(const uint8_t* src, size_t srcRowBytes, uint8_t* dst, size_t dstRowBytes, int width,
                           int height) {
    for (int y = 0; y < height; ++y) {
        const uint8_t* s = src + size_t(y) * srcRowBytes;
        uint8_t* d = dst + size_t(y) * dstRowBytes;
        for (int x = 0; x < width; ++x) {
            uint32_t p;
            // Each pixel is read whole before it is written, which is what lets src and dst be the
            // same buffer.
            std::memcpy(&p, s + 4 * x, 4);
            p = swapped(p);
            std::memcpy(d + 4 * x, &p, 4);
        }
    }
}
