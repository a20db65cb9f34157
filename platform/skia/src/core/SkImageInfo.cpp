/*
 * Computes pixel, row and whole-image byte sizes.
 */
#include "core/SkImageInfo.h"

#include <cstdint>

int SkColorTypeBytesPerPixel(SkColorType colorType) {
    switch (colorType) {
        case kAlpha_8_SkColorType: return 1;
        case kRGBA_8888_SkColorType:
        case kBGRA_8888_SkColorType: return 4;
        case kUnknown_SkColorType: return 0;
    }
    return 0;
}

size_t SkImageInfo::minRowBytes() const {
    if (fWidth <= 0) return 0;
    return size_t(fWidth) * size_t(bytesPerPixel());
}

size_t SkImageInfo::computeByteSize(size_t rowBytes) const {
    if (isEmpty()) return 0;
    const size_t rows = size_t(fHeight) - 1;
    // Dividing first detects overflow without wrapping; SIZE_MAX then signals failure.
    if (rowBytes != 0 && rows > (SIZE_MAX - minRowBytes()) / rowBytes) return SIZE_MAX;
    // The last row carries no padding: 10x3 pixels at 4 bytes with rowBytes 64 need 2 * 64 + 40 =
    // 168.
    return rows * rowBytes + minRowBytes();
}
