#pragma once
// Whether outside text (a saved state, the clipboard) is well-formed UTF-8 as
// the standard defines it: no stray continuation bytes, no truncated, overlong
// or surrogate sequences, nothing above U+10FFFF. The framework's own check
// lets overlong forms through, and its string functions step past the end of
// a broken multi-byte sequence, so such text is refused before it reaches them.
//
// Pure; any thread.

#include <cstddef>

// Reads at most size bytes and stops at the first zero byte, as the
// framework's readers do.
bool isWellFormedUtf8(const char* text, std::size_t size);
