// Small value types of the paragraph module: alignment, direction, the
// height and width rules of getRectsForRange, boxes, caret positions and
// ranges. Plain values: any thread. Text positions are UTF-16 code-unit
// offsets into the paragraph's text.
#pragma once

#include "core/SkRect.h"

#include <cstddef>
#include <cstdint>
#include <limits>

namespace skia::textlayout {

enum class Affinity { kUpstream, kDownstream };

// Which side of a box a rect's height covers: the glyphs' own font extent
// (kTight) or the whole line (every other value in this layer).
enum class RectHeightStyle {
    kTight,
    kMax,
    kIncludeLineSpacingMiddle,
    kIncludeLineSpacingTop,
    kIncludeLineSpacingBottom,
    kStrut,
};

// kTight: boxes cover the glyphs; kMax: a line's boxes also extend to the
// paragraph's left and right edges where they end the line.
enum class RectWidthStyle { kTight, kMax };

// kStart and kEnd follow the paragraph's direction; kJustify stretches every
// wrapped line but the last of each paragraph over its spaces.
enum class TextAlign { kLeft, kRight, kCenter, kJustify, kStart, kEnd };

enum class TextDirection { kRtl, kLtr };

struct PositionWithAffinity {
    int32_t position = 0;
    Affinity affinity = Affinity::kDownstream;

    PositionWithAffinity() = default;
    PositionWithAffinity(int32_t p, Affinity a) : position(p), affinity(a) {}
};

struct TextBox {
    SkRect rect;
    TextDirection direction = TextDirection::kLtr;

    TextBox(SkRect r, TextDirection d) : rect(r), direction(d) {}
};

template <typename T>
struct SkRange {
    T start{};
    T end{};

    SkRange() = default;
    SkRange(T s, T e) : start(s), end(e) {}

    bool operator==(const SkRange&) const = default;
    T width() const { return end - start; }
    bool empty() const { return start == end; }
    bool contains(SkRange other) const { return start <= other.start && end >= other.end; }
};

constexpr size_t EMPTY_INDEX = std::numeric_limits<size_t>::max();

}  // namespace skia::textlayout
