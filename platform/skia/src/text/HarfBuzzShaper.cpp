// SkShaper over HarfBuzz: the text is cut where any iterator's run ends,
// each piece shaped with its font, direction, script, language and the
// features covering it; then lines are broken at the width and each line's
// runs put in visual order (rule L2 of the bidirectional algorithm).
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/SkFontMgr.h"
#include "modules/skshaper/SkShaper.h"
#include "text/HarfBuzzCache.h"
#include "text/Utf.h"

using namespace mrv::skia::text;

namespace {

// Advances and offsets are in pixels with y pointing down. The cluster is a byte offset into the
// whole text, not into the run.
struct ShapedGlyph {
    SkGlyphID glyph;
    uint32_t cluster;
    float advance;
    float xOffset;
    float yOffset;
};

struct ShapedRun {
    SkFont font;
    uint8_t level;
    size_t begin, end;  // bytes of the text
    std::vector<ShapedGlyph> glyphs;  // visual order
};

// A piece of a shaped run that lands on one line.
struct LineRun {
    // Points into the vector that shape() holds. That vector is complete before the first line is
    // built and must not grow or move while lines exist.
    const ShapedRun* run;
    size_t begin, end;
    std::vector<ShapedGlyph> glyphs;
    float advance;
};

// A character group of one run, in text order, as line breaking sees it.
struct Cluster {
    // Index into the shaped runs. Clusters of one run stand next to each other, which lineRuns
    // relies on when it cuts a line into pieces.
    size_t run;
    size_t begin, end;
    float width;
    bool whitespace;   // hangs past the line end
    bool breakAfter;   // a line may end after it
    bool hardBreak;    // a line must end after it
};

struct BufferRelease {
    void operator()(hb_buffer_t* b) const { hb_buffer_destroy(b); }
};

// The whole text is shaped once; lines are then cut from the finished glyphs at cluster borders,
// without shaping again. fWrapAndReorder governs wrapping, hard breaks and reordering together.
// Calls work on local data and leave the shaper unchanged.
class HarfBuzzShaper final : public SkShaper {
public:
    HarfBuzzShaper(sk_sp<SkFontMgr> fontMgr, bool wrapAndReorder)
        : fFontMgr(std::move(fontMgr)), fWrapAndReorder(wrapAndReorder) {}

    void shape(const char* utf8, size_t utf8Bytes, const SkFont& srcFont, bool leftToRight, SkScalar width,
               RunHandler* handler) const override {
        auto bidi = MakeBiDiRunIterator(utf8, utf8Bytes, leftToRight ? 0xFE : 0xFF);
        auto language = MakeStdLanguageRunIterator(utf8, utf8Bytes);
        // Zyyy is the ISO 15924 code for the common script, which shapeOne treats as undecided and
        // leaves to HarfBuzz to guess.
        auto script = MakeScriptRunIterator(utf8, utf8Bytes, SkSetFourByteTag('Z', 'y', 'y', 'y'));
        // srcFont must have a typeface, since its style is read here. The font iterator is handed
        // a pointer to the language iterator, which is declared earlier and is therefore destroyed
        // later.
        auto font = MakeFontMgrRunIterator(utf8, utf8Bytes, srcFont, fFontMgr, nullptr, srcFont.getTypeface()->fontStyle(),
                                           language.get());
        if (!bidi || !language || !script || !font) return;
        shape(utf8, utf8Bytes, *font, *bidi, *script, *language, nullptr, 0, width, handler);
    }

    void shape(const char* utf8, size_t utf8Bytes, FontRunIterator& font, BiDiRunIterator& bidi,
               ScriptRunIterator& script, LanguageRunIterator& language, SkScalar width,
               RunHandler* handler) const override {
        shape(utf8, utf8Bytes, font, bidi, script, language, nullptr, 0, width, handler);
    }

