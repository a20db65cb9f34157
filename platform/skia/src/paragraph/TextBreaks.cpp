/*
 * Sorts code points into classes by fixed ranges and derives line breaks and word boundaries from
 * neighbouring characters. Both scans first decode the whole text into code points with their byte
 * offsets, so they can look back two characters or ahead one and still answer in UTF-8 offsets.
 * The classes overlap, so the order of the tests decides the result.
 */
#include "paragraph/TextBreaks.h"

#include "paragraph/TextIndex.h"

namespace skia::textlayout {
namespace {

// Han and kana: a line may break on either side of each. Korean is written with
// spaces between words, so Hangul breaks at spaces like Latin.
bool isCjk(SkUnichar c) {
    // The block U+3000 to U+303F is left out, so an ideographic stop gets a break beside it only
    // through a Han or kana neighbour.
    return (c >= 0x2E80 && c <= 0x2FDF) || (c >= 0x3040 && c <= 0x30FF) ||
           (c >= 0x3100 && c <= 0x31FF) || (c >= 0x3400 && c <= 0x4DBF) ||
           (c >= 0x4E00 && c <= 0x9FFF) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0x20000 && c <= 0x3FFFF);
}

// Punctuation that never starts a line (closing marks, stops, small kana marks).
bool isNoBreakBefore(SkUnichar c) {
    switch (c) {
        case ')': case ']': case '}': case ',': case '.': case ':': case ';': case '!': case '?':
        case 0x3001: case 0x3002: case 0x3009: case 0x300B: case 0x300D: case 0x300F:
        case 0x3011: case 0x3015: case 0x30FC: case 0x30FB: case 0xFF01: case 0xFF09:
        case 0xFF0C: case 0xFF0E: case 0xFF1A: case 0xFF1B: case 0xFF1F: case 0xFF3D:
        case 0xFF5D: case 0x00BB: case 0x2019: case 0x201D: case 0x060C: case 0x061F:
            return true;
        default:
            return false;
    }
}

// Punctuation that never ends a line (opening marks).
bool isNoBreakAfter(SkUnichar c) {
    switch (c) {
        case '(': case '[': case '{': case 0x3008: case 0x300A: case 0x300C: case 0x300E:
        case 0x3010: case 0x3014: case 0xFF08: case 0xFF3B: case 0xFF5B: case 0x00AB:
        case 0x2018: case 0x201C:
            return true;
        default:
            return false;
    }
}

bool isHyphen(SkUnichar c) { return c == '-' || c == 0x2010 || c == 0x2013 || c == 0x05BE; }

bool isPunctuation(SkUnichar c) {
    // In ASCII all but digits, letters and the underscore count, even the space and control
    // characters, so a caller that treats spaces apart must test for them first, as kindOf does.
    if (c < 0x80) {
        return !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                 c == '_');
    }
    return (c >= 0x00A1 && c <= 0x00BF) || c == 0x00D7 || c == 0x00F7 ||
           (c >= 0x2000 && c <= 0x206F) || (c >= 0x2E00 && c <= 0x2E7F) ||
           (c >= 0x3000 && c <= 0x303F) || c == 0x30FB || (c >= 0xFF00 && c <= 0xFF0F) ||
           (c >= 0xFF1A && c <= 0xFF20) || (c >= 0xFF3B && c <= 0xFF40) ||
           (c >= 0xFF5B && c <= 0xFF65) || c == 0x060C || c == 0x061B || c == 0x061F ||
           (c >= 0x066A && c <= 0x066D) || c == 0x06D4 || c == 0x05BE || c == 0x05C0 ||
           c == 0x05C3 || c == 0x05C6 || (c >= 0x2190 && c <= 0x2BFF) || c == 0xFFFD;
}

// Works by exclusion: whatever the other classes do not claim is a letter, so accented Latin,
// Hangul and Arabic letters need no tables. Ideographs pass too, and so does the no-break space
// U+00A0.
bool isLetterOrDigit(SkUnichar c) { return !isPunctuation(c) && !isBreakingSpace(c) && !isHardBreak(c); }

struct CodePoint {
    SkUnichar c;
    size_t offset;
};

std::vector<CodePoint> decode(std::string_view utf8) {
    std::vector<CodePoint> out;
    // A code point takes at least one byte, so the byte count is an upper bound and the vector
    // never regrows.
    out.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) {
        const size_t at = i;
        out.push_back({nextUtf8(utf8, i), at});
    }
    return out;
}

}  // namespace

bool isBreakingSpace(SkUnichar c) {
    // U+00A0 and U+2007 are kept out because they are spaces that must not break, while the
    // zero-width space U+200B is in because it marks a place to break.
    return c == ' ' || c == '\t' || c == 0x1680 || (c >= 0x2000 && c <= 0x200B && c != 0x2007) ||
           c == 0x205F || c == 0x3000;
}

