// The shaper's run iterators: bidirectional levels (FriBidi), scripts
// (HarfBuzz's Unicode data), the process locale's language, and fonts with
// fallback through a font manager. Each splits the whole text up front.
#include <fribidi.h>
#include <hb.h>

#include <locale>
#include <vector>

#include "modules/skshaper/SkShaper.h"
#include "text/Utf.h"

using namespace mrv::skia::text;

namespace {

// Runs computed at construction and handed out one consume() at a time.
template <typename Base, typename Value>
class PrecomputedRunIterator : public Base {
public:
    // A call after the last run changes nothing, so the last run's value and end stay readable
    // once atEnd() is true.
    void consume() override {
        if (fNext < fRuns.size()) fCurrent = fNext++;
    }
    size_t endOfCurrentRun() const override { return fCurrent < fRuns.size() ? fRuns[fCurrent].end : 0; }
    // Turns true as soon as the last run has been handed out: with three runs, after the third
    // consume(). Empty text produces no runs and is at its end from the start.
    bool atEnd() const override { return fNext >= fRuns.size(); }

protected:
    struct Run {
        size_t end;
        Value value;
    };
    // The current run's value; the first run's before the first consume().
    const Value& current() const { return fRuns[fCurrent < fRuns.size() ? fCurrent : 0].value; }
    void add(size_t end, Value value) { fRuns.push_back({end, std::move(value)}); }
    bool empty() const { return fRuns.empty(); }
    const Value& last() const { return fRuns.back().value; }
    // Neighbouring runs touch, so moving the last end forward keeps the text covered without a
    // gap.
    void extendLast(size_t end) { fRuns.back().end = end; }

private:
    std::vector<Run> fRuns;
    // SIZE_MAX stands for "nothing consumed yet". It fails the range checks above, so
    // endOfCurrentRun() gives 0 and current() falls back to run 0.
    size_t fCurrent = SIZE_MAX;
    size_t fNext = 0;
};

// Code points with malformed bytes read as U+FFFD, so iterators other than
// the bidi one still cover every byte.
std::vector<CodePoint> lenientCodePoints(const char* utf8, size_t bytes) {
    std::vector<CodePoint> points;
    points.reserve(bytes);
    size_t offset = 0;
    // The loop relies on nextUtf8 moving offset forward for malformed bytes too. The start is
    // saved before that call, because byteOffset must name the first byte of the code point.
    while (offset < bytes) {
        const auto start = uint32_t(offset);
        const SkUnichar c = nextUtf8(utf8, bytes, &offset);
        points.push_back({c < 0 ? 0xFFFD : c, start});
    }
    return points;
}

// Filled by build() rather than by a constructor, so that a FriBidi failure can be reported. The
// factory hands the iterator out only after build() returns true.
class BidiIterator final : public PrecomputedRunIterator<SkShaper::BiDiRunIterator, uint8_t> {
public:
    bool build(const std::vector<CodePoint>& points, size_t bytes, uint8_t bidiLevel) {
        if (points.empty()) return true;
        const auto n = FriBidiStrIndex(points.size());
        std::vector<FriBidiChar> chars(points.size());
        for (size_t i = 0; i < points.size(); ++i) chars[i] = FriBidiChar(points[i].value);
        std::vector<FriBidiCharType> types(points.size());
        std::vector<FriBidiBracketType> brackets(points.size());
        std::vector<FriBidiLevel> levels(points.size());
        // The order matters: the bracket lookup reads the types found here, and the embedding step
        // below reads both arrays.
        fribidi_get_bidi_types(chars.data(), n, types.data());
        fribidi_get_bracket_types(chars.data(), n, types.data(), brackets.data());
        // 0xFE and 0xFF ask for the direction of the first strong character, falling back to
        // left-to-right and right-to-left. For other values the parity fixes the direction: odd is
        // right-to-left.
        FriBidiParType base = bidiLevel == 0xFE   ? FRIBIDI_PAR_WLTR
                              : bidiLevel == 0xFF ? FRIBIDI_PAR_WRTL
                              : (bidiLevel & 1)   ? FRIBIDI_PAR_RTL
                                                  : FRIBIDI_PAR_LTR;
        // FriBidi returns the highest level plus one, so 0 can only mean failure.
        if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), n, &base, levels.data()) == 0)
            return false;
        // An explicit deeper paragraph level lifts every level by whole pairs.
        const int lift = bidiLevel < 0xFE ? (bidiLevel & ~1) : 0;
        // FriBidi numbers levels from a base of 0 or 1, so the rest of the requested level is
        // added here. For bidiLevel 3 the base is 1 and lift is 2, which turns levels 1 and 2 into
        // 3 and 4. Lifting by an even amount keeps each level's direction.
        for (size_t i = 0; i < points.size(); ++i) {
            const auto level = uint8_t(std::min(int(levels[i]) + lift, 125));
            // Levels are per code point but runs are in bytes, so a run ends where the next code
            // point starts, or at the end of the text.
            const size_t end = i + 1 < points.size() ? points[i + 1].byteOffset : bytes;
            if (!empty() && last() == level) extendLast(end);
            else add(end, level);
        }
        return true;
    }
    uint8_t currentLevel() const override { return current(); }
};