    void shape(const char* utf8, size_t utf8Bytes, FontRunIterator& font, BiDiRunIterator& bidi,
               ScriptRunIterator& script, LanguageRunIterator& language, const Feature* features,
               size_t featuresSize, SkScalar width, RunHandler* handler) const override {
        // HarfBuzz takes text lengths as int, hence the upper limit. On any of these early returns
        // the handler is not called at all.
        if (!handler || !utf8 || utf8Bytes == 0 || utf8Bytes > size_t(INT32_MAX)) return;
        std::vector<CodePoint> points;
        // Only the verdict matters here: if decoding fails nothing is shaped, and the points
        // themselves go no further.
        if (!decodeUtf8(utf8, utf8Bytes, points)) return;
        // Without an array the count must be zero, or shapeOne would read through the null
        // pointer.
        if (!features) featuresSize = 0;

        std::vector<ShapedRun> runs = shapeRuns(utf8, utf8Bytes, font, bidi, script, language, features, featuresSize);
        if (runs.empty()) return;
        // A width that is zero, negative or not finite means no limit. breakLines then gets
        // INFINITY, which no sum of widths exceeds, and only hard breaks can end a line.
        const bool wraps = fWrapAndReorder && std::isfinite(width) && width > 0;
        const std::vector<Cluster> clusters = clustersOf(runs, utf8, utf8Bytes);
        for (const auto& line : breakLines(clusters, wraps ? width : INFINITY, fWrapAndReorder))
            emitLine(lineRuns(runs, clusters, line.first, line.second), handler);
    }

private:
    std::vector<ShapedRun> shapeRuns(const char* utf8, size_t bytes, FontRunIterator& font, BiDiRunIterator& bidi,
                                     ScriptRunIterator& script, LanguageRunIterator& language,
                                     const Feature* features, size_t featuresSize) const {
        std::vector<ShapedRun> runs;
        std::unique_ptr<hb_buffer_t, BufferRelease> buffer(hb_buffer_create());
        RunIterator* iterators[] = {&font, &bidi, &script, &language};
        size_t start = 0;
        // Each piece ends at the nearest border of any iterator. If the font changes at 10, the
        // script at 6, and the text ends at 14, the pieces are 0-6, 6-10 and 10-14.
        while (start < bytes) {
            size_t end = bytes;
            // An iterator moves on only when its run ends at or before start, so a long run stays
            // current over several pieces. One that is used up reports no end beyond start and is
            // left out of the minimum.
            for (RunIterator* it : iterators) {
                while (!it->atEnd() && it->endOfCurrentRun() <= start) it->consume();
                const size_t itEnd = it->endOfCurrentRun();
                if (itEnd > start) end = std::min(end, itEnd);
            }
            // An iterator that does not move on would loop for ever.
            if (end <= start) break;
            runs.push_back(shapeOne(buffer.get(), utf8, bytes, start, end, font.currentFont(), bidi.currentLevel(),
                                    script.currentScript(), language.currentLanguage(), features, featuresSize));
            // Runs without glyphs are dropped, so later steps can count on at least one glyph in
            // each.
            if (runs.back().glyphs.empty()) runs.pop_back();
            start = end;
        }
        return runs;
    }

    static ShapedRun shapeOne(hb_buffer_t* buffer, const char* utf8, size_t bytes, size_t start, size_t end,
                              const SkFont& font, uint8_t level, SkFourByteTag scriptTag, const char* language,
                              const Feature* features, size_t featuresSize) {
        ShapedRun run{font, level, start, end, {}};
        // One buffer serves all pieces. Clearing it also resets direction, script and language, so
        // nothing carries over from the piece before.
        hb_buffer_clear_contents(buffer);
        // The whole text goes in as context, so letters join across run ends.
        hb_buffer_add_utf8(buffer, utf8, int(bytes), unsigned(start), int(end - start));
        // Odd embedding levels run right to left. HarfBuzz then returns the glyphs in visual
        // order, with cluster values falling along the run, which is why clustersOf has to sort
        // them.
        hb_buffer_set_direction(buffer, (level & 1) ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
        const hb_script_t script = hb_script_from_iso15924_tag(scriptTag);
        // Common, inherited and unknown do not say which script's rules apply, so they are left
        // unset for the guess below, which looks for the first character with a definite script.
        if (script != HB_SCRIPT_INVALID && !isUnresolved(script)) hb_buffer_set_script(buffer, script);
        if (language && *language) hb_buffer_set_language(buffer, hb_language_from_string(language, -1));
        // Fills in only what is still unset, so it has to follow the explicit settings. A missing
        // language is taken from the process's locale.
        hb_buffer_guess_segment_properties(buffer);

        std::vector<hb_feature_t> hbFeatures;
        for (size_t i = 0; i < featuresSize; ++i) {
            const Feature& f = features[i];
            // Feature ranges are bytes of the whole text, as cluster values are. Empty ranges and
            // those that miss the piece are skipped and the rest are cut to it: 3-12 on the piece
            // 5-9 becomes 5-9.
            if (f.end <= start || f.start >= end || f.start >= f.end) continue;
            hbFeatures.push_back({f.tag, f.value, unsigned(std::max(f.start, start)), unsigned(std::min(f.end, end))});
        }
        const HarfBuzzFont hb = harfBuzzFontFor(*font.getTypeface());
        hb_shape(hb.get(), buffer, hbFeatures.data(), unsigned(hbFeatures.size()));

        unsigned count = 0;
        const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
        const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, nullptr);
        const float scale = harfBuzzScale(*font.getTypeface(), font.getSize());
        // The font's horizontal stretch applies to x values only. For y the sign is turned
        // instead, because HarfBuzz's axis points up and Skia's points down.
        const float scaleX = scale * font.getScaleX();
        run.glyphs.reserve(count);
        for (unsigned i = 0; i < count; ++i) {
            // SkGlyphID has 16 bits. A larger id becomes 0, the missing glyph, since cutting it
            // short would draw an unrelated one.
            run.glyphs.push_back({SkGlyphID(infos[i].codepoint <= 0xFFFF ? infos[i].codepoint : 0), infos[i].cluster,
                                  float(positions[i].x_advance) * scaleX, float(positions[i].x_offset) * scaleX,
                                  -float(positions[i].y_offset) * scale});
        }
        return run;
    }