bool isCombiningMark(SkUnichar c) {
    // The four code points cut out of the Hebrew range are punctuation, and isPunctuation lists
    // the same four; keep the two in step.
    return (c >= 0x0300 && c <= 0x036F) || (c >= 0x0483 && c <= 0x0489) ||
           (c >= 0x0591 && c <= 0x05C7 && c != 0x05BE && c != 0x05C0 && c != 0x05C3 && c != 0x05C6) ||
           (c >= 0x0610 && c <= 0x061A) || (c >= 0x064B && c <= 0x065F) || c == 0x0670 ||
           (c >= 0x06D6 && c <= 0x06DC) || (c >= 0x06DF && c <= 0x06E4) || (c >= 0x06E7 && c <= 0x06ED) ||
           (c >= 0x1AB0 && c <= 0x1AFF) || (c >= 0x1DC0 && c <= 0x1DFF) || c == 0x200C || c == 0x200D ||
           (c >= 0x20D0 && c <= 0x20FF) || (c >= 0x3099 && c <= 0x309A) || (c >= 0xFE00 && c <= 0xFE0F) ||
           (c >= 0xFE20 && c <= 0xFE2F) || (c >= 0xE0100 && c <= 0xE01EF);
}

bool isHardBreak(SkUnichar c) { return c == '\n' || c == '\r' || c == 0x2028 || c == 0x2029; }

std::vector<bool> lineBreakOpportunities(std::string_view utf8) {
    std::vector<bool> breaks(utf8.size() + 1, false);
    const auto cps = decode(utf8);
    for (size_t i = 1; i < cps.size(); ++i) {
        const SkUnichar before = cps[i - 1].c;
        const SkUnichar after = cps[i].c;
        bool allowed = false;
        // Must come before the test of the previous character, so that a run of spaces gives one
        // break, after its last space: in "a", two spaces, "b", only offset 3 is true.
        if (isBreakingSpace(after) || isHardBreak(after)) {
            allowed = false;  // spaces hang at the end of the line they follow
        } else if (isBreakingSpace(before)) {
            allowed = true;
        } else if (isHyphen(before)) {
            // "Low-cut" breaks after the hyphen; "-12" and "--" do not.
            allowed = i >= 2 && isLetterOrDigit(cps[i - 2].c) && isLetterOrDigit(after) &&
                      !(after >= '0' && after <= '9');
        } else if (isCjk(before) || isCjk(after)) {
            // One Han or kana neighbour is enough, so a Latin letter followed by an ideograph may
            // be split. The punctuation tests then veto: no break falls between an ideograph and a
            // closing bracket, or between an opening bracket and an ideograph.
            allowed = !isNoBreakBefore(after) && !isNoBreakAfter(before);
        }
        // Stored at the later character's first byte, where the new line would start.
        breaks[cps[i].offset] = allowed;
    }
    return breaks;
}

std::vector<size_t> wordBoundaries(std::string_view utf8) {
    std::vector<size_t> bounds{0};
    const auto cps = decode(utf8);
    enum class Kind { word, space, single };
    auto kindOf = [](SkUnichar c) {
        if (isBreakingSpace(c)) return Kind::space;
        // Ideographs need their own test because isLetterOrDigit accepts them too. Hard breaks
        // also end up here as singles.
        if (isCjk(c) || !isLetterOrDigit(c)) return Kind::single;
        return Kind::word;
    };
    for (size_t i = 1; i < cps.size(); ++i) {
        const Kind a = kindOf(cps[i - 1].c);
        const Kind b = kindOf(cps[i].c);
        // An apostrophe between letters stays inside the word ("don't").
        const bool innerApostrophe = (cps[i].c == '\'' || cps[i].c == 0x2019) && a == Kind::word &&
                                     i + 1 < cps.size() && kindOf(cps[i + 1].c) == Kind::word;
        const bool afterInnerApostrophe = (cps[i - 1].c == '\'' || cps[i - 1].c == 0x2019) &&
                                          b == Kind::word && i >= 2 &&
                                          kindOf(cps[i - 2].c) == Kind::word;
        // An apostrophe is a single by kind, so "don't" would split at 3 and 4. Skipping both
        // sides leaves just 0 and 5, while a leading or trailing apostrophe still stands apart.
        if (innerApostrophe || afterInnerApostrophe) {
            continue;
        }
        // Equal kinds merge unless they are singles: "hi", two spaces and two three-byte
        // ideographs give 0, 2, 4, 7 and 10.
        if (a != b || a == Kind::single) {
            bounds.push_back(cps[i].offset);
        }
    }
    // Without this test empty text would list 0 twice.
    if (!utf8.empty()) {
        bounds.push_back(utf8.size());
    }
    return bounds;
}

}  // namespace skia::textlayout
