// Emoji sequences in text, as a paragraph chooses their faces: a pictograph
// with what belongs to it (variation selectors, skin-tone modifiers, tags, a
// keycap mark, and further pictographs joined by U+200D), a pair of regional
// indicators (a flag), or a keycap ("1", "#" or "*" with U+20E3). A sequence
// asks for emoji presentation (colour) by its first character's default in
// Unicode's emoji data, by U+FE0F or a skin-tone modifier, and for text by
// U+FE0E. A simplified form of Unicode's emoji grammar: enough to keep every
// sequence whole in one face. Pure functions; any thread.
#pragma once

#include "core/SkTypes.h"

#include <cstddef>
#include <optional>
#include <string_view>

namespace skia::textlayout {

struct EmojiSequence {
    size_t end;              // UTF-8 offset after the sequence
    bool emojiPresentation;  // shown in colour, else as text
};

// The sequence that starts at UTF-8 offset `at` and ends by `end`, if one does.
// utf8 must be well-formed.
std::optional<EmojiSequence> emojiSequenceAt(std::string_view utf8, size_t at, size_t end);

bool hasEmojiPresentation(SkUnichar c);
bool isExtendedPictographic(SkUnichar c);

}  // namespace skia::textlayout
