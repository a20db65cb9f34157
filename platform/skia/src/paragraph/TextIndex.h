// A paragraph's text as UTF-8 for shaping, with the maps between UTF-8 byte
// offsets and the UTF-16 code-unit offsets the paragraph's callers use.
// Text is repaired on the way in: invalid UTF-8 and unpaired surrogates become
// U+FFFD, so everything downstream sees well-formed text. Immutable once made;
// any thread may read it.
#pragma once

#include "core/SkTypes.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace skia::textlayout {

// Well-formed UTF-8 from bytes that may not be: each invalid sequence becomes
// U+FFFD (one per maximal invalid subpart).
std::string repairUtf8(const char* bytes, size_t length);
// UTF-8 from UTF-16; unpaired surrogates become U+FFFD.
std::string utf16ToUtf8(std::u16string_view text);
// The code point starting at utf8[i] of well-formed UTF-8; i moves past it.
SkUnichar nextUtf8(std::string_view utf8, size_t& i);

class TextIndex {
public:
    TextIndex() : TextIndex(std::string()) {}
    // utf8 must be well-formed (as repairUtf8 makes it).
    explicit TextIndex(std::string utf8);

    const std::string& utf8() const { return fUtf8; }
    size_t utf16Length() const { return fUtf16ToUtf8.size() - 1; }
    // The UTF-16 offset of a UTF-8 offset; offsets inside a code point map to its start,
    // offsets past the end to the end.
    size_t toUtf16(size_t utf8Offset) const;
    // The UTF-8 offset of a UTF-16 offset; the second half of a surrogate pair maps to
    // the pair's start, offsets past the end to the end.
    size_t toUtf8(size_t utf16Offset) const;

private:
    std::string fUtf8;
    std::vector<size_t> fUtf8ToUtf16;  // fUtf8.size() + 1 entries
    std::vector<size_t> fUtf16ToUtf8;  // UTF-16 length + 1 entries
};

}  // namespace skia::textlayout
