// Where a paragraph's lines may break and where its words begin and end: the
// rules a label, a menu and a dialog need, in place of a full Unicode line and
// word breaker. Lines break after spaces, after a hyphen inside a word and on
// either side of a Chinese or Japanese character (never before closing
// or after opening punctuation). Words are runs of letters, digits and marks;
// each ideograph, each punctuation mark and each run of spaces is a segment of
// its own. Pure functions; any thread.
#pragma once

#include "core/SkTypes.h"

#include <cstddef>
#include <string_view>
#include <vector>

namespace skia::textlayout {

bool isBreakingSpace(SkUnichar c);
// Marks and joiners that belong to the character before them: a caret never
// stops in front of one.
bool isCombiningMark(SkUnichar c);
// Ends a line whatever the width: line feed, carriage return, U+2028, U+2029.
bool isHardBreak(SkUnichar c);

// For each UTF-8 offset 0..size: may a line start there? Offsets inside a code
// point, 0 and size are always false. utf8 must be well-formed.
std::vector<bool> lineBreakOpportunities(std::string_view utf8);

// The UTF-8 offsets of word-segment boundaries, ascending, from 0 to size
// (just {0} for empty text). utf8 must be well-formed.
std::vector<size_t> wordBoundaries(std::string_view utf8);

}  // namespace skia::textlayout