    static bool isUnresolved(hb_script_t s) {
        return s == HB_SCRIPT_COMMON || s == HB_SCRIPT_INHERITED || s == HB_SCRIPT_UNKNOWN;
    }

    static bool breaksBetweenLetters(SkUnichar c) {
        // Han and kana are written without spaces, so a line may end between any two of them. The
        // separate range is needed for marks such as U+3001, whose script is common. Hangul is
        // absent because Korean separates words with spaces.
        switch (hb_unicode_script(hb_unicode_funcs_get_default(), hb_codepoint_t(c))) {
            case HB_SCRIPT_HAN:
            case HB_SCRIPT_HIRAGANA:
            case HB_SCRIPT_KATAKANA: return true;
            default: return c >= 0x3000 && c <= 0x303F;  // CJK punctuation
        }
    }

    static std::vector<Cluster> clustersOf(const std::vector<ShapedRun>& runs, const char* utf8, size_t bytes) {
        // Glyphs that share a cluster value become one unit with their advances added up, so a
        // line cannot cut through a ligature or part a base from its marks. In a right-to-left run
        // over bytes 0-6, glyphs with clusters 4, 2, 2, 0 become the units 0-2, 2-4 and 4-6.
        std::vector<Cluster> clusters;
        for (size_t r = 0; r < runs.size(); ++r) {
            const ShapedRun& run = runs[r];
            std::vector<std::pair<uint32_t, float>> starts;  // cluster start -> width
            for (const ShapedGlyph& g : run.glyphs) starts.push_back({g.cluster, g.advance});
            std::sort(starts.begin(), starts.end(),
                      [](const auto& a, const auto& b) { return a.first < b.first; });
            for (size_t i = 0; i < starts.size();) {
                // Keeps the unit inside its run if a cluster value lies before it. lineRuns
                // applies the same limit, so glyphs and units still agree.
                const uint32_t begin = std::max<uint32_t>(starts[i].first, uint32_t(run.begin));
                float width = 0;
                size_t j = i;
                for (; j < starts.size() && starts[j].first == starts[i].first; ++j) width += starts[j].second;
                // A unit reaches to the start of the next one, and the last unit to the end of the
                // run, so no bytes fall between them.
                const size_t end = j < starts.size() ? starts[j].first : run.end;
                size_t offset = begin;
                const SkUnichar first = offset < bytes ? nextUtf8(utf8, bytes, &offset) : 0;
                // Finds the last character by stepping back over continuation bytes. For a unit
                // ending in the bytes E2 80 90 it stops at E2 and reads U+2010.
                size_t lastOffset = end > begin ? end - 1 : begin;
                while (lastOffset > begin && (uint8_t(utf8[lastOffset]) & 0xC0) == 0x80) --lastOffset;
                const SkUnichar last = lastOffset < bytes ? nextUtf8(utf8, bytes, &lastOffset) : 0;
                // U+2007, the figure space, is left out because it is non-breaking: it neither
                // hangs past the line end nor allows a break.
                const bool space = first == ' ' || first == '\t' || first == 0x3000 || first == 0x1680 ||
                                   (first >= 0x2000 && first <= 0x200A && first != 0x2007);
                const bool hard = last == '\n' || last == 0x2029 || last == 0x2028 || last == '\r';
                const bool soft = space || last == '-' || last == 0x2010 || breaksBetweenLetters(last);
                // A hard break counts as whitespace too, so it cannot itself overflow the line it
                // ends.
                clusters.push_back({r, begin, end, width, space || hard, soft, hard});
                i = j;
            }
        }
        // CJK letters also allow a break before them.
        for (size_t i = 0; i + 1 < clusters.size(); ++i) {
            // The look-ahead crosses run borders, so a Latin word followed by a kanji in another
            // font can be parted there.
            size_t offset = clusters[i + 1].begin;
            if (offset < bytes && breaksBetweenLetters(nextUtf8(utf8, bytes, &offset))) clusters[i].breakAfter = true;
        }
        return clusters;
    }