bool isUnresolvedScript(hb_script_t script) {
    return script == HB_SCRIPT_COMMON || script == HB_SCRIPT_INHERITED || script == HB_SCRIPT_UNKNOWN;
}

// A run stays open until a character of a different real script turns up, so shared characters
// such as spaces and digits join the script before them. In "(ab) где" the Latin run covers bytes
// 0 to 5, including the bracket and the space, and the Cyrillic run covers 5 to 11.
class ScriptIterator final : public PrecomputedRunIterator<SkShaper::ScriptRunIterator, SkFourByteTag> {
public:
    ScriptIterator(const char* utf8, size_t bytes, SkFourByteTag fallback) {
        hb_unicode_funcs_t* unicode = hb_unicode_funcs_get_default();
        hb_script_t run = HB_SCRIPT_COMMON;
        for (const CodePoint& p : lenientCodePoints(utf8, bytes)) {
            const hb_script_t script = hb_unicode_script(unicode, hb_codepoint_t(p.value));
            if (isUnresolvedScript(script) || script == run) continue;
            if (isUnresolvedScript(run)) {
                run = script;  // leading common characters join the first real script
                continue;
            }
            add(p.byteOffset, SkFourByteTag(run));
            run = script;
        }
        // Closes the run still open after the loop. Text with no real script at all, such as
        // "123", becomes one run with the caller's fallback tag.
        if (bytes > 0) add(bytes, isUnresolvedScript(run) ? fallback : SkFourByteTag(run));
    }
    SkFourByteTag currentScript() const override { return current(); }
};

// Characters that never pick a font of their own: they stay with the run
// they sit in (spaces, controls, joiners, combining marks).
bool followsNeighbours(SkUnichar c) {
    switch (hb_unicode_general_category(hb_unicode_funcs_get_default(), hb_codepoint_t(c))) {
        case HB_UNICODE_GENERAL_CATEGORY_CONTROL:
        case HB_UNICODE_GENERAL_CATEGORY_FORMAT:
        case HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK:
        case HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK:
        case HB_UNICODE_GENERAL_CATEGORY_SPACE_SEPARATOR:
        case HB_UNICODE_GENERAL_CATEGORY_LINE_SEPARATOR:
        case HB_UNICODE_GENERAL_CATEGORY_PARAGRAPH_SEPARATOR: return true;
        default: return false;
    }
}

