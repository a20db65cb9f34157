/*
 * Decodes UTF-8, UTF-16 and UTF-32 into code points and rejects a text as a whole at its first
 * malformed sequence. decodeText checks and converts the two wider encodings itself and hands
 * UTF-8 to decodeUtf8, which steps through the bytes with nextUtf8. No state is kept between
 * calls.
 */
#include "text/Utf.h"

#include <cstring>

namespace mrv::skia::text {

// The caller must make sure *offset is below length, since the lead byte is read unchecked.
// *offset first moves by one and jumps past the whole sequence only on success.
SkUnichar nextUtf8(const char* bytes, size_t length, size_t* offset) {
    const auto* s = reinterpret_cast<const uint8_t*>(bytes);
    size_t i = *offset;
    const uint8_t lead = s[i];
    *offset = i + 1;
    if (lead < 0x80) return lead;
    int extra = 0;
    SkUnichar value = 0;
    // The smallest value that needs this length. C0 80 would decode to 0, below 0x80, and is
    // refused as overlong.
    SkUnichar minimum = 0;
    if ((lead & 0xE0) == 0xC0) {
        extra = 1, value = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2, value = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3, value = lead & 0x07, minimum = 0x10000;
    } else {
        return -1;
    }
    if (length - i - 1 < size_t(extra)) return -1;
    for (int k = 1; k <= extra; ++k) {
        const uint8_t next = s[i + k];
        if ((next & 0xC0) != 0x80) return -1;
        // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        value = (value << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogates and values beyond Unicode are malformed.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return -1;
    *offset = i + 1 + extra;
    return value;
}

bool decodeUtf8(const char* bytes, size_t length, std::vector<CodePoint>& out) {
    out.clear();
    // Offsets are stored in 32 bits, which limits the length. Null is accepted only as empty text.
    if (!bytes || length > UINT32_MAX) return length == 0;
    out.reserve(length);
    size_t offset = 0;
    while (offset < length) {
        const auto start = uint32_t(offset);
        const SkUnichar c = nextUtf8(bytes, length, &offset);
        if (c < 0) {
            out.clear();
            return false;
        }
        out.push_back({c, start});
    }
    return true;
}

bool decodeText(const void* text, size_t byteLength, SkTextEncoding encoding, std::vector<SkUnichar>& out) {
    out.clear();
    if (byteLength == 0) return true;
    if (!text) return false;
    switch (encoding) {
        case SkTextEncoding::kUTF8: {
            std::vector<CodePoint> points;
            if (!decodeUtf8(static_cast<const char*>(text), byteLength, points)) return false;
            out.reserve(points.size());
            for (const CodePoint& p : points) out.push_back(p.value);
            return true;
        }
        case SkTextEncoding::kUTF16: {
            if (byteLength % 2) return false;
            const size_t count = byteLength / 2;
            std::vector<uint16_t> units(count);
            // Copied because text may not be aligned for 16-bit reads. Units are taken in the
            // machine's byte order.
            std::memcpy(units.data(), text, byteLength);
            for (size_t i = 0; i < count; ++i) {
                const uint16_t u = units[i];
                if (u >= 0xD800 && u <= 0xDBFF) {
                    if (i + 1 >= count || units[i + 1] < 0xDC00 || units[i + 1] > 0xDFFF) return false;
                    // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The increment consumes
                    // the low half, so the loop doesn't meet it alone.
                    out.push_back(0x10000 + ((SkUnichar(u) - 0xD800) << 10) + (units[++i] - 0xDC00));
                } else if (u >= 0xDC00 && u <= 0xDFFF) {
                    return false;
                } else {
                    out.push_back(u);
                }
            }
            return true;
        }
        case SkTextEncoding::kUTF32: {
            if (byteLength % 4) return false;
            out.resize(byteLength / 4);
            std::memcpy(out.data(), text, byteLength);
            for (SkUnichar c : out) {
                if (c < 0 || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
                    out.clear();
                    return false;
                }
            }
            return true;
        }
        case SkTextEncoding::kGlyphID:
            return false;
    }
    return false;
}

}  // namespace mrv::skia::text
