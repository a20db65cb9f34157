/*
 * Turns incoming bytes or UTF-16 units into well-formed UTF-8 and builds the tables that translate
 * between the two kinds of offset. The two converters do the checking; the decoder trusts the lead
 * byte for the length, so text must pass through a converter first. The index walks its text once
 * to fill both tables, after which a lookup is one clamped array read.
 */
#include "paragraph/TextIndex.h"

#include <algorithm>

namespace skia::textlayout {
namespace {

constexpr SkUnichar kReplacement = 0xFFFD;

// Encodes what it is given, surrogates included, so callers must replace those beforehand.
void appendUtf8(std::string& out, SkUnichar c) {
    const auto u = static_cast<uint32_t>(c);
    if (u < 0x80) {
        out += static_cast<char>(u);
    } else if (u < 0x800) {
        out += static_cast<char>(0xC0 | (u >> 6));
        out += static_cast<char>(0x80 | (u & 0x3F));
    } else if (u < 0x10000) {
        out += static_cast<char>(0xE0 | (u >> 12));
        out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (u & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (u >> 18));
        out += static_cast<char>(0x80 | ((u >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (u & 0x3F));
    }
}

bool isContinuation(uint8_t b) { return (b & 0xC0) == 0x80; }

}  // namespace

std::string repairUtf8(const char* bytes, size_t length) {
    std::string out;
    if (bytes == nullptr) {
        return out;
    }
    out.reserve(length);
    const auto* s = reinterpret_cast<const uint8_t*>(bytes);
    size_t i = 0;
    while (i < length) {
        const uint8_t b = s[i];
        if (b < 0x80) {
            out += static_cast<char>(b);
            ++i;
            continue;
        }
        int need = 0;
        uint8_t lo = 0x80, hi = 0xBF;  // allowed range of the second byte
        // 0xC0 and 0xC1 could only begin overlong forms, so they fall through to the replacement
        // branch, as do stray continuation bytes and leads above 0xF4.
        if (b >= 0xC2 && b <= 0xDF) {
            need = 1;
        } else if (b >= 0xE0 && b <= 0xEF) {
            need = 2;
            // The narrowed second byte rejects overlong forms here and for 0xF0; the limit for
            // 0xF4 keeps the result at or below U+10FFFF.
            if (b == 0xE0) lo = 0xA0;
            if (b == 0xED) hi = 0x9F;  // no surrogates
        } else if (b >= 0xF0 && b <= 0xF4) {
            need = 3;
            if (b == 0xF0) lo = 0x90;
            if (b == 0xF4) hi = 0x8F;
        } else {
            appendUtf8(out, kReplacement);
            ++i;
            continue;
        }
        size_t j = i + 1;
        int got = 0;
        while (got < need && j < length) {
            const uint8_t c = s[j];
            const bool ok = got == 0 ? (c >= lo && c <= hi) : isContinuation(c);
            if (!ok) {
                break;
            }
            ++got;
            ++j;
        }
        if (got == need) {
            out.append(bytes + i, j - i);
        } else {
            appendUtf8(out, kReplacement);
        }
        // The byte that broke a sequence is not consumed but read again as a new start: E2 82 41
        // gives U+FFFD and then "A". As j is at least i + 1, the loop always advances.
        i = j;
    }
    return out;
}

std::string utf16ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t u = text[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            // For D83D DE00 this is 0x10000 + 0xF400 + 0x200 = 0x1F600. The extra step of i then
            // passes the low half, which would otherwise be replaced as unpaired.
            appendUtf8(out, 0x10000 + ((SkUnichar(u) - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            appendUtf8(out, kReplacement);
        } else {
            appendUtf8(out, u);
        }
    }
    return out;
}

SkUnichar nextUtf8(std::string_view utf8, size_t& i) {
    const auto b = static_cast<uint8_t>(utf8[i]);
    int extra = b < 0x80 ? 0 : b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
    SkUnichar c = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
    ++i;
    // The size check keeps a sequence cut off at the end from being read past it.
    for (; extra > 0 && i < utf8.size(); --extra, ++i) {
        c = (c << 6) | (static_cast<uint8_t>(utf8[i]) & 0x3F);
    }
    return c;
}

// For "a", a two-byte letter and a four-byte emoji, the UTF-8 table holds 0, 1, 1, 2, 2, 2, 2, 4
// and the UTF-16 table 0, 1, 3, 3, 7.
TextIndex::TextIndex(std::string utf8) : fUtf8(std::move(utf8)) {
    fUtf8ToUtf16.assign(fUtf8.size() + 1, 0);
    fUtf16ToUtf8.reserve(fUtf8.size() + 1);
    size_t i = 0;
    while (i < fUtf8.size()) {
        const size_t start = i;
        const size_t units = nextUtf8(fUtf8, i) >= 0x10000 ? 2 : 1;
        // The table's size is the number of UTF-16 units so far, so it must be read before this
        // code point's units are pushed.
        const size_t u16 = fUtf16ToUtf8.size();
        for (size_t k = start; k < i; ++k) {
            fUtf8ToUtf16[k] = u16;
        }
        for (size_t k = 0; k < units; ++k) {
            fUtf16ToUtf8.push_back(start);
        }
    }
    // Has to precede the push of the end entry, or the end would map one unit too far.
    fUtf8ToUtf16[fUtf8.size()] = fUtf16ToUtf8.size();
    fUtf16ToUtf8.push_back(fUtf8.size());
}

size_t TextIndex::toUtf16(size_t utf8Offset) const {
    return fUtf8ToUtf16[std::min(utf8Offset, fUtf8.size())];
}

size_t TextIndex::toUtf8(size_t utf16Offset) const {
    // The end entry exists even for empty text, so size() - 1 cannot wrap.
    return fUtf16ToUtf8[std::min(utf16Offset, fUtf16ToUtf8.size() - 1)];
}

}  // namespace skia::textlayout
