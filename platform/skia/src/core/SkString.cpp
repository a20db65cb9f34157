/*
 * Edits and searches a byte string, encoding code points as UTF-8 and formatting printf-style. The
 * variadic functions share vformat, which returns an empty string for a null format, an error or
 * empty output.
 */
#include "core/SkString.h"

#include <cstdarg>
#include <cstdio>

namespace {

std::string vformat(const char format[], va_list args) {
    if (!format) return {};
    va_list copy;
    // The measuring call consumes its argument list, so it gets a copy and args stays usable for
    // the writing call.
    va_copy(copy, args);
    int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (length <= 0) return {};
    std::string out(size_t(length), '\0');
    // The extra byte is for the terminator: 5 characters need a size of 6.
    std::vsnprintf(out.data(), out.size() + 1, format, args);
    return out;
}

}  // namespace

int SkString::find(const char substring[]) const {
    if (!substring) return -1;
    size_t at = fStr.find(substring);
    return at == std::string::npos ? -1 : int(at);
}

void SkString::appendUnichar(int32_t c) {
    // Invalid code points (negative, surrogates, past U+10FFFF) are skipped.
    if (c < 0 || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return;
    if (c < 0x80) {
        fStr += char(c);
    } else if (c < 0x800) {
        fStr += char(0xC0 | (c >> 6));
        fStr += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        // U+20AC takes this branch and becomes E2 82 AC.
        fStr += char(0xE0 | (c >> 12));
        fStr += char(0x80 | ((c >> 6) & 0x3F));
        fStr += char(0x80 | (c & 0x3F));
    } else {
        fStr += char(0xF0 | (c >> 18));
        fStr += char(0x80 | ((c >> 12) & 0x3F));
        fStr += char(0x80 | ((c >> 6) & 0x3F));
        fStr += char(0x80 | (c & 0x3F));
    }
}

void SkString::printf(const char format[], ...) {
    va_list args;
    va_start(args, format);
    // The text is complete before fStr changes, so arguments may point into the old contents.
    fStr = vformat(format, args);
    va_end(args);
}

void SkString::appendf(const char format[], ...) {
    va_list args;
    va_start(args, format);
    fStr += vformat(format, args);
    va_end(args);
}

SkString SkStringPrintf(const char format[], ...) {
    va_list args;
    va_start(args, format);
    SkString out(vformat(format, args));
    va_end(args);
    return out;
}
