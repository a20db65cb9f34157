// Strict decoding of the text encodings the layer accepts. Malformed input
// is reported, never read past its end. Pure functions: any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/SkFontTypes.h"
#include "core/SkTypes.h"

namespace mrv::skia::text {

struct CodePoint {
    SkUnichar value;
    uint32_t byteOffset;  // where it starts in the text
};

// The next code point of UTF-8 at bytes[*offset], advancing *offset; -1 for
// a malformed sequence (then *offset moves by one byte).
SkUnichar nextUtf8(const char* bytes, size_t length, size_t* offset);

// All code points, or false (and out cleared) when the text is malformed.
bool decodeUtf8(const char* bytes, size_t length, std::vector<CodePoint>& out);

// Code points of text in any encoding but glyph ids; false when malformed.
bool decodeText(const void* text, size_t byteLength, SkTextEncoding encoding, std::vector<SkUnichar>& out);

}  // namespace mrv::skia::text