    // Lines as [first, end) cluster ranges.
    static std::vector<std::pair<size_t, size_t>> breakLines(const std::vector<Cluster>& clusters, float width,
                                                             bool hardBreaks) {
        std::vector<std::pair<size_t, size_t>> lines;
        size_t lineStart = 0;
        // Lines are filled greedily. With a limit of 50 and units of 30, 5 (a space) and 30, the
        // third would bring the sum to 65, so the line ends after the space and the third unit
        // starts the next one.
        while (lineStart < clusters.size()) {
            float used = 0;
            size_t lastBreak = SIZE_MAX;  // a line may end after this cluster
            size_t i = lineStart;
            size_t lineEnd = clusters.size();
            for (; i < clusters.size(); ++i) {
                const Cluster& c = clusters[i];
                // Whitespace is exempt so that it can hang. Requiring i > lineStart gives a line
                // at least one unit, so one that is wider than the limit gets placed and does not
                // hold up the loop.
                if (!c.whitespace && used + c.width > width && i > lineStart) {
                    // Goes back to the last allowed break; units after it are measured again for
                    // the next line. If there was none, the word is cut just before the unit that
                    // overflows.
                    lineEnd = lastBreak != SIZE_MAX ? lastBreak + 1 : i;
                    break;
                }
                used += c.width;
                if (hardBreaks && c.hardBreak) {
                    lineEnd = i + 1;
                    break;
                }
                if (c.breakAfter) lastBreak = i;
            }
            // Spaces after the break point belong to the line they end.
            while (lineEnd < clusters.size() && clusters[lineEnd].whitespace && !clusters[lineEnd].hardBreak &&
                   lineEnd > lineStart && !(hardBreaks && clusters[lineEnd - 1].hardBreak))
                ++lineEnd;
            // lineEnd is past lineStart on every path, so the outer loop moves forward, and each
            // line starts where the one before ended.
            lines.push_back({lineStart, lineEnd});
            lineStart = lineEnd;
        }
        return lines;
    }

    std::vector<LineRun> lineRuns(const std::vector<ShapedRun>& runs, const std::vector<Cluster>& clusters,
                                  size_t first, size_t end) const {
        std::vector<LineRun> line;
        for (size_t i = first; i < end;) {
            const size_t r = clusters[i].run;
            size_t j = i;
            while (j < end && clusters[j].run == r) ++j;
            // Units are in text order even in a right-to-left run, so the first one's begin and
            // the last one's end bound the piece's bytes.
            const size_t begin = clusters[i].begin, stop = clusters[j - 1].end;
            LineRun piece{&runs[r], begin, stop, {}, 0};
            // Glyphs are picked in the run's own order, so a right-to-left piece stays in visual
            // order without further work.
            for (const ShapedGlyph& g : runs[r].glyphs) {
                const size_t cluster = std::max<size_t>(g.cluster, runs[r].begin);
                if (cluster >= begin && cluster < stop) {
                    piece.glyphs.push_back(g);
                    piece.advance += g.advance;
                }
            }
            if (!piece.glyphs.empty()) line.push_back(std::move(piece));
            i = j;
        }
        if (fWrapAndReorder) reorder(line);
        return line;
    }

