// Describes pixel memory: size, colour type and alpha type. Plain values: any thread.
#pragma once

#include "core/SkRect.h"

#include <cstddef>

enum SkColorType {
    kUnknown_SkColorType,
    kAlpha_8_SkColorType,   // one byte of coverage per pixel
    kRGBA_8888_SkColorType, // bytes R, G, B, A
    kBGRA_8888_SkColorType, // bytes B, G, R, A
    kLastEnum_SkColorType = kBGRA_8888_SkColorType,
    // The native 32-bit order of this little-endian layer.
    kN32_SkColorType = kBGRA_8888_SkColorType,
};

enum SkAlphaType {
    kUnknown_SkAlphaType,
    kOpaque_SkAlphaType,    // every pixel opaque (stored as premultiplied)
    kPremul_SkAlphaType,    // colour channels already multiplied by alpha
    kUnpremul_SkAlphaType,
    kLastEnum_SkAlphaType = kUnpremul_SkAlphaType,
};

// Bytes per pixel of a colour type; 0 for kUnknown.
int SkColorTypeBytesPerPixel(SkColorType colorType);

class SkImageInfo {
public:
    SkImageInfo() = default;

    static SkImageInfo Make(int width, int height, SkColorType colorType, SkAlphaType alphaType) {
        return SkImageInfo(width, height, colorType, alphaType);
    }
    static SkImageInfo Make(SkISize size, SkColorType colorType, SkAlphaType alphaType) {
        return Make(size.fWidth, size.fHeight, colorType, alphaType);
    }
    static SkImageInfo MakeN32Premul(int width, int height) {
        return Make(width, height, kN32_SkColorType, kPremul_SkAlphaType);
    }
    static SkImageInfo MakeA8(int width, int height) {
        return Make(width, height, kAlpha_8_SkColorType, kPremul_SkAlphaType);
    }

    int width() const { return fWidth; }
    int height() const { return fHeight; }
    SkISize dimensions() const { return {fWidth, fHeight}; }
    SkIRect bounds() const { return SkIRect::MakeWH(fWidth, fHeight); }
    SkColorType colorType() const { return fColorType; }
    SkAlphaType alphaType() const { return fAlphaType; }
    bool isEmpty() const { return fWidth <= 0 || fHeight <= 0; }
    bool isOpaque() const { return fAlphaType == kOpaque_SkAlphaType; }
    int bytesPerPixel() const { return SkColorTypeBytesPerPixel(fColorType); }
    int shiftPerPixel() const { return bytesPerPixel() == 4 ? 2 : 0; }
    // Width times bytes per pixel (0 when that does not fit).
    size_t minRowBytes() const;
    bool validRowBytes(size_t rowBytes) const { return rowBytes >= minRowBytes(); }
    // rowBytes × (height − 1) + minRowBytes; SIZE_MAX when it overflows, 0 when empty.
    size_t computeByteSize(size_t rowBytes) const;
    size_t computeMinByteSize() const { return computeByteSize(minRowBytes()); }

    SkImageInfo makeWH(int width, int height) const { return Make(width, height, fColorType, fAlphaType); }
    SkImageInfo makeDimensions(SkISize size) const { return makeWH(size.fWidth, size.fHeight); }
    SkImageInfo makeColorType(SkColorType colorType) const { return Make(fWidth, fHeight, colorType, fAlphaType); }
    SkImageInfo makeAlphaType(SkAlphaType alphaType) const { return Make(fWidth, fHeight, fColorType, alphaType); }

    bool operator==(const SkImageInfo&) const = default;

private:
    SkImageInfo(int w, int h, SkColorType ct, SkAlphaType at) : fWidth(w), fHeight(h), fColorType(ct), fAlphaType(at) {}

    int fWidth = 0;
    int fHeight = 0;
    SkColorType fColorType = kUnknown_SkColorType;
    SkAlphaType fAlphaType = kUnknown_SkAlphaType;
};
