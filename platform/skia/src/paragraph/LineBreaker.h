// Greedy line breaking of a run of text units (shaped clusters in logical
// order) at a width: a line ends at the last break opportunity that fits;
// spaces at a line's end hang past the width and do not count in it; a word
// wider than the width breaks before the unit that overflows, and every line
// holds at least one unit. Pure function; any thread.
#pragma once

#include <cstddef>
#include <vector>

namespace skia::textlayout {

struct BreakUnit {
    float advance = 0;
    bool whitespace = false;  // hangs at a line end
    bool breakAfter = false;  // a line may start after this unit
};

struct LineSpan {
    size_t begin = 0;       // first unit
    size_t end = 0;         // one past the last unit, trailing spaces included
    size_t visibleEnd = 0;  // one past the last unit that is not a trailing space
    float width = 0;        // advance of [begin, visibleEnd)
};

// Lines of units at maxWidth (any value; infinity for no wrapping, anything
// below the first unit's advance puts one word piece per line). No units: no lines.
std::vector<LineSpan> breakLines(const std::vector<BreakUnit>& units, float maxWidth);

}  // namespace skia::textlayout
