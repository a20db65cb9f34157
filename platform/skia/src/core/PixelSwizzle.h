// Exchanging red and blue in 32-bit pixels, between RGBA memory and Cairo's
// B, G, R, A order. Pure functions on the caller's buffers: any thread.
#pragma once

#include <cstddef>
#include <cstdint>

void swapRedBlue32(uint8_t* pixels, int width, int height, int rowBytes);
void copySwappingRedBlue32(const uint8_t* src, size_t srcRowBytes, uint8_t* dst, size_t dstRowBytes, int width,
                           int height);