    // Reverses every maximal sequence at or above each level, from the
    // highest level down to the lowest odd one.
    static void reorder(std::vector<LineRun>& line) {
        if (line.empty()) return;
        // 0xFF as the start value means that a line without any odd level skips the loop below and
        // keeps its text order.
        uint8_t highest = 0, lowestOdd = 0xFF;
        for (const LineRun& r : line) {
            highest = std::max(highest, r.run->level);
            if (r.run->level & 1) lowestOdd = std::min(lowestOdd, r.run->level);
        }
        // Pieces A B C D E at levels 0 1 2 1 0: level 2 reverses C alone, then level 1 turns B C D
        // into D C B, giving A D C B E. Only whole pieces move; the glyphs inside them are already
        // in visual order.
        for (int level = highest; level >= int(lowestOdd) && level > 0; --level) {
            for (size_t i = 0; i < line.size();) {
                if (line[i].run->level < level) {
                    ++i;
                    continue;
                }
                size_t j = i;
                while (j < line.size() && line[j].run->level >= level) ++j;
                std::reverse(line.begin() + ptrdiff_t(i), line.begin() + ptrdiff_t(j));
                i = j;
            }
        }
    }

    static void emitLine(const std::vector<LineRun>& line, RunHandler* handler) {
        if (line.empty()) return;
        std::vector<RunHandler::RunInfo> infos;
        infos.reserve(line.size());
        for (const LineRun& r : line) {
            // The range is a start and a length in bytes, not a start and an end.
            infos.push_back({r.run->font, r.run->level, SkVector{r.advance, 0}, r.glyphs.size(),
                             RunHandler::Range(r.begin, r.end - r.begin)});
        }
        handler->beginLine();
        // The handler must hear of all runs before commitRunInfo, and buffers are requested only
        // afterwards. It can thus work out the line's extent before it places the first run.
        for (const auto& info : infos) handler->runInfo(info);
        handler->commitRunInfo();
        for (size_t k = 0; k < line.size(); ++k) {
            const RunHandler::Buffer buffer = handler->runBuffer(infos[k]);
            // The pen starts again at 0 for each run; buffer.point, supplied by the handler, is
            // that run's origin.
            float x = 0;
            for (size_t i = 0; i < line[k].glyphs.size(); ++i) {
                const ShapedGlyph& g = line[k].glyphs[i];
                if (buffer.glyphs) buffer.glyphs[i] = g.glyph;
                // If the handler takes offsets separately, positions stay on the pen line, since
                // adding them in both places would shift a mark twice. With the pen at 10 and an
                // offset of -3, the position is 10 with an offsets array and 7 without.
                if (buffer.positions) {
                    buffer.positions[i] = buffer.offsets
                                              ? SkPoint{buffer.point.fX + x, buffer.point.fY}
                                              : SkPoint{buffer.point.fX + x + g.xOffset, buffer.point.fY + g.yOffset};
                }
                if (buffer.offsets) buffer.offsets[i] = {g.xOffset, g.yOffset};
                if (buffer.clusters) buffer.clusters[i] = g.cluster;
                x += g.advance;
            }
            handler->commitRunBuffer(infos[k]);
        }
        handler->commitLine();
    }

    sk_sp<SkFontMgr> fFontMgr;
    bool fWrapAndReorder;
};

}  // namespace

std::unique_ptr<SkShaper> SkShaper::Make(sk_sp<SkFontMgr> fontMgr) { return MakeShapeThenWrap(std::move(fontMgr)); }

std::unique_ptr<SkShaper> SkShaper::MakeShapeThenWrap(sk_sp<SkFontMgr> fontMgr) {
    return std::make_unique<HarfBuzzShaper>(std::move(fontMgr), true);
}

// The width is ignored and newlines do not end a line, so everything arrives as one line with its
// runs in text order.
std::unique_ptr<SkShaper> SkShaper::MakeShapeDontWrapOrReorder(sk_sp<SkFontMgr> fontMgr) {
    return std::make_unique<HarfBuzzShaper>(std::move(fontMgr), false);
}

// Shapers stay usable afterwards: the next shape call builds the fonts it needs again.
void SkShaper::PurgeCaches() { purgeHarfBuzzFonts(); }