// Picks a font per code point and starts a new run when the typeface changes. With a main font
// that lacks Chinese, "a中b" gives runs ending at bytes 1, 4 and 5: main font, fallback, main font.
class FontMgrIterator final : public PrecomputedRunIterator<SkShaper::FontRunIterator, SkFont> {
public:
    FontMgrIterator(const char* utf8, size_t bytes, const SkFont& font, sk_sp<SkFontMgr> fallback,
                    const char* requestName, SkFontStyle requestStyle, const char* language) {
        // Faces the manager has already supplied. They are tried before it is asked again, so
        // repeated characters of one script reuse a face.
        std::vector<SkFont> fallbacks;
        // Points at the caller's font or into fallbacks, and is null until the first code point
        // has been placed.
        const SkFont* current = nullptr;
        const char* languages[1] = {language};
        for (const CodePoint& p : lenientCodePoints(utf8, bytes)) {
            const SkFont* chosen = nullptr;
            // The order is the policy. Neighbour-following characters keep the current run whole,
            // then the requested font is preferred, so text returns to it as soon as it has the
            // glyph. The current fallback comes next, ahead of the older ones.
            if (current && followsNeighbours(p.value)) chosen = current;
            else if (font.unicharToGlyph(p.value)) chosen = &font;
            else if (current && current->unicharToGlyph(p.value)) chosen = current;
            for (size_t i = 0; !chosen && i < fallbacks.size(); ++i)
                if (fallbacks[i].unicharToGlyph(p.value)) chosen = &fallbacks[i];
            if (!chosen && fallback && !followsNeighbours(p.value)) {
                sk_sp<SkTypeface> face = fallback->matchFamilyStyleCharacter(
                    requestName, requestStyle, languages, language && *language ? 1 : 0, p.value);
                if (face) {
                    // Copying the requested font keeps its size, scale, skew and flags, so the
                    // fallback differs in typeface alone.
                    SkFont found = font;
                    found.setTypeface(std::move(face));
                    // The vector may move its fonts; keep the current one by index.
                    const ptrdiff_t currentIndex =
                        current && current != &font ? current - fallbacks.data() : -1;
                    fallbacks.push_back(std::move(found));
                    if (currentIndex >= 0) current = &fallbacks[size_t(currentIndex)];
                    chosen = &fallbacks.back();
                }
            }
            // No font has the glyph: stay in the current run instead of splitting it, or use the
            // requested font at the start of the text.
            if (!chosen) chosen = current ? current : &font;
            if (!current || chosen->getTypeface() != current->getTypeface()) {
                // The run that just ended is stored with its own font, so this must come before
                // current is switched.
                if (current) add(p.byteOffset, *current);
                current = chosen;
            }
        }
        if (current) add(bytes, *current);
    }
    const SkFont& currentFont() const override { return current(); }
};

}  // namespace

std::unique_ptr<SkShaper::BiDiRunIterator> SkShaper::MakeBiDiRunIterator(const char* utf8, size_t utf8Bytes,
                                                                          uint8_t bidiLevel) {
    if (!utf8 && utf8Bytes) return nullptr;
    // 125 is the deepest explicit level the Unicode bidirectional algorithm allows.
    if (bidiLevel > 125 && bidiLevel != 0xFE && bidiLevel != 0xFF) return nullptr;
    std::vector<CodePoint> points;
    // Decoding is strict here: malformed UTF-8 gives no iterator, where the script and font
    // iterators read U+FFFD and carry on.
    if (!decodeUtf8(utf8, utf8Bytes, points)) return nullptr;
    auto iterator = std::make_unique<BidiIterator>();
    if (!iterator->build(points, utf8Bytes, bidiLevel)) return nullptr;
    return iterator;
}

std::unique_ptr<SkShaper::ScriptRunIterator> SkShaper::MakeScriptRunIterator(const char* utf8, size_t utf8Bytes,
                                                                             SkFourByteTag script) {
    if (!utf8 && utf8Bytes) return nullptr;
    return std::make_unique<ScriptIterator>(utf8, utf8Bytes, script);
}

std::unique_ptr<SkShaper::LanguageRunIterator> SkShaper::MakeStdLanguageRunIterator(const char*,
                                                                                   size_t utf8Bytes) {
    // The text is not looked at. std::locale() copies the global C++ locale, whose name is "C"
    // until the program sets another.
    return std::make_unique<TrivialLanguageRunIterator>(std::locale().name().c_str(), utf8Bytes);
}

std::unique_ptr<SkShaper::FontRunIterator> SkShaper::MakeFontMgrRunIterator(const char* utf8, size_t utf8Bytes,
                                                                            const SkFont& font,
                                                                            sk_sp<SkFontMgr> fallback) {
    return MakeFontMgrRunIterator(utf8, utf8Bytes, font, std::move(fallback), nullptr, SkFontStyle(), nullptr);
}

std::unique_ptr<SkShaper::FontRunIterator> SkShaper::MakeFontMgrRunIterator(
    const char* utf8, size_t utf8Bytes, const SkFont& font, sk_sp<SkFontMgr> fallback, const char* requestName,
    SkFontStyle requestStyle, const LanguageRunIterator* language) {
    if (!utf8 && utf8Bytes) return nullptr;
    // The language is read once, here, so a language iterator that changes partway through the
    // text does not affect later fallback lookups.
    return std::make_unique<FontMgrIterator>(utf8, utf8Bytes, font, std::move(fallback), requestName,
                                             requestStyle, language ? language->currentLanguage() : nullptr);
}
